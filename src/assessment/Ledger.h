#pragma once

#include <string_view>

#include "core/Game.h"

namespace vk {

// Changes the score, saturating at the limits of its 16-bit range.
void addToScore(SimState& state, int delta);

void takePoints(Game& game, int points, std::string_view reason); // silent
void announceLoss(Game& game, int points, std::string_view reason);
void announceBonus(Game& game, int points, std::string_view reason);
// The change told (Effects::pointsTaken) and, when logging is on, appended to
// the score log through the effects, its result kept in the state.
void writeScoreLog(Game& game, int signedPoints, std::string_view reason);

// A major breach: the reason kept, and the effects end the run. The caller
// returns straight after (the null effects return).
void declareBreach(Game& game, std::string_view reason);

// The score log's file name: programCode + "LOG." + fileSuffix.
FixedText<12> scoreLogName(const SimState& state);

// Appends one line to the score log (creating it with its header first when
// logLineCount is 0) and updates scoreLogOn and logLineCount as the result says.
ScoreLogResult appendScoreLog(SimState& state, int signedPoints, std::string_view reason);
// The file half of it: writes the line (a new log with its header when
// create), changing nothing in the state. Never Off.
ScoreLogResult writeScoreLogFile(const SimState& state, bool create, int signedPoints,
                                 std::string_view reason);
// The state half: what the result means for scoreLogOn and logLineCount.
void noteScoreLog(SimState& state, ScoreLogResult result);

} // namespace vk
