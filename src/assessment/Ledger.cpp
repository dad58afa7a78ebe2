#include "assessment/Ledger.h"

#include <cstdio>
#include <limits>

#include "shell/MessageLine.h"
#include "shell/Mouse.h"

namespace vk {

void addToScore(SimState& state, int delta) {
    constexpr int lowest = std::numeric_limits<Int16>::min();
    constexpr int highest = std::numeric_limits<Int16>::max();
    int score = state.score + delta;
    if (score < lowest) score = lowest;
    if (score > highest) score = highest;
    state.score = static_cast<Int16>(score);
}

void takePoints(Game& game, int points, std::string_view reason) {
    addToScore(game.state, -points);
    writeScoreLog(game, -points, reason);
}

namespace {

// "You lose 3 points for ..." / "You gain 1 bonus point for ...", drawn from
// the start of the message line.
void drawAnnouncement(Game& game, int colour, std::string_view lead, int points,
                      std::string_view noun, std::string_view reason) {
    Surface& g = game.gfx();
    clearMessageLine(game);
    g.setColor(colour);
    g.setTextJustify(HJustify::Left, VJustify::Top);
    char figure[16];
    std::snprintf(figure, sizeof figure, "%d", points);
    g.outText(lead);
    g.outText(figure);
    g.outText(noun);
    if (points > 1) g.outText("s");
    g.outText(" for ");
    g.outText(reason);
}

void showLogError(Game& game, std::string_view message) {
    Surface& g = game.gfx();
    g.setFillStyle(1, Red);
    g.bar(0, Surface::MaxY - 15, Surface::MaxX, Surface::MaxY);
    g.setColor(White);
    g.setTextJustify(HJustify::Left, VJustify::Top);
    g.outTextXY(10, Surface::MaxY - 14, message);
    hideMouse(game);
    pressAnyKey(game);
    showMouse(game);
    setNormalColours(game);
    g.bar(0, Surface::MaxY - 15, Surface::MaxX, Surface::MaxY);
}

} // namespace

void announceLoss(Game& game, int points, std::string_view reason) {
    addToScore(game.state, -points);
    drawAnnouncement(game, LightRed, "You lose ", points, " point", reason);
    tone(game, 138, 400);
    writeScoreLog(game, -points, reason);
    pauseAfterMessage(game);
}

void announceBonus(Game& game, int points, std::string_view reason) {
    addToScore(game.state, points);
    drawAnnouncement(game, LightGreen, "You gain ", points, " bonus point", reason);
    for (int hz : {750, 790, 830, 870})
        tone(game, hz, 100);
    writeScoreLog(game, points, reason);
    pauseAfterMessage(game);
    clearMessageLine(game);
}

void writeScoreLog(Game& game, int signedPoints, std::string_view reason) {
    game.hub.pointsChanged(signedPoints, reason);
    const ScoreLogResult result = appendScoreLog(game.state, signedPoints, reason);
    if (result != ScoreLogResult::Off) game.platform.filesWritten();
    switch (result) {
    case ScoreLogResult::CreateFailed:
        showLogError(game, "Unable to create log file - disk may be full or write-protected");
        break;
    case ScoreLogResult::AppendFailed:
        showLogError(game, "Unable to write to existing log file - logging cancelled");
        break;
    case ScoreLogResult::Off:
    case ScoreLogResult::Written:
        break;
    }
}

} // namespace vk
