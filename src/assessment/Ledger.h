#pragma once

#include <string_view>

#include "core/Game.h"

namespace vk {

// Changes the score, saturating at the limits of its 16-bit range.
void addToScore(SimState& state, int delta);

void takePoints(Game& game, int points, std::string_view reason); // silent
void announceLoss(Game& game, int points, std::string_view reason);
void announceBonus(Game& game, int points, std::string_view reason);
void writeScoreLog(Game& game, int signedPoints, std::string_view reason);

// What appending one change to the score log did. The file work is kept apart
// from the screen so that it can be checked without a platform.
enum class ScoreLogResult {
    Off,          // logging is off: no file was touched
    Written,      // the line was written and logLineCount counted it
    CreateFailed, // the log could not be created; logging stays on
    AppendFailed, // the existing log could not be written; logging is now off
};

// The score log's file name: programCode + "LOG." + fileSuffix.
FixedText<12> scoreLogName(const SimState& state);

// Appends one line to the score log (creating it with its header first when
// logLineCount is 0) and updates scoreLogOn and logLineCount as the result says.
ScoreLogResult appendScoreLog(SimState& state, int signedPoints, std::string_view reason);

} // namespace vk
