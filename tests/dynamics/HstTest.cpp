/*
 * Pins the HST traction model to fixed figures for force, resistance, result code and the notch it
 * may reset. Most cases go through a helper around the form of hstTraction with separate output
 * arguments; the last test uses the form that works on a SimState. Result 0 is normal running, 2
 * the current limit and 3 the overspeed trip.
 */
#include <gtest/gtest.h>

#include "core/SimState.h"
#include "dynamics/Hst.h"

namespace vk {
namespace {

// Outputs start at -1, which no test expects, so one left unwritten shows. The notch goes in and
// comes back, because a trip sets it to 0.
struct HstRun {
    Int16 notch;
    Real force = -1;
    Real resistance = -1;
    Int16 result = -1;
};

HstRun run(Real condition, int speed, Int16 notch) {
    HstRun r{notch};
    hstTraction(condition, static_cast<Int16>(speed), r.notch, r.force, r.resistance, r.result);
    return r;
}

TEST(Hst, ForceAndResistanceSamples) {
    const struct {
        int v;
        Real notch5;
        bool limited5;
        Real notch2;
        Real resistance;
    } samples[] = {
        {0, 38.5, true, 30.8, 0.641},    {10, 37.5, true, 26.0, 0.751},
        {20, 36.5, true, 21.2, 0.952},   {34, 35.1, true, 14.48, 1.386},
        {35, 35.0, false, 14.0, 1.424},  {50, 24.5, false, 9.8, 2.099},
        {75, 16.34, false, 6.53, 3.678}, {100, 12.25, false, 4.9, 5.822},
        {125, 9.8, false, 3.92, 8.533},
    };
    for (const auto& c : samples) {
        HstRun full = run(1.0, c.v, 5);
        EXPECT_NEAR(full.force, c.notch5, 0.005) << c.v << " mph";
        EXPECT_EQ(full.result, c.limited5 ? 2 : 0) << c.v << " mph";
        EXPECT_NEAR(full.resistance, c.resistance, 0.0005) << c.v << " mph";
        HstRun two = run(1.0, c.v, 2);
        EXPECT_NEAR(two.force, c.notch2, 0.005) << c.v << " mph";
        EXPECT_EQ(two.result, 0) << c.v << " mph";
    }
}

// The figures fit (35 + 1.2 * (35 - v)) * condition, capped at 38.5 - v / 10. At 33 mph that is
// 35.53 against 35.2, so the cap acts; at 34 it is 34.39 against 35.1, so it does not.
TEST(Hst, CurrentLimitOfAWellRunSetActsOnlyAt33AndBelow) {
    EXPECT_EQ(run(0.95, 33, 5).result, 2);
    EXPECT_NEAR(run(0.95, 33, 5).force, 35.2, 1e-9);
    EXPECT_EQ(run(0.95, 34, 5).result, 0);
    EXPECT_NEAR(run(0.95, 34, 5).force, (1.2 + 35) * 0.95, 1e-9);
}

TEST(Hst, OverspeedTripAbove128) {
    HstRun at128 = run(1.0, 128, 5);
    EXPECT_EQ(at128.notch, 5);
    EXPECT_EQ(at128.result, 0);
    EXPECT_GT(at128.force, 0);

    HstRun at129 = run(1.0, 129, 5);
    EXPECT_EQ(at129.notch, 0);
    EXPECT_EQ(at129.result, 3);
    EXPECT_EQ(at129.force, 0);

    // Coasting above the trip speed is no trip.
    HstRun coasting = run(1.0, 129, 0);
    EXPECT_EQ(coasting.result, 0);
    EXPECT_EQ(coasting.force, 0);
}

TEST(Hst, ANegativeSpeedCountsAsAStand) {
    HstRun back = run(1.0, -7, 2);
    EXPECT_NEAR(back.force, 30.8, 1e-9);
    EXPECT_NEAR(back.resistance, 0.641, 1e-12);
}

TEST(Hst, TheRunStateFormWritesTheTractionFields) {
    SimState s;
    setHstDefaults(s);
    s.powerNotch = 5;
    // A stale result that the call must overwrite with 3.
    s.tractionResult = 9;
    hstTraction(s, 1.05, 130);
    EXPECT_EQ(s.powerNotch, 0);
    EXPECT_EQ(s.tractionResult, 3);
    EXPECT_EQ(s.tractiveForce, 0);
    // A trip cuts the force but not the resistance, which the 1.05 condition does not scale
    // either.
    EXPECT_NEAR(s.trainResistance, 130 * 130 * 0.000453 + 130 * 0.006512 + 0.641, 1e-12);
    EXPECT_EQ(s.locoMaxSpeed, 125);
}

} // namespace
} // namespace vk
