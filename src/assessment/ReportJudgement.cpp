/*
 * Turns a leg's lateness into report awards, and a score into a rating word. judgeLeg works on the
 * lateness left after credits for delays outside the driver's control, and picks one of three
 * outcomes: early, late, or on time with possible bonuses.
 */
#include "assessment/Report.h"

namespace vk {

namespace {

constexpr int hstType = 24;

bool lessPowerThanRostered(const SimState& s) {
    return s.locoType < s.bookedLocoType && s.locoType != hstType;
}

// Whole part of a real, toward zero, kept inside int for any file value.
int wholePart(Real x) {
    // The negated test also catches NaN, which becomes the lower bound. At one thousand million,
    // doubling the result in judgeLeg still fits an int.
    if (!(x > -1e9)) return -1000000000;
    if (!(x < 1e9)) return 1000000000;
    return static_cast<int>(x);
}

} // namespace

Real minutesLostAfterCredits(const SimState& s) {
    Real x = s.lateness - s.departureLateness;
    if (s.locoCondition < 1) x -= (1 - s.locoCondition) * 20;
    if (lessPowerThanRostered(s)) x -= 5;
    // The first slack earns no credit: three passed give 6 minutes.
    if (s.slacksPassed > 0) x -= 3 * (s.slacksPassed - 1);
    if (s.signalChecks > 0) x -= 2 * s.signalChecks;
    return x;
}

ReportJudgement judgeLeg(const SimState& s) {
    ReportJudgement j;
    auto add = [&j](bool bonus, int points, std::string_view reason) {
        j.awards[static_cast<std::size_t>(j.count++)] = {bonus, points, reason};
    };
    const Real x = minutesLostAfterCredits(s);
    if (s.lateness < -4 - wholePart(s.allowance)) {
        // Truncated before halving: 9.5 early counts as 9 and costs 4 points.
        const int early = wholePart(s.lateness);
        add(false, (early < 0 ? -early : early) / 2, "wasting fuel by arriving early");
    } else if (x > 0.9) {
        // Adding 0.1 lets 2.95 count as 3 minutes, costing 6 points.
        add(false, 2 * wholePart(x + 0.1), "late arrival");
    } else {
        if (s.lateness < s.departureLateness - 1) add(true, 2, "recovering from late start");
        if (s.slacksPassed + s.signalChecks > 1) add(true, 2, "recovering from unscheduled delays");
        if (lessPowerThanRostered(s)) add(true, 2, "keeping time with less power than rostered");
    }
    return j;
}

ReportRating rateScore(int score) {
    if (score > 100) score = 100;
    ReportRating r;
    // Division truncates toward zero, so -19 still rates as poor and -20 is the first appalling
    // score.
    switch (score / 20) {
    case 5:
        r.word = "outstanding!!";
        break;
    case 4:
        r.word = "excellent!";
        break;
    case 3:
        r.word = "good.";
        break;
    case 2:
        r.word = "fair.";
        break;
    case 1:
    case 0:
        r.word = "poor.";
        break;
    default:
        r.word = "appalling!";
        break;
    }
    r.shownScore = score < 0 ? 0 : score;
    return r;
}

} // namespace vk
