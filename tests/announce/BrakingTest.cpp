#include <gtest/gtest.h>

#include "announce/Braking.h"
#include "dynamics/Motion.h"

namespace vk::announce {
namespace {

// The distance the game's own motion takes to slow a train at brake step 3,
// with no power and no resistance, one simulated second a step.
double simulatedDistance(SimState s, double from, double to) {
    s.trainSpeed = from;
    s.trainPosition = 0;
    s.brakeStep = normalBrakeStep;
    s.clockRate = 1;
    for (int i = 0; i < 100000 && s.trainSpeed > to; ++i) {
        s.tractiveForce = 0;
        s.trainResistance = 0;
        moveTrain(s);
    }
    return s.trainPosition;
}

struct BrakeCase {
    Code8 loco;
    Code8 stock;
    double from, to;
    Int16 gradient;
};

TEST(AnnounceBraking, ComesNearTheGameOwnMotionAndNeverShort) {
    const BrakeCase cases[] = {
        {locoTypeClass47, 0, 95, 0, 0},    {locoTypeClass47, 0, 95, 40, -200},
        {locoTypeClass47, 1, 60, 20, 200}, {locoTypeHst, 2, 125, 0, 0},
        {locoTypeHst, 2, 125, 80, -250},   {locoTypeHst, 2, 45, 0, 330},
    };
    for (const BrakeCase& c : cases) {
        SimState s;
        s.locoType = c.loco;
        s.stockType = c.stock;
        s.trainMass = 400;
        s.currentGradient = c.gradient;
        const double figure = brakingDistance(s, c.from, c.to, c.gradient);
        const double motion = simulatedDistance(s, c.from, c.to);
        SCOPED_TRACE(::testing::Message()
                     << c.from << " to " << c.to << " mph on 1 in " << c.gradient);
        // One-second steps overshoot the target by up to a second's running.
        EXPECT_NEAR(figure, motion, 0.02 + motion * 0.02);
        EXPECT_GT(figure, motion - c.from / 3600.0);
    }
}

TEST(AnnounceBraking, FallingGradientsAreTakenAtTheirWorst) {
    SimState s;
    s.currentGradient = 300;
    s.nextGradientIndex = 1;
    s.gradientTable[1] = {10.0, -200};
    s.gradientTable[2] = {11.0, 100};
    s.gradientTable[3] = {12.0, -150};
    s.gradientTable[4] = {tableEndPos, 0};
    s.trainPosition = 9.0;
    EXPECT_EQ(leastHelpfulGradientAhead(s, 9.5), 300);   // only the present rise
    EXPECT_EQ(leastHelpfulGradientAhead(s, 11.5), -200); // the fall beats the rises
    EXPECT_EQ(leastHelpfulGradientAhead(s, 13.0), -150); // the steeper fall
    // A falling gradient lengthens the distance, a rising one shortens it.
    EXPECT_GT(brakingDistance(s, 100, 0, -150), brakingDistance(s, 100, 0, 0));
    EXPECT_LT(brakingDistance(s, 100, 0, 150), brakingDistance(s, 100, 0, 0));
    EXPECT_EQ(brakingDistance(s, 40, 60, 0), 0);
}

} // namespace
} // namespace vk::announce
