// The energy meter against the motion's own energy balance: over each tick,
// traction less the brakes, resistance and gravity is the change of the
// train's kinetic energy, whatever the driving.

#include <gtest/gtest.h>

#include <cmath>

#include "coach/EnergyMeter.h"
#include "stories/Story.h"

namespace vk {
namespace {

// Drives whole autopilot runs and holds the coach's energy meter against the train's own motion.
// An observer added to the game's hub before the run feeds each tick's state to the meter, takes
// what the meter booked in that tick and compares it with the change in kinetic energy. It keeps
// the worst mismatch, which the test judges once the run is over. The test then checks the meter's
// sections against the timetable's stops and against the totals of the run.
constexpr double mphPerSecondPerKlbfTonne = 9.7403;

// Kinetic energy in kWh of a train of `tonnes` at v mph, in the game's units.
double kineticKwh(double tonnes, double v) {
    // The 7200 is 2 times 3600: the integral of v gives v * v / 2, and a train at v mph covers v /
    // 3600 miles a second. At 60 mph, v * v / 7200 is 0.5.
    return tonnes / mphPerSecondPerKlbfTonne * v * v / 7200 * coach::kwhPerKlbfMile;
}

class Balance : public TickObserver {
public:
    Balance() = default;
    void afterDrivingChecks(const Game& game) override {
        const SimState& s = game.state;
        // The meter's totals run on from tick to tick, so they are read before observe() to leave
        // this tick's share as the difference.
        const double traction = meter.run().tractionKwh;
        const double brake = meter.run().brakeKwh;
        meter.observe(s);
        // The first tick has no earlier position or speed to compare with, so it only sets the
        // baseline.
        if (seen_) {
            const double dx = s.trainPosition - lastPosition_;
            // A gradient is 1 in N, with 0 for level track, hence the guard against dividing by
            // it. 400 tonnes on 1 in 200 gives 400 * 2.24 / 200 = 4.48; a negative N is a descent
            // and gives energy back. The value is the one kept from the tick before.
            const double gravity = lastGradient_ == 0 ? 0 : s.trainMass * 2.24 / lastGradient_;
            const double lost = (s.trainResistance + gravity) * dx * coach::kwhPerKlbfMile;
            const double net =
                (meter.run().tractionKwh - traction) - (meter.run().brakeKwh - brake) - lost;
            const double gained =
                kineticKwh(s.trainMass, s.trainSpeed) - kineticKwh(s.trainMass, lastSpeed_);
            worst = std::max(worst, std::fabs(net - gained));
            // Counted so that the test can ask for over 100 pulling ticks; a train that stood
            // still would balance as well.
            if (s.tractiveForce > 0 && dx > 0) ++poweredTicks;
        }
        seen_ = true;
        lastPosition_ = s.trainPosition;
        lastSpeed_ = s.trainSpeed;
        lastGradient_ = s.currentGradient;
    }
    coach::EnergyMeter meter;
    double worst = 0;
    int poweredTicks = 0;

private:
    bool seen_ = false;
    double lastPosition_ = 0;
    double lastSpeed_ = 0;
    int lastGradient_ = 0;
};

struct Pair {
    int service;
    int power;
};

class EnergyMeterRun : public ::testing::TestWithParam<Pair> {};

TEST_P(EnergyMeterRun, EveryTickBalancesAndSectionsAddUpToTheRun) {
    const Pair p = GetParam();
    test::Story story({6, 0, 0, 0}, run::AutopilotPlan{p.service, p.power, 6});
    story.autopilotFromStart();
    Balance balance;
    story.testGame().game.hub.add(&balance);
    ASSERT_EQ(story.run().kind, run::Outcome::Kind::Completed) << story.summary();

    const coach::EnergyMeter& m = balance.meter;
    EXPECT_LT(balance.worst, 1e-6) << "kWh out of balance in a tick";
    EXPECT_GT(balance.poweredTicks, 100);
    EXPECT_GT(m.run().tractionKwh, 100);
    EXPECT_GT(m.run().brakeKwh, 10);
    EXPECT_NEAR(m.run().fuelLitres(),
                m.run().tractionKwh / (coach::railEfficiency * coach::dieselKwhPerLitre), 1e-9);

    // One section a stop after the first, ending at it, and together the
    // whole run.
    const SimState& s = story.state();
    int stops = 0;
    for (int i = 2; i <= s.timingPointCount; ++i)
        stops += s.timetable[i].kind == TimingPointKind::Stop;
    ASSERT_EQ(m.sectionCount(), stops);
    coach::EnergyTotals sum;
    for (int i = 1; i <= m.sectionCount(); ++i) {
        const coach::EnergySection& sec = m.section(i);
        EXPECT_GT(sec.stopIndex, 0) << "section " << i << " ended at a stop";
        EXPECT_LT(sec.fromMile, sec.toMile);
        if (i > 1) {
            EXPECT_NEAR(sec.fromMile, m.section(i - 1).toMile, 0.02);
        }
        sum.add(sec.totals);
    }
    EXPECT_NEAR(m.section(m.sectionCount()).toMile, 76.26, 0.02);
    // Equal sums show that no tick's energy fell between two sections or was counted in both.
    EXPECT_NEAR(sum.tractionKwh, m.run().tractionKwh, 1e-6);
    EXPECT_NEAR(sum.brakeKwh, m.run().brakeKwh, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(WholeRuns, EnergyMeterRun,
                         ::testing::Values(Pair{1, 1}, Pair{2, 1}, Pair{3, 2}, Pair{4, 1}),
                         [](const auto& info) {
                             return "Service" + std::to_string(info.param.service) + "Power" +
                                    std::to_string(info.param.power);
                         });

} // namespace
} // namespace vk
