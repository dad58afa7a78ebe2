// The eco autopilot keeps to today's autopilot's times: over the start times
// of the whole runs, on every pair, no stop is reached later than today's
// autopilot reaches it from the same start, every run completes, the pair's
// score is no lower, and the brake is never at emergency while moving.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "SixStarts.h"
#include "stories/Story.h"

namespace vk {
namespace {

// The clock at the first stand within a tenth of a mile of each stop, as
// scripts/eco-runs.sh takes it, and the emergency brake while moving.
class Arrivals : public TickObserver {
public:
    static constexpr std::array<double, 3> stops{27.48, 31.86, 76.27};
    void afterDrivingChecks(const Game& game) override {
        const SimState& s = game.state;
        if (s.brakeStep == 5 && s.trainSpeed > 0) ++emergencyTicks;
        if (s.trainSpeed == 0 && lastSpeed > 0) {
            for (std::size_t i = 0; i < stops.size(); ++i)
                if (std::fabs(s.trainPosition - stops[i]) < 0.1 && at[i] < 0) at[i] = s.simClock;
        }
        lastSpeed = s.trainSpeed;
    }
    // A run can end on the tick its train comes to rest at the last stop.
    void ended(const SimState& s) {
        for (std::size_t i = 0; i < stops.size(); ++i)
            if (std::fabs(s.trainPosition - stops[i]) < 0.1 && at[i] < 0) at[i] = s.simClock;
    }
    std::array<double, 3> at{-1, -1, -1};
    int emergencyTicks = 0;
    double lastSpeed = 0;
};

struct Drive {
    bool completed = false;
    int score = 0;
    Arrivals arrivals;
};

Drive drive(int service, int power, bool eco, const TimeOfDay& start) {
    run::AutopilotPlan plan{service, power, 6};
    plan.eco = eco;
    test::Story story(start, plan);
    story.autopilotFromStart();
    Drive d;
    story.testGame().game.hub.add(&d.arrivals);
    d.completed = story.run().kind == run::Outcome::Kind::Completed;
    d.arrivals.ended(story.state());
    d.score = story.state().score;
    return d;
}

using test::Pair;

class EcoArrivals : public ::testing::TestWithParam<Pair> {};

TEST_P(EcoArrivals, NoStopLaterThanTodaysAutopilotAndNoLowerScore) {
    const Pair p = GetParam();
    const auto& starts = test::sixStarts;
    int todayScore = 0, ecoScore = 0, compared = 0;
    for (const TimeOfDay& start : starts) {
        SCOPED_TRACE("start " + std::to_string(start.hours) + ":" + std::to_string(start.minutes));
        const Drive today = drive(p.service, p.power, false, start);
        const Drive eco = drive(p.service, p.power, true, start);
        ASSERT_TRUE(today.completed && eco.completed);
        EXPECT_EQ(eco.arrivals.emergencyTicks, 0);
        todayScore += today.score;
        ecoScore += eco.score;
        for (std::size_t i = 0; i < Arrivals::stops.size(); ++i) {
            if (today.arrivals.at[i] < 0) continue; // not a stop of this service
            ASSERT_GE(eco.arrivals.at[i], 0) << "stop at mile " << Arrivals::stops[i];
            EXPECT_LE(eco.arrivals.at[i], today.arrivals.at[i])
                << "mile " << Arrivals::stops[i] << ": eco later than today's autopilot";
            ++compared;
        }
    }
    std::printf("service %d power %d, six starts: %d stops compared, scores today %d eco %d\n",
                p.service, p.power, compared, todayScore, ecoScore);
    EXPECT_GT(compared, 5);
    EXPECT_GE(ecoScore, todayScore);
}

INSTANTIATE_TEST_SUITE_P(EveryPair, EcoArrivals, test::everyPair(), test::pairName);

} // namespace
} // namespace vk
