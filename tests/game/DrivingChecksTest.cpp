/*
 * Checks the rules that judge the driver on each tick, and the two steps beside them that turn
 * traction results into statuses and option changes into clock rates. The fixture either calls
 * drivingChecks alone on a state set by hand, or runs traction, motion and checks in that order as
 * one tick. Penalties show as a falling score from 100, and a major breach as a ProgramExit, which
 * the fixture turns into a true result. Tick counts carry over between calls, so the number of
 * calls matters.
 */
#include <gtest/gtest.h>

#include "core/TrainStatus.h"
#include "dynamics/Class47.h"
#include "dynamics/Hst.h"
#include "dynamics/Motion.h"
#include "game/MainProgram.h"
#include "game/StartValues.h"
#include "support/TestGame.h"
#include "support/Trains.h"

namespace vk {
namespace {

// A run under way at a stand on a 100 mph line, brake off.
class DrivingChecks : public ::testing::Test {
protected:
    // The start values come first because the lines after them override some. One test also calls
    // this between its cases to get a fresh score.
    void SetUp() override {
        setStartValues(g.game);
        s.brakeStep = 0;
        s.lineSpeed = 100;
        test::useHstTrain(s);
        s.clockRate = 1;
    }

    // Runs the checks; true when they ended the run with a major breach.
    bool check() {
        // A breach shows a screen that waits for a key before it exits, so a test that expects one
        // queues a key beforehand. Other exceptions pass through and fail the test.
        try {
            drivingChecks(g.game);
        } catch (const ProgramExit&) {
            return true;
        }
        return false;
    }

    // The simulation part of a tick that the checks judge.
    bool simulatedTick() {
        // Traction sets the force that moveTrain uses, and the checks then judge the resulting
        // speed; another order would judge a stale one.
        tractionDispatch(g.game);
        moveTrain(s);
        return check();
    }

