// The eco autopilot against the optimum: over the start times of the whole
// runs, its sections (real signals, departures as they came) cost no more
// than a fifth over the fine-grid reference's least energy for the same
// departures and arrivals with every signal green. The gap is what the
// signals (what the plan cannot see) and the driving cost.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "SixStarts.h"
#include "coach/EnergyMeter.h"
#include "coach/Reference.h"
#include "stories/Story.h"

namespace vk {
namespace {

// Each section's meter, and the clocks its train started and stood.
class SectionClocks : public TickObserver {
public:
    void afterDrivingChecks(const Game& game) override {
        const SimState& s = game.state;
        meter.observe(s);
        const int k = meter.sectionCount();
        if (k < 1 || k > coach::EnergyMeter::maxSections) return;
        Clocks& c = clocks[static_cast<std::size_t>(k - 1)];
        if (s.trainSpeed > 0) {
            if (c.departed < 0) c.departed = s.simClock;
            c.arrived = -1;
        } else if (c.departed >= 0 && c.arrived < 0) {
            c.arrived = s.simClock;
        }
    }
    struct Clocks {
        double departed = -1;
        double arrived = -1;
    };
    coach::EnergyMeter meter;
    std::array<Clocks, coach::EnergyMeter::maxSections> clocks{};
};

using test::Pair;

class EcoAgainstReference : public ::testing::TestWithParam<Pair> {};

struct Sums {
    double eco = 0;
    double best = 0;
};

void driveAndCompare(const Pair& p, const TimeOfDay& start, Sums& sums) {
    run::AutopilotPlan plan{p.service, p.power, 6};
    plan.eco = true;
    test::Story story(start, plan);
    story.autopilotFromStart();
    SectionClocks watch;
    story.testGame().game.hub.add(&watch);
    ASSERT_EQ(story.run().kind, run::Outcome::Kind::Completed);
    const coach::TrainModel train = coach::trainModelOf(story.state());
    // A run can end on the tick its train comes to rest at the last stop.
    const int last = watch.meter.sectionCount();
    if (last >= 1 && last <= coach::EnergyMeter::maxSections) {
        SectionClocks::Clocks& c = watch.clocks[static_cast<std::size_t>(last - 1)];
        if (c.departed >= 0 && c.arrived < 0) c.arrived = story.state().simClock;
    }
    for (int k = 1; k <= watch.meter.sectionCount(); ++k) {
        const coach::EnergySection& sec = watch.meter.section(k);
        const SectionClocks::Clocks& c = watch.clocks[static_cast<std::size_t>(k - 1)];
        if (sec.stopIndex == 0 || c.departed < 0 || c.arrived < 0) continue;
        // From the stand it left to the mark it stopped at; the first tick
        // moving was already a tick of running.
        const double seconds = c.arrived - c.departed + 1;
        const coach::Track track = coach::trackOf(story.state(), sec.fromMile, sec.toMile, 0.02);
        const coach::ReferenceResult ref =
            coach::referenceOptimum(train, track, seconds, coach::Grid{0.02, 0.5});
        ASSERT_TRUE(ref.feasible) << sec.fromMile << "-" << sec.toMile;
        std::printf("service %d power %d start %02d:%02d, %.2f-%.2f: eco %.1f kWh in %.0f s, "
                    "reference %.1f kWh in %.0f s, ratio %.3f\n",
                    p.service, p.power, start.hours, start.minutes, sec.fromMile, sec.toMile,
                    sec.totals.tractionKwh, seconds, ref.energyKwh, ref.seconds,
                    sec.totals.tractionKwh / ref.energyKwh);
        sums.eco += sec.totals.tractionKwh;
        sums.best += ref.energyKwh;
    }
}

TEST_P(EcoAgainstReference, WithinAFifthOfTheOptimumAtItsOwnTimes) {
    const Pair p = GetParam();
    const auto& starts = test::sixStarts;
    Sums sums;
    for (const TimeOfDay& start : starts) {
        driveAndCompare(p, start, sums);
        if (HasFatalFailure()) return;
    }
    ASSERT_GT(sums.best, 0);
    std::printf("service %d power %d, six starts: eco %.1f kWh, reference %.1f kWh, ratio %.3f\n",
                p.service, p.power, sums.eco, sums.best, sums.eco / sums.best);
    EXPECT_LE(sums.eco, sums.best * 1.2);
}

INSTANTIATE_TEST_SUITE_P(EveryPair, EcoAgainstReference, test::everyPair(), test::pairName);

} // namespace
} // namespace vk
