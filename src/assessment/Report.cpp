#include "assessment/Report.h"

#include "assessment/Ledger.h"

namespace vk {

void inspectorReport(Game& game) {
    SimState& s = game.state;
    Effects& fx = game.fx();
    if (s.trainPosition < 0.5) return;
    if (!s.stopReached) s.scoreLogOn = false; // nothing of a quit run's report is logged

    fx.reportOpened(game);
    if (s.currentStopIndex != 1) {
        // A quit while the train still stands at a stop (its departure
        // pending, which a saved game keeps too): that stop's report has
        // judged this leg and used its credits, so it is not judged again.
        const bool legJudgedAtTheStop = !s.stopReached && s.departureTime != 0;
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
            s.score = static_cast<Int16>(rating.shownScore);
            fx.reportRating(game, rating);
        }
        if (s.stopReached) {
            s.signalChecks = 0;
            s.slacksPassed = 0;
        }
    }
    fx.reportClosed(game);
}

} // namespace vk
