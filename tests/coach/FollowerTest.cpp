// Advice a person can follow: a driver reading only the coach's advice line,
// two seconds late and a notch a second, keeps most of the eco autopilot's
// saving over today's autopilot, summed over the start times of the whole
// runs (signals and departures draw differently once the runs differ, so one
// start alone says little).

#include <gtest/gtest.h>

#include <cstdio>

#include "SixStarts.h"
#include "coach/EnergyMeter.h"
#include "stories/Story.h"

namespace vk {
namespace {

class Metered : public TickObserver {
public:
    Metered() = default;
    void afterDrivingChecks(const Game& game) override { meter.observe(game.state); }
    coach::EnergyMeter meter;
};

struct Drive {
    bool completed = false;
    double kwh = 0;
    int score = 0;
};

Drive drive(int service, int power, bool eco, bool follow, const TimeOfDay& start) {
    run::AutopilotPlan plan{service, power, 6};
    plan.eco = eco;
    plan.followAdvice = follow;
    test::Story story(start, plan);
    story.autopilotFromStart();
    Metered metered;
    story.testGame().game.hub.add(&metered);
    Drive r;
    r.completed = story.run().kind == run::Outcome::Kind::Completed;
    r.kwh = metered.meter.run().tractionKwh;
    r.score = story.state().score;
    return r;
}

using test::Pair;

class AdviceFollowed : public ::testing::TestWithParam<Pair> {};

TEST_P(AdviceFollowed, KeepsFourFifthsOfTheEcoSaving) {
    const Pair p = GetParam();
    const auto& starts = test::sixStarts;
    Drive today, eco, person;
    for (const auto& start : starts) {
        const Drive t = drive(p.service, p.power, false, false, start);
        const Drive e = drive(p.service, p.power, true, false, start);
        const Drive f = drive(p.service, p.power, false, true, start);
        ASSERT_TRUE(t.completed && e.completed && f.completed)
            << "start " << start.hours << ":" << start.minutes;
        today.kwh += t.kwh;
        eco.kwh += e.kwh;
        person.kwh += f.kwh;
        today.score += t.score;
        eco.score += e.score;
        person.score += f.score;
    }
    const double ecoSaving = today.kwh - eco.kwh;
    const double personSaving = today.kwh - person.kwh;
    std::printf("service %d power %d, six starts: today %.1f kWh, eco %.1f, advice followed %.1f "
                "(%.0f%% of the saving); scores %d %d %d\n",
                p.service, p.power, today.kwh, eco.kwh, person.kwh, 100 * personSaving / ecoSaving,
                today.score, eco.score, person.score);
    ASSERT_GT(ecoSaving, 0);
    EXPECT_GE(personSaving, 0.8 * ecoSaving);
}

INSTANTIATE_TEST_SUITE_P(EveryPair, AdviceFollowed, test::everyPair(), test::pairName);

} // namespace
} // namespace vk
