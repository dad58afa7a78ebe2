/*
 * Carries out what the rules ask of the outside world: drawing on the screen, sounding tones,
 * waiting for the driver and telling the run's hub. State is read here and hardly changed, since
 * the rules decide and these methods show. An inspector's report is built over several calls, with
 * reportOpened clearing the screen and writing the heading, the rating and awards drawn on top,
 * and reportClosed holding it until the driver continues. A breach is the one effect that does not
 * come back.
 */
#include "game/GameEffects.h"

#include <cstdio>
#include <cstdlib>

#include "assessment/Ledger.h"
#include "assessment/MajorBreach.h"
#include "core/Game.h"
#include "display/CabScreen.h"
#include "display/Dials.h"
#include "game/ShowSounds.h"
#include "shell/Graphics.h"
#include "shell/MessageLine.h"
#include "shell/Mouse.h"

namespace vk {

namespace {

// The current stop's timetable entry holds only an index, and the name comes from locationTable at
// that index.
std::string_view stopName(const SimState& s) {
    const int location = s.timetable[s.currentStopIndex].locationIndex;
    return s.locationTable[location].name.view();
}

// Expects the mouse hidden, as reportOpened leaves it. The first showMouse below pairs with that
// hide, and from then on each redraw of the prompt hides and shows in turn, so the mouse ends up
// visible.
void waitForContinue(Game& game) {
    PromptScope prompt(game.platform, Prompt::Report);
    Surface& g = game.gfx();
    for (;;) {
        clearMessageLine(game);
        g.setTextJustify(HJustify::Left, VJustify::Top);
        g.setColor(White);
        g.outText("Press ");
        g.setColor(LightGreen);
        g.outText("C");
        g.setColor(White);
        g.outText(" to Continue");
        showMouse(game);
        int answer = 0;
        // One key or click ends this inner wait. Unless it comes out as C, the outer loop draws
        // the prompt again and waits anew; with nothing waiting, the loop sleeps 10 ms between
        // looks.
        for (;;) {
            if (game.platform.keyWaiting()) {
                const int key = readKey(game);
                // Folds lower case to upper, so both cases of C are accepted: 'c' is 99, and 99 -
                // 97 + 65 gives 67, which is 'C'.
                answer = (key >= 'a' && key <= 'z') ? key - 'a' + 'A' : key;
                break;
            }
            if (clickWaiting(game)) {
                // No region of group 7 exists, so a click is used up and
                // answers nothing.
                if (hitTest(game, hotspot::Inspector) == 1) answer = 'C';
                break;
            }
            game.platform.sleepMs(10);
        }
        hideMouse(game);
        if (answer == 'C') break;
    }
    clearMessageLine(game);
    showMouse(game);
}

// Relieves the driver of duty: the breach screen, a key or click, then the
// program ends. Never returns.
[[noreturn]] void majorBreach(Game& game, std::string_view reason) {
    hideMouse(game);
    drawBanner(game, game.state.programTitle.view());

    Surface& g = game.gfx();
    g.setTextStyle(0, 0, 1);
    g.setTextJustify(HJustify::Centre, VJustify::Centre);
    g.setColor(Yellow);
    g.outTextXY(320, 50, "MAJOR BREACH OF REGULATIONS");
    g.outTextXY(320, 75, reason);
    g.outTextXY(320, 100, "You have been relieved of the controls by your second man,");
    g.outTextXY(320, 110, "and are suspended from duty pending an appearance before a");
    // Padded to the 58 characters of the lines above so that, centred, it
    // starts where they do.
    g.outTextXY(320, 120, "disciplinary tribunal.                                    ");

    showMouse(game);
    pressAnyKey(game);
    // The graphics are closed here because the program exits on the next line and never gets to
    // endPhase, which closes them on a normal run.
    shutdownGraphics(game);
    game.platform.exitProgram(0);
    std::abort(); // not reached: the compiler does not carry noreturn through a virtual call
}

} // namespace

void GameEffects::awsIndicatorChanged(Game& game) {
    hideMouse(game);
    updateAwsDial(game);
    showMouse(game);
}

// drivingChecks calls this tick after tick with the state it wants, not just on a change, so a
// request for silence often comes when nothing is sounding.
void GameEffects::awsHorn(Game& game, bool on) {
    if (on)
        game.platform.soundOn(awsHornHz);
    else
        game.platform.soundOff();
}

void GameEffects::tone(Game& game, int hz, int ms) {
    // The vk:: is needed: a plain tone would find this member first and call itself without end.
    vk::tone(game, hz, ms);
}

void GameEffects::pointsTaken(Game& game, int signedPoints, std::string_view reason) {
    game.hub.pointsChanged(signedPoints, reason);
}

ScoreLogResult GameEffects::appendScoreLog(Game& game, bool create, int signedPoints,
                                           std::string_view reason) {
    const ScoreLogResult result = writeScoreLogFile(game.state, create, signedPoints, reason);
    // The platform is told whatever the result was, so a failed write is announced to it as well;
    // the caller learns of the failure from the returned value.
    game.platform.filesWritten();
    return result;
}

void GameEffects::scoreLogFailed(Game& game, std::string_view message) {
    Surface& g = game.gfx();
    g.setFillStyle(1, Red);
    // Fills the bottom 16 rows, MaxY - 15 to MaxY inclusive, as a red strip behind the message.
    g.bar(0, Surface::MaxY - 15, Surface::MaxX, Surface::MaxY);
    g.setColor(White);
    g.setTextJustify(HJustify::Left, VJustify::Top);
    g.outTextXY(10, Surface::MaxY - 14, message);
    hideMouse(game);
    pressAnyKey(game);
    showMouse(game);
    // The colours go back to normal before the same strip is filled again. In the other order the
    // bar would be painted red a second time instead of wiping the message.
    setNormalColours(game);
    g.bar(0, Surface::MaxY - 15, Surface::MaxX, Surface::MaxY);
}

void GameEffects::breach(Game& game, std::string_view reason) {
    // The hub has to hear of the breach first, because majorBreach ends the program and nothing
    // placed after it would run.
    game.hub.breach(reason);
    majorBreach(game, reason);
}

void GameEffects::stopReached(Game& game) {
    game.hub.stopReached(game.state.currentStopIndex);
}

void GameEffects::cabRedrawAfterStop(Game& game) {
    // The cab's caches of what it shows are the screen's own.
    invalidateCabDisplay(game.state);
    redrawCabScreen(game);
}

void GameEffects::stopLeft(Game& game) {
    game.hub.stopLeft(game.state.currentStopIndex);
}

void GameEffects::reportOpened(Game& game) {
    const SimState& s = game.state;
    // The mouse stays hidden when this method returns, so that the rest of the report can be
    // drawn; waitForContinue shows it again.
    hideMouse(game);
    Surface& g = game.gfx();
    g.clearDevice();
    drawBanner(game, s.programTitle.view());
    g.setTextStyle(0, 0, 1);
    g.setTextJustify(HJustify::Left, VJustify::Top);
    const int x0 = s.panelX;
    const int y0 = s.panelY;
    char buf[128];

    g.setColor(White);
    if (s.quitRequested) {
        g.outTextXY(x0, y0 - 20, "End of simulation - Inspector's report");
    } else {
        // A string_view need not end in a null character, so its length is passed with %.*s. A
        // text too long for buf is cut off by snprintf, not written past the end.
        std::snprintf(buf, sizeof buf, "Stop at %.*s - Inspector's Report",
                      static_cast<int>(stopName(s).size()), stopName(s).data());
        g.outTextXY(x0, y0 - 20, buf);
    }
    g.setColor(Yellow);
    std::snprintf(buf, sizeof buf, "%s on %s     %s", s.locoNumber.c_str(), s.headcode.c_str(),
                  s.serviceTitle.c_str());
    g.outTextXY(x0, y0, buf);
    std::snprintf(buf, sizeof buf, "Load:%3d coaches; rostered for %s", s.coachCount,
                  s.bookedClassName.c_str());
    g.outTextXY(x0, y0 + 15, buf);

    // Timetable entry 1 is where the run begins, so there is no arrival, signal check or slack to
    // report there.
    if (s.currentStopIndex != 1) {
        g.setColor(White);
        // False when the driver quits between stops; the report then falls back on the timing
        // given at the last timing point.
        if (s.stopReached) {
            std::snprintf(buf, sizeof buf, "Arrival at %.*s was %s",
                          static_cast<int>(stopName(s).size()), stopName(s).data(),
                          s.timingText.c_str());
        } else {
            std::snprintf(buf, sizeof buf, "At the last timing point you were reported %s",
                          s.timingText.c_str());
        }
        g.outTextXY(x0, y0 + 30, buf);
        g.outTextXY(x0, y0 + 45, "You had:");
        // The width of 4 lines the figures up with the slacks below, and only a count of exactly 1
        // is singular: "   1 signal check", but "   0 signal checks".
        std::snprintf(buf, sizeof buf, "%4d signal check%s", s.signalChecks,
                      s.signalChecks == 1 ? "" : "s");
        g.outTextXY(x0 + 100, y0 + 45, buf);
        std::snprintf(buf, sizeof buf, "%4d permanent way slack%s", s.slacksPassed,
                      s.slacksPassed == 1 ? "" : "s");
        g.outTextXY(x0 + 100, y0 + 55, buf);
    }
}

// "You lose 3 points for ..." / "You gain 1 bonus point for ...", drawn from
// the start of the message line, and its sound.
void GameEffects::awardAnnounced(Game& game, bool bonus, int points, std::string_view reason) {
    Surface& g = game.gfx();
    clearMessageLine(game);
    g.setColor(bonus ? LightGreen : LightRed);
    g.setTextJustify(HJustify::Left, VJustify::Top);
    char figure[16];
    // The figure is the plain size of the award without a sign; the words gain and lose carry the
    // direction.
    std::snprintf(figure, sizeof figure, "%d", points);
    g.outText(bonus ? "You gain " : "You lose ");
    g.outText(figure);
    g.outText(bonus ? " bonus point" : " point");
    if (points > 1) g.outText("s");
    g.outText(" for ");
    g.outText(reason);
    if (bonus) {
        // Four rising notes of 100 ms mark a bonus and one low note of 400 ms a loss, so both
        // sounds add up to the same length.
        for (int hz : {750, 790, 830, 870})
            vk::tone(game, hz, 100);
    } else {
        vk::tone(game, 138, 400);
    }
}

void GameEffects::awardPause(Game& game, bool bonus) {
    pauseAfterMessage(game);
    // Only a bonus is wiped here. A loss stays on the message line until something else clears it.
    if (bonus) clearMessageLine(game);
}

void GameEffects::reportRating(Game& game, const ReportRating& rating) {
    const SimState& s = game.state;
    Surface& g = game.gfx();
    char buf[128];
    // The score is padded to four places and the doubled percent sign prints one, so 85 reads
    // "Score was  85%".
    std::snprintf(buf, sizeof buf, "Your rating is %.*s Score was%4d%%",
                  static_cast<int>(rating.word.size()), rating.word.data(), rating.shownScore);
    g.setTextJustify(HJustify::Left, VJustify::Top);
    g.setColor(LightCyan);
    g.outTextXY(s.panelX, s.panelY + 100, buf);
}

void GameEffects::reportClosed(Game& game) {
    waitForContinue(game);
}

} // namespace vk
