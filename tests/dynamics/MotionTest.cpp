#include <gtest/gtest.h>

#include "core/SimState.h"
#include "dynamics/Motion.h"

namespace vk {
namespace {

// A five-vehicle loco-hauled train standing on level track, brake off.
SimState parcelsTrain() {
    SimState s;
    s.locoType = locoTypeClass47;
    s.stockType = 1;
    s.trainMass = 321;
    s.clockRate = 1;
    s.brakeStep = 0;
    return s;
}

TEST(Motion, FullBrakeRatesByStockAndSpeed) {
    struct Case {
        Code8 locoType;
        Code8 stockType;
        Real speed;
        Real rate;
    } cases[] = {
        {locoTypeClass47, 0, 0, 2.2755},   {locoTypeClass47, 1, 25, 1.8315},
        {locoTypeClass47, 1, 50, 1.3875},  {locoTypeClass47, 0, 80, 1.3875},
        {locoTypeHst, 2, 0, 3.18015},      {locoTypeHst, 2, 25, 2.73615},
        {locoTypeHst, 2, 50, 2.29215},     {locoTypeClass47, 2, 0, 3.18015},
        {locoTypeClass47, 3, 50, 2.29215},
    };
    for (const Case& c : cases) {
        SimState s = parcelsTrain();
        s.locoType = c.locoType;
        s.stockType = c.stockType;
        EXPECT_NEAR(fullBrakeRate(s, c.speed), c.rate, 1e-9)
            << "loco " << int(c.locoType) << " stock " << int(c.stockType) << " at " << c.speed;
    }
}

TEST(Motion, EachBrakeStepGivesAFifthOfTheFullRateAgainstTheMotion) {
    SimState s = parcelsTrain();
    s.trainSpeed = 50;
    s.brakeStep = 2;
    moveTrain(s);
    EXPECT_NEAR(s.trainSpeed, 50 - 2 * 1.3875 / 5, 1e-9);

    // Rolling back down a 1 in 30 that is steeper than the brake can hold, the
    // brake slows the roll-back rather than speeding it up.
    s = parcelsTrain();
    s.trainSpeed = -20;
    s.currentGradient = 30;
    s.brakeStep = 1;
    moveTrain(s);
    EXPECT_NEAR(s.trainSpeed, -20 + (70 * 0.016 + 1.25) * 1.11 / 5 - 2.24 * 9.7403 / 30, 1e-9);
}

TEST(Motion, DistanceIsTheMeanSpeedTimesTheTicksSeconds) {
    // Six simulated seconds accelerating from 60 to 61.2 mph.
    SimState s = parcelsTrain();
    s.clockRate = 6;
    s.trainSpeed = 60;
    s.trainResistance = 4.0;
    s.tractiveForce = 4.0 + 0.2 * 321 / 9.7403; // 0.2 mph/s net
    s.trainPosition = 10.0;
    moveTrain(s);
    EXPECT_EQ(s.effectiveClockRate, 6);
    EXPECT_NEAR(s.trainSpeed, 61.2, 1e-9);
    EXPECT_NEAR(s.trainPosition - 10.0, 0.101, 1e-12);
    EXPECT_EQ(s.speedMphInt, 61);
}

TEST(Motion, RoundedSpeedOfACoastingTrain) {
    const struct {
        Real speed;
        Int16 rounded;
    } cases[] = {{24.9, 25}, {-0.4, 0}, {-1.6, -1}, {-0.7, 0}, {-1.7, -1}, {24.4, 24}};
    for (const auto& c : cases) {
        SimState s = parcelsTrain();
        s.trainSpeed = c.speed; // no force, no brake: the speed stays
        moveTrain(s);
        EXPECT_EQ(s.trainSpeed, c.speed);
        EXPECT_EQ(s.speedMphInt, c.rounded) << c.speed;
    }
}

TEST(Motion, TheBrakeHoldsAStandingTrainEvenOnARisingGradient) {
    SimState s = parcelsTrain();
    s.brakeStep = 2;
    s.currentGradient = 200;
    s.trainResistance = 1.2; // left by the traction model; none at a stand
    s.trainPosition = 3.5;
    moveTrain(s);
    EXPECT_EQ(s.trainSpeed, 0);
    EXPECT_EQ(s.trainPosition, 3.5);
    EXPECT_EQ(s.trainResistance, 0);
}

TEST(Motion, WithTheBrakeOffAStandingTrainRollsBackDownARise) {
    SimState s = parcelsTrain();
    s.currentGradient = 100;
    moveTrain(s);
    EXPECT_NEAR(s.trainSpeed, -(321 * 2.24 / 100) * 9.7403 / 321, 1e-9);
    EXPECT_LT(s.trainPosition, 0);
    EXPECT_EQ(s.speedMphInt, 0);

    // A falling gradient pushes the train forward.
    s = parcelsTrain();
    s.currentGradient = -100;
    moveTrain(s);
    EXPECT_GT(s.trainSpeed, 0);
}

TEST(Motion, ABrakeStrongerThanTheGradientStopsARollBackAtOnce) {
    SimState s = parcelsTrain();
    s.currentGradient = 100;
    s.trainSpeed = -12;
    s.brakeStep = 3;
    s.trainPosition = 2.0;
    moveTrain(s);
    EXPECT_EQ(s.trainSpeed, 0);
    EXPECT_EQ(s.trainPosition, 2.0);
    EXPECT_EQ(s.speedMphInt, 0);
}

TEST(Motion, ResistanceAlwaysOpposesTheMotion) {
    SimState s = parcelsTrain();
    s.trainSpeed = -10;
    s.trainResistance = 1.0;
    moveTrain(s);
    EXPECT_EQ(s.trainResistance, -1.0);
    EXPECT_NEAR(s.trainSpeed, -10 + 9.7403 / 321, 1e-12);

    s = parcelsTrain();
    s.trainSpeed = 10;
    s.trainResistance = 1.0;
    moveTrain(s);
    EXPECT_NEAR(s.trainSpeed, 10 - 9.7403 / 321, 1e-12);

    // A slight creep settles to a stand when nothing acts on it.
    s = parcelsTrain();
    s.trainSpeed = 0.05;
    moveTrain(s);
    EXPECT_EQ(s.trainSpeed, 0);
}

TEST(Motion, EffectiveClockRateFollowsSpeedMessageAndWhatIsAhead) {
    const struct {
        Real speed;
        Int16 clockRate;
        Code8 displayMode;
        Code8 stopKind;
        bool nearNeutral;
        Int16 expected;
    } cases[] = {
        {24.9, 6, 0, 0, false, 1}, // slow: real time
        {0, 6, 6, 0, false, 6},    // held at a red signal: the clock may run fast
        {0, 6, 5, 0, false, 6},    // awaiting the guard
        {0, 6, 5, 3, false, 2},    // ...but a stop ahead caps it
        {25, 6, 0, 3, false, 2},   // approaching a station stop
        {25, 6, 0, 1, false, 2},   // approaching a slack
        {60, 4, 0, 0, true, 2},    // near a neutral section
        {25, 2, 0, 3, false, 2},   {25, 1, 0, 3, false, 1}, {60, 4, 0, 0, false, 4},
    };
    for (const auto& c : cases) {
        SimState s = parcelsTrain();
        s.trainSpeed = c.speed;
        s.clockRate = c.clockRate;
        s.displayMode = c.displayMode;
        s.stopKind = c.stopKind;
        s.nearNeutralSection = c.nearNeutral;
        moveTrain(s);
        EXPECT_EQ(s.effectiveClockRate, c.expected)
            << c.speed << " mph, rate " << c.clockRate << ", mode " << int(c.displayMode)
            << ", stop " << int(c.stopKind) << ", neutral " << c.nearNeutral;
    }
}

} // namespace
} // namespace vk
