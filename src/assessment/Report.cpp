/*
 * Shows the inspector's report at a stop or at the end of a quit run, and waits for the driver to
 * press C. inspectorReport draws the heading and, past the first stop index, the leg's figures; it
 * then has judgeLeg decide the awards and passes each to the ledger, which changes the score. The
 * rating comes after that so that it includes them, and the leg's counters are cleared last
 * because the judgement and the text need them.
 */
#include "assessment/Report.h"

#include <cstdio>

#include "assessment/Ledger.h"
#include "shell/MessageLine.h"
#include "shell/Mouse.h"

namespace vk {

namespace {

std::string_view stopName(const SimState& s) {
    const int location = s.timetable[s.currentStopIndex].locationIndex;
    return s.locationTable[location].name.view();
}

// The outer loop draws the prompt again after each key or click that is not C; the inner one polls
// every 10 ms. Small letters are folded to capitals, so 'c' (99) becomes 99 - 97 + 65 = 67, which
// is 'C'.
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
        for (;;) {
            if (game.platform.keyWaiting()) {
                const int key = readKey(game);
                answer = (key >= 'a' && key <= 'z') ? key - 'a' + 'A' : key;
                break;
            }
            if (clickWaiting(game)) {
                // No region of group 7 exists, so a click is used up and
                // answers nothing.
                if (hitTest(game, 7) == 1) answer = 'C';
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

} // namespace

void inspectorReport(Game& game) {
    SimState& s = game.state;
    // Below this position there is no report at all: the screen, the log switch and the counters
    // are left as they were.
    if (s.trainPosition < 0.5) return;
    // This has to precede the awards, since announceBonus and announceLoss both write to the log.
    if (!s.stopReached) s.scoreLogOn = false; // nothing of a quit run's report is logged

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
        // The name is a string_view, which need not end in a zero byte, so its length is passed to
        // the format as well.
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

    // At index 1 the figures, awards, rating and counter reset are all skipped; only the heading
    // and the prompt appear.
    if (s.currentStopIndex != 1) {
        g.setColor(White);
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
        std::snprintf(buf, sizeof buf, "%4d signal check%s", s.signalChecks,
                      s.signalChecks == 1 ? "" : "s");
        g.outTextXY(x0 + 100, y0 + 45, buf);
        std::snprintf(buf, sizeof buf, "%4d permanent way slack%s", s.slacksPassed,
                      s.slacksPassed == 1 ? "" : "s");
        g.outTextXY(x0 + 100, y0 + 55, buf);

        // A quit while the train still stands at a stop (its departure
        // pending, which a saved game keeps too): that stop's report has
        // judged this leg and used its credits, so it is not judged again.
        const bool legJudgedAtTheStop = !s.stopReached && s.departureTime != 0;
        // An empty judgement has a count of 0, so the loop below announces nothing. Otherwise the
        // awards are settled in full before the first one changes the score.
        const ReportJudgement judgement = legJudgedAtTheStop ? ReportJudgement{} : judgeLeg(s);
        for (int i = 0; i < judgement.count; ++i) {
            const ReportAward& a = judgement.awards[static_cast<std::size_t>(i)];
            if (a.bonus)
                announceBonus(game, a.points, a.reason);
            else
                announceLoss(game, a.points, a.reason);
        }

        if (s.quitRequested) {
            const ReportRating rating = rateScore(s.score);
            // The shown figure replaces the score directly, without addToScore or a log line, so
            // the state and the screen agree from here on.
            s.score = static_cast<Int16>(rating.shownScore);
            std::snprintf(buf, sizeof buf, "Your rating is %.*s Score was%4d%%",
                          static_cast<int>(rating.word.size()), rating.word.data(),
                          rating.shownScore);
            // The announcements set a colour and justification of their own, so both are set again
            // here.
            g.setTextJustify(HJustify::Left, VJustify::Top);
            g.setColor(LightCyan);
            g.outTextXY(x0, y0 + 100, buf);
        }
        // Only a reached stop closes the leg, so the next one counts from zero. A quit between
        // stops leaves the counters alone.
        if (s.stopReached) {
            s.signalChecks = 0;
            s.slacksPassed = 0;
        }
    }
    waitForContinue(game);
}

} // namespace vk
