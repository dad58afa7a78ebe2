/*
 * Keeps the score and reports each change to it. A change alters the score first, so the effects
 * called afterwards already see the new figure, and the announced kinds pause only after the log
 * has been written. Each path ends in writeScoreLog, which tells the effects even when logging is
 * off.
 */
#include "assessment/Ledger.h"

#include <limits>

namespace vk {

void addToScore(SimState& state, int delta) {
    constexpr int lowest = std::numeric_limits<Int16>::min();
    constexpr int highest = std::numeric_limits<Int16>::max();
    // Summed as int, so the clamp sees the true total: 32760 + 10 gives 32770, kept as 32767.
    int score = state.score + delta;
    if (score < lowest) score = lowest;
    if (score > highest) score = highest;
    state.score = static_cast<Int16>(score);
}

void takePoints(Game& game, int points, std::string_view reason) {
    addToScore(game.state, -points);
    writeScoreLog(game, -points, reason);
}

void announceLoss(Game& game, int points, std::string_view reason) {
    addToScore(game.state, -points);
    game.fx().awardAnnounced(game, false, points, reason);
    writeScoreLog(game, -points, reason);
    game.fx().awardPause(game, false);
}

void announceBonus(Game& game, int points, std::string_view reason) {
    addToScore(game.state, points);
    game.fx().awardAnnounced(game, true, points, reason);
    writeScoreLog(game, points, reason);
    game.fx().awardPause(game, true);
}

void writeScoreLog(Game& game, int signedPoints, std::string_view reason) {
    SimState& s = game.state;
    Effects& fx = game.fx();
    fx.pointsTaken(game, signedPoints, reason);
    if (!s.scoreLogOn) return;
    const ScoreLogResult result =
        fx.appendScoreLog(game, s.logLineCount == 0, signedPoints, reason);
    // A failed append turns scoreLogOn off here, so its message comes once; a failed creation
    // leaves it on.
    noteScoreLog(s, result);
    if (result == ScoreLogResult::CreateFailed)
        fx.scoreLogFailed(game, "Unable to create log file - disk may be full or write-protected");
    else if (result == ScoreLogResult::AppendFailed)
        fx.scoreLogFailed(game, "Unable to write to existing log file - logging cancelled");
}

void declareBreach(Game& game, std::string_view reason) {
    game.state.breachReason = reason;
    game.fx().breach(game, reason);
}

} // namespace vk
