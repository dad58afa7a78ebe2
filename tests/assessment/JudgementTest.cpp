/*
 * Tests how a finished leg is judged and how a score is put into words. The cases start from
 * leg(), which earns no credits, and change only the fields they are about. describe() turns the
 * awards into one line, so that sign, points, reason and order are compared at once; an empty text
 * means no award at all.
 */
#include <gtest/gtest.h>

#include <string>

#include "assessment/Report.h"

namespace vk {
namespace {

// A leg run by a good locomotive of the rostered class, with no delays.
SimState leg(Real lateness, Real departureLateness = 0) {
    SimState s;
    s.lateness = lateness;
    s.departureLateness = departureLateness;
    // Full condition and equal types matter: a lower condition, or a 16 booked as a 24, would
    // bring credits into every case.
    s.locoCondition = 1.0;
    s.locoType = 16;
    s.bookedLocoType = 16;
    return s;
}

// The judgement as one line: "-3 wasting fuel by arriving early; +2 ...".
std::string describe(const ReportJudgement& j) {
    std::string out;
    // Only the first count entries are read; their order is kept because the tests check it.
    for (int i = 0; i < j.count; ++i) {
        const ReportAward& a = j.awards[static_cast<std::size_t>(i)];
        if (!out.empty()) out += "; ";
        // Appended piece by piece: "+" + std::to_string(...) trips a false
        // -Wrestrict in GCC 12 at -O3.
        out += a.bonus ? '+' : '-';
        out += std::to_string(a.points);
        out += ' ';
        out += a.reason;
    }
    return out;
}

TEST(Judgement, EarlinessHalvesTheWholeMinutesBeyondFourPlusAllowance) {
    struct Case {
        Real lateness, allowance;
        const char* expected;
    };
    for (const Case& c : {
             Case{-6.0, 0, "-3 wasting fuel by arriving early"},
             Case{-5.5, 0, "-2 wasting fuel by arriving early"},
             Case{-4.5, 0, "-2 wasting fuel by arriving early"},
             Case{-4.0, 0, "+2 recovering from late start"}, // gained 4 on the leg
             Case{-6.0, 3, "+2 recovering from late start"}, // -6 is not below -7
             Case{-7.5, 3, "-3 wasting fuel by arriving early"},
             Case{-6.5, 2.9, "-3 wasting fuel by arriving early"}, // whole minutes of allowance
         }) {
        SimState s = leg(c.lateness);
        s.allowance = c.allowance;
        EXPECT_EQ(describe(judgeLeg(s)), c.expected)
            << "lateness " << c.lateness << " allowance " << c.allowance;
    }
}

// Minutes lost are lateness less departure lateness less credits. In these rows a signal check
// credits 2, a second slack 3, a Class 47 (type 16) booked as an HST (type 24) 5, and a worn
// engine 20 times what its condition lacks of 1.0, so 0.87 gives 2.6. The last row adds up as 1 -
// 8 - 2 - 5 = -14.
TEST(Judgement, LatenessAfterCredits) {
    struct Case {
        const char* name;
        Real lateness, departureLateness, condition;
        int locoType, bookedType, slacks, checks;
        Real minutesLost;
        const char* expected;
    };
    // Late arrival costs two points for each rounded minute lost: 7.95 becomes 8 and costs 16. A
    // loss of 1.0 is charged, 0.9 is not.
    for (const Case& c : {
             Case{"5 late after 2 late, one check", 5, 2, 1.0, 16, 16, 0, 1, 1.0,
                  "-2 late arrival"},
             Case{"just inside the margin", 2.9, 2, 1.0, 16, 16, 0, 0, 0.9, ""},
             Case{"7.95 lost rounds up to 8", 7.95, 0, 1.0, 16, 16, 0, 0, 7.95, "-16 late arrival"},
             Case{"recovering from a late start", 4, 6, 1.0, 16, 16, 0, 0, -2,
                  "+2 recovering from late start"},
             Case{"two slacks and a check", 5, 0, 1.0, 16, 16, 2, 1, 0,
                  "+2 recovering from unscheduled delays"},
             Case{"run-down engine credits 2.6", 3.4, 0, 0.87, 16, 16, 0, 0, 0.8, ""},
             Case{"well-run engine credits 1", 2.0, 0, 0.95, 16, 16, 0, 0, 1.0, "-2 late arrival"},
             Case{"Class 47 on an HST service", 5.5, 0, 1.0, 16, 24, 0, 0, 0.5,
                  "+2 keeping time with less power than rostered"},
             Case{"HST on a Class 47 service gets nothing", 1.0, 0, 1.0, 24, 16, 0, 0, 1.0,
                  "-2 late arrival"},
             // One slack is a delay the timetable expects: no credit, no bonus.
             Case{"one slack, a minute lost", 1.0, 0, 1.0, 16, 16, 1, 0, 1.0, "-2 late arrival"},
             Case{"one slack on time", 0, 0, 1.0, 16, 16, 1, 0, 0, ""},
             Case{"one check on time", 0, 0, 1.0, 16, 16, 0, 1, -2, ""},
             Case{"all three bonuses in order", 1, 8, 1.0, 16, 24, 1, 1, -14,
                  "+2 recovering from late start; +2 recovering from unscheduled delays; "
                  "+2 keeping time with less power than rostered"},
         }) {
        SCOPED_TRACE(c.name);
        SimState s = leg(c.lateness, c.departureLateness);
        s.locoCondition = c.condition;
        s.locoType = static_cast<Code8>(c.locoType);
        s.bookedLocoType = static_cast<Code8>(c.bookedType);
        s.slacksPassed = static_cast<Int16>(c.slacks);
        s.signalChecks = static_cast<Int16>(c.checks);
        // Compared with a tolerance, since credits such as 2.6 have no exact binary form.
        EXPECT_NEAR(minutesLostAfterCredits(s), c.minutesLost, 1e-9);
        EXPECT_EQ(describe(judgeLeg(s)), c.expected);
    }
}

TEST(Judgement, EarlinessIsJudgedBeforeLateness) {
    // Early against the timetable, yet far behind the departure's lateness.
    SimState s = leg(-6, -20);
    // Measured from the departure this leg lost -6 + 20 = 14 minutes, yet the early arrival is the
    // only award.
    EXPECT_EQ(describe(judgeLeg(s)), "-3 wasting fuel by arriving early");
}

// The shown score is held within 0 to 100, but the word follows the score itself: -19 and -20 both
// show 0, yet one is poor and the other appalling. The rows sit on both sides of such bounds, and
// -32768 is the lowest value of a 16-bit score.
TEST(Rating, BoundsAndWords) {
    struct Case {
        int score;
        const char* word;
        int shown;
    };
    for (const Case& c : {Case{104, "outstanding!!", 100}, Case{100, "outstanding!!", 100},
                          Case{99, "excellent!", 99}, Case{60, "good.", 60}, Case{40, "fair.", 40},
                          Case{20, "poor.", 20}, Case{19, "poor.", 19}, Case{0, "poor.", 0},
                          Case{-5, "poor.", 0}, Case{-19, "poor.", 0}, Case{-20, "appalling!", 0},
                          Case{-25, "appalling!", 0}, Case{-32768, "appalling!", 0}}) {
        const ReportRating r = rateScore(c.score);
        EXPECT_EQ(r.word, c.word) << c.score;
        EXPECT_EQ(r.shownScore, c.shown) << c.score;
    }
}

} // namespace
} // namespace vk