    test::TestGame g;
    SimState& s = g.state();
};

// Twenty ticks with power and brake both on are free; each later one costs 3 points, hence 97 and
// then 94.
TEST_F(DrivingChecks, BrakesUnderPowerOverheatFromThe21stTick) {
    s.powerNotch = 1;
    s.brakeStep = 1;
    for (int tick = 1; tick <= 20; ++tick) {
        ASSERT_FALSE(check());
        ASSERT_NE(s.statusCode, status::BrakesOverheating) << tick;
        ASSERT_EQ(s.score, 100);
    }
    check();
    EXPECT_EQ(s.statusCode, status::BrakesOverheating);
    EXPECT_EQ(s.score, 97);
    check();
    EXPECT_EQ(s.score, 94);

    // Releasing either control starts the count again.
    s.brakeStep = 0;
    // One check with the brake off is enough to clear the count, so the next twenty ticks are free
    // again.
    check();
    s.brakeStep = 1;
    for (int tick = 1; tick <= 20; ++tick)
        check();
    EXPECT_EQ(s.score, 94);
}

// The status appears at a stand too, but the 3 points a tick are taken only once the train moves:
// two checks at 12 mph give 94.
TEST_F(DrivingChecks, EmergencyBrakeCostsOnlyWhileMovingForward) {
    s.brakeStep = 5;
    check();
    EXPECT_EQ(s.statusCode, status::EmergencyBrakes);
    EXPECT_EQ(s.score, 100);
    s.trainSpeed = 12;
    check();
    check();
    EXPECT_EQ(s.score, 94);
}

// Four ticks sound the horn and wait. The fifth clears the warning, puts the brake to step 5 and
// takes 5 points. The train stands, so the emergency brake adds no penalty of its own.
TEST_F(DrivingChecks, UnansweredAwsWarningAppliesTheBrakeOnTheFifthTick) {
    s.awsState = 1;
    for (int tick = 1; tick <= 4; ++tick) {
        check();
        ASSERT_EQ(g.platform.soundHz(), 440);
        ASSERT_EQ(s.statusCode, status::AwsWarning);
        ASSERT_EQ(s.awsState, 1);
        ASSERT_EQ(s.brakeStep, 0);
    }
    check();
    EXPECT_EQ(s.statusCode, status::AwsAppliedBrakes);
    EXPECT_EQ(s.awsState, 0);
    EXPECT_EQ(s.brakeStep, 5);
    EXPECT_EQ(s.score, 95);
    check(); // the horn stops once the warning is gone
    EXPECT_EQ(g.platform.soundHz(), 0);
    EXPECT_EQ(s.awsWarningTicks, 0);
}

// The tick count stays at 0, so the warning neither lapses nor costs points, while the horn keeps
// sounding.
TEST_F(DrivingChecks, WithTheBrakeAtEmergencyTheAwsNeverActs) {
    s.awsState = 1;
    s.brakeStep = 5;
    for (int tick = 1; tick <= 30; ++tick)
        check();
    EXPECT_EQ(s.awsWarningTicks, 0);
    EXPECT_EQ(s.awsState, 1);
    EXPECT_EQ(s.score, 100);
    EXPECT_EQ(g.platform.soundHz(), 440);
}

TEST_F(DrivingChecks, AnHstRollingBackIsRelievedOnTheTenthTickAfterTheFirst) {
    s.currentGradient = 100; // a rise, brake off, no power
    g.pushKey(' ');          // for the breach screen's "press any key"
    for (int tick = 1; tick <= 10; ++tick) {
        ASSERT_FALSE(simulatedTick()) << tick;
        ASSERT_LT(s.trainSpeed, 0);
        ASSERT_EQ(s.statusCode, status::RollingBack);
    }
    EXPECT_EQ(s.score, 97); // only the first tick costs points
    // The eleventh tick in all: the first starts the roll-back and ten more are counted after it.
    EXPECT_TRUE(simulatedTick());
    EXPECT_EQ(s.breachReason, "Rolling backwards out of control");
}

TEST_F(DrivingChecks, ASecondRollBackCountsItsTicksAfresh) {
    s.currentGradient = 100;
    for (int tick = 1; tick <= 6; ++tick)
        ASSERT_FALSE(simulatedTick()) << tick;
    EXPECT_EQ(s.score, 97);
    // The brake stops it; released again, the train rolls back once more and
    // has its full ten ticks before it counts as out of control.
    s.brakeStep = 3;
    // Brake step 3 outweighs the 1 in 100 rise, so a single tick brings the train to a stand and
    // ends the first roll-back.
    ASSERT_FALSE(simulatedTick());
    ASSERT_EQ(s.trainSpeed, 0);
    ASSERT_NE(s.statusCode, status::RollingBack);
    s.brakeStep = 0;
    g.pushKey(' '); // for the breach screen's "press any key"
    for (int tick = 1; tick <= 10; ++tick) {
        ASSERT_FALSE(simulatedTick()) << "second roll-back, tick " << tick;
        ASSERT_EQ(s.statusCode, status::RollingBack);
    }
    EXPECT_EQ(s.score, 94) << "each roll-back costs once";
    EXPECT_TRUE(simulatedTick());
    EXPECT_EQ(s.breachReason, "Rolling backwards out of control");
}

// Here each tick costs 3 points, where the HST pays once per roll-back, and the run-away breach
// does not come: after 30 ticks 10 points are left.
TEST_F(DrivingChecks, AClass47ReportingHighCurrentNeverRunsAway) {
    test::useClass47Train(s);
    s.stockType = 1;
    s.currentGradient = 100;
    s.trainSpeed = -5;
    // Set by hand because traction reads the rounded speed before moveTrain first updates it.
    // Adding 0.5 to -5 and cutting the fraction gives -4.
    s.speedMphInt = -4;
    for (int tick = 1; tick <= 30; ++tick) {
        ASSERT_FALSE(simulatedTick()) << tick;
        ASSERT_EQ(s.statusCode, status::RollingBack);
    }
    EXPECT_EQ(s.score, 100 - 3 * 30);
}

// The limit is the lower of line speed and the locomotive's maximum. More than 3 mph over it costs
// 1 point, more than 9 over costs 3 and brings a reprimand. More than 25 over the line speed ends
// the run. With a maximum of 95, 98 is still free and 99 is not.
TEST_F(DrivingChecks, SpeedingThresholdsAreStrict) {
    const struct {
        Int16 locoMaxSpeed;
        Real speed;
        int pointsLost;
        bool reprimand;
        bool breach;
    } cases[] = {
        {125, 103.0, 0, false, false}, {125, 103.01, 1, false, false},
        {125, 109.0, 1, false, false}, {125, 109.01, 3, true, false},
        {125, 125.0, 3, true, false},  {125, 125.01, 0, false, true},
        {95, 98.0, 0, false, false},   {95, 99.0, 1, false, false},
    };
    for (const auto& c : cases) {
        SetUp();
        s.locoMaxSpeed = c.locoMaxSpeed;
        s.trainSpeed = c.speed;
        if (c.breach) g.pushKey(' ');
        EXPECT_EQ(check(), c.breach) << c.speed;
        // The exit cuts the checks short, so the score and message values are not compared for
        // this case.
        if (c.breach) continue;
        EXPECT_EQ(s.score, 100 - c.pointsLost) << c.speed;
        EXPECT_EQ(s.displayMode == 9, c.reprimand) << c.speed;
        EXPECT_EQ(s.messageTimer, c.reprimand ? 5 : -1) << c.speed;
        EXPECT_EQ(s.statusCode == status::ExcessiveSpeed, c.pointsLost == 1) << c.speed;
    }
    // Two more cases run after the breach, so this relies on SetUp leaving the reason text as it
    // was.
    EXPECT_EQ(s.breachReason, "Exceeding line speed by 25 mph");
}

// For 98.7 the difference is -1.3, which gives -1 where rounding down would give -2. The text must
// carry no padding or plus sign.
TEST_F(DrivingChecks, LineSpeedExcessIsTruncatedTowardZero) {
    const struct {
        Real speed;
        Int16 excess;
        const char* text;
    } cases[] = {{99.5, 0, "0"}, {98.7, -1, "-1"}, {103.9, 3, "3"}, {0, -100, "-100"}};
    for (const auto& c : cases) {
        s.trainSpeed = c.speed;
        check();
        EXPECT_EQ(s.lineSpeedExcess, c.excess) << c.speed;
        EXPECT_EQ(s.lineSpeedExcessText, c.text) << c.speed;
    }
}

// The steps share one state and build on each other: the trip leaves the notch at 0, which the
// idling step then uses. The status is cleared by hand where an earlier one could hide the result.
TEST(TractionDispatch, ResultsBecomeStatuses) {
    test::TestGame g;
    SimState& s = g.state();
    setStartValues(g.game);
    s.locoType = locoTypeHst;
    s.locoCondition = 1.0;

    s.powerNotch = 5;
    s.speedMphInt = 20;
    tractionDispatch(g.game);
    EXPECT_EQ(s.statusCode, status::MaxOutputCurrent);

    s.statusCode = 0;
    s.speedMphInt = 129;
    tractionDispatch(g.game);
    EXPECT_EQ(s.powerNotch, 0);
    EXPECT_EQ(s.statusCode, status::HighSpeedTrip);
    EXPECT_EQ(s.score, 95);

    // Power off on a diesel idles the engine; notching up ends it.
    s.statusCode = 0;
    s.speedMphInt = 0;
    tractionDispatch(g.game);
    EXPECT_EQ(s.statusCode, status::EngineIdling);
    s.powerNotch = 2;
    // The status is not cleared by hand here, so the 0 shows that dispatch itself ends the idling.
    tractionDispatch(g.game);
    EXPECT_EQ(s.statusCode, 0);
    s.powerNotch = 0;
    s.electricTraction = true;
    tractionDispatch(g.game);
    EXPECT_EQ(s.statusCode, 0);

    // A Class 47 field change under power.
    s.locoType = locoTypeClass47;
    setClass47Defaults(s);
    s.electricTraction = false;
    s.powerNotch = 3;
    // Both speeds are set because moveTrain, which would bring them into line, is not called.
    s.speedMphInt = 28;
    s.trainSpeed = 28;
    tractionDispatch(g.game);
    EXPECT_EQ(s.tractionResult, 1);
    EXPECT_EQ(s.statusCode, status::GenFieldChange);
}

// A shorter delay steps the rate up and a longer one down, by one whatever the size of the change:
// 20 to 10 still gives 2 to 3. Rates stay within 1 to 6.
TEST(ClockRateStep, OptionChangesStepTheClockRateOncePerTick) {
    const struct {
        const char* what;
        Int16 tickDelay;
        Int16 lastTickDelay;
        Int16 clockRate;
        Int16 expected;
    } cases[] = {
        {"F once", 15, 20, 2, 3},
        {"F twice in one tick", 10, 20, 2, 3},
        {"F at the top rate", 15, 20, 6, 6},
        {"F at a delay of 5 changes nothing", 5, 5, 2, 2},
        {"S", 25, 20, 2, 1},
        {"S at the bottom rate", 30, 25, 1, 1},
        {"F then S in one tick", 20, 20, 4, 4},
    };
    for (const auto& c : cases) {
        SimState s;
        s.tickDelay = c.tickDelay;
        s.lastTickDelay = c.lastTickDelay;
        s.clockRate = c.clockRate;
        clockRateStep(s);
        EXPECT_EQ(s.clockRate, c.expected) << c.what;
        // The last delay must catch up even when the rate is at a limit, or the same change would
        // count again on the next tick.
        EXPECT_EQ(s.lastTickDelay, c.tickDelay) << c.what;
    }
}

} // namespace
} // namespace vk
