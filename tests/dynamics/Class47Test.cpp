/*
 * Checks the Class 47 traction model against worked numbers: pull by speed and notch, wheel slip,
 * generator current, the high-speed trip, field stages and train resistance. Tests share one game
 * state, which they set directly to a speed, notch, gradient and loco condition. Some then call
 * class47Curve alone, which sets the motor force and field stage; others go through runModel,
 * which adds the slip draw, the limits and the loss of points. The train is not moved here, so
 * speed changes only where a test sets it.
 */
#include <gtest/gtest.h>

#include "assessment/Ledger.h"
#include "core/TrainStatus.h"
#include "dynamics/Class47.h"
#include "route/Allocation.h"
#include "route/Services.h"
#include "support/TestGame.h"
#include "support/Trains.h"

namespace vk {
namespace {

// The 1D13: a Class 47 and five vehicles on level track.
class Class47Test : public ::testing::Test {
protected:
    // The score of 100 gives penalties something to be taken from, and the fixed seed makes the
    // slip draws the same on each run.
    void SetUp() override {
        test::useClass47Train(s);
        s.score = 100;
        g.game.rng.seed(12345);
    }

    // The speed as the motion step leaves it.
    void atSpeed(Real mph) {
        s.trainSpeed = mph;
        // The cast truncates toward zero after adding a half, so 102.2 gives 102 and 95.5 gives
        // 96, but -2.2 gives -1.
        s.speedMphInt = static_cast<Int16>(mph + 0.5);
    }

    // One traction tick without motion. The status is cleared first so that whatever a test reads
    // afterwards was set by this tick. The generator advances only when the model asks for a draw;
    // otherwise noWheelSlip is passed on. The curve runs before the limits, which return the
    // points to take.
    void runModel() {
        s.statusCode = 0;
        const int draw = class47DrawsWheelSlip(s) ? g.game.random(30) : noWheelSlip;
        class47Curve(s);
        const TractionCost cost = class47Limits(s, draw);
        if (cost.points != 0) takePoints(g.game, cost.points, cost.reason);
    }

    test::TestGame g;
    // Bound to the game inside g, so g has to stay declared before it.
    SimState& s = g.game.state;
};

TEST_F(Class47Test, FullPowerCurveSamples) {
    const struct {
        int v;
        Real klbf;
    } samples[] = {{0, 164.8}, {10, 77.3}, {15, 51.7}, {20, 38.2}, {35, 23.25 /* 23.246 */},
                   {50, 16.8}, {65, 13.1}, {95, 8.3}};
    for (const auto& c : samples) {
        s.powerNotch = 5;
        s.speedMphInt = static_cast<Int16>(c.v);
        class47Curve(s);
        EXPECT_NEAR(s.motorForce, c.klbf, 0.05) << c.v << " mph";
    }
    // Each notch is a fifth of full power, scaled by the condition.
    s.powerNotch = 2;
    s.locoCondition = 0.87;
    s.speedMphInt = 50;
    class47Curve(s);
    EXPECT_NEAR(s.motorForce, 2 * class47CurveValue(50) * 0.87 / 5, 1e-12);
}

TEST_F(Class47Test, SlipMarginFromNotchAndGradient) {
    // The tick slips when the draw exceeds this margin, so a negative margin means any draw slips.
    // A rise of 1 in 100 takes 20 off the margin and an equal fall adds 20: notch 2 goes from 18
    // to -2 or 38.
    const struct {
        Int16 gradient;
        Int16 notch;
        int margin;
    } cases[] = {{0, 5, -12}, {0, 2, 18}, {0, 1, 27}, {100, 2, -2}, {-100, 2, 38}};
    for (const auto& c : cases) {
        s.currentGradient = c.gradient;
        s.powerNotch = c.notch;
        s.speedMphInt = 0;
        class47Curve(s);
        EXPECT_DOUBLE_EQ(s.notchLimit, 1.75);
        EXPECT_EQ(class47SlipMargin(s), c.margin) << "1 in " << c.gradient << ", notch " << c.notch;
    }
}

TEST_F(Class47Test, StartingInNotchFiveAlwaysSlips) {
    s.locoCondition = 1.05;
    for (int tick = 0; tick < 50; ++tick) {
        atSpeed(0);
        s.powerNotch = 5;
        runModel();
        ASSERT_EQ(s.statusCode, status::WheelSlip);
        // A slip halves the starting force after the condition is applied: 62 * 1.05 is 65.1,
        // halved to 32.55.
        ASSERT_NEAR(s.tractiveForce, 62 * 1.05 / 2, 1e-12);
    }
}

TEST_F(Class47Test, LowNotchesSlipOnlyOnHighDraws) {
    // The draw comes from the game's one generator: replay it on a copy.
    for (Int16 notch : {Int16{1}, Int16{2}}) {
        const int margin = notch == 1 ? 27 : 18;
        int slips = 0;
        for (int tick = 0; tick < 300; ++tick) {
            // Copied by value before runModel, so drawing from the copy shows the number the model
            // is about to get without using it up.
            Random replay = g.game.rng;
            const int draw = replay.random(30);
            atSpeed(0);
            s.powerNotch = notch;
            runModel();
            const bool slipped = s.statusCode == status::WheelSlip;
            ASSERT_EQ(slipped, draw > margin) << "notch " << notch << ", draw " << draw;
            // The 62 is more than a cap on the curve: at a stand notch 1's share would be 164.8 /
            // 5, about 33, yet the full 62 is expected.
            ASSERT_NEAR(s.tractiveForce, slipped ? 31.0 : 62.0, 1e-12);
            if (!slipped) {
                ASSERT_EQ(s.statusCode, status::HighGenCurrent);
            }
            slips += slipped;
        }
        // Makes sure the slip branch was really reached for this notch; the upper bound keeps
        // slips under half of the 300 ticks.
        EXPECT_GT(slips, 0);
        EXPECT_LT(slips, 150);
    }
}

TEST_F(Class47Test, LowSpeedLimitAtFiveMph) {
    for (Int16 notch = 1; notch <= 5; ++notch) {
        atSpeed(5);
        s.powerNotch = notch;
        runModel();
        EXPECT_DOUBLE_EQ(s.notchLimit, 3.0);
        // Only notch 1 pulls less than 62 here. From notch 2 up the force stays the same, and from
        // notch 3 the high-current status appears as well.
        if (notch == 1)
            EXPECT_NEAR(s.tractiveForce, 23.0, 0.05);
        else
            EXPECT_DOUBLE_EQ(s.tractiveForce, 62.0) << "notch " << notch;
        EXPECT_EQ(s.statusCode == status::HighGenCurrent, notch >= 3) << "notch " << notch;
    }
}

TEST_F(Class47Test, TheLowSpeedLimitEndsAtFifteenMph) {
    s.locoCondition = 0.95;
    s.powerNotch = 5;
    atSpeed(14);
    runModel();
    EXPECT_DOUBLE_EQ(s.tractiveForce, 62 * 0.95);
    EXPECT_TRUE(s.lowSpeedRegime);
    atSpeed(15);
    runModel();
    EXPECT_FALSE(s.lowSpeedRegime);
    // From 15 mph the curve alone sets the force: 51.7 * 0.95 is about 49.1, down from 58.9 at 14
    // mph.
    EXPECT_NEAR(s.tractiveForce, 51.7 * 0.95, 0.05);
    EXPECT_EQ(s.statusCode, 0);
}

TEST_F(Class47Test, RollingBack) {
    // Power against the roll-back: full starting force, no slip draw.
    atSpeed(-2.2);
    s.speedMphInt = -2;
    s.powerNotch = 1;
    // An unchanged generator state proves that no number was drawn.
    const auto before = g.game.rng.state();
    runModel();
    EXPECT_EQ(s.statusCode, status::HighGenCurrent);
    EXPECT_DOUBLE_EQ(s.tractiveForce, 62.0);
    EXPECT_EQ(g.game.rng.state(), before);

    // Power off: rolling back at 4.5 mph or more still reads high current;
    // below that nothing shows. The force stays 0 either way.
    const struct {
        Int16 speedMphInt;
        bool highCurrent;
    } cases[] = {{-3, false}, {-4, true}, {-9, true}};
    for (const auto& c : cases) {
        // Half a mph beyond the whole number is the fastest roll-back that still rounds to it:
        // -4.5 gives -4, while -3.5 gives -3.
        s.trainSpeed = c.speedMphInt - 0.5;
        s.speedMphInt = c.speedMphInt;
        s.powerNotch = 0;
        s.currentGradient = -200; // margin 20 + 10 + ... keeps the draw from slipping
        runModel();
        EXPECT_EQ(s.statusCode != 0, c.highCurrent) << c.speedMphInt;
        EXPECT_EQ(s.tractiveForce, 0);
    }
}

TEST_F(Class47Test, FieldChangeIsReportedOnlyUnderPower) {
    const struct {
        int from;
        int to;
    } crossings[] = {{27, 28}, {41, 42}, {61, 62}, {62, 61}};
    for (const auto& c : crossings) {
        for (Int16 notch : {Int16{0}, Int16{3}}) {
            s.powerNotch = notch;
            s.speedMphInt = static_cast<Int16>(c.from);
            // The first call may itself report a change left over from the previous case; the
            // second must then find the stage settled.
            class47Curve(s);
            class47Curve(s); // settled at the first speed
            EXPECT_EQ(s.tractionResult, 0);
            s.speedMphInt = static_cast<Int16>(c.to);
            class47Curve(s);
            EXPECT_EQ(s.tractionResult, notch != 0 ? 1 : 0) << c.from << "->" << c.to;
            class47Curve(s);
            EXPECT_EQ(s.tractionResult, 0) << "reported once";
        }
    }

    // After a continued game the first stage takes the stage over silently.
    s.powerNotch = 5;
    s.fieldStage = 0;
    s.speedMphInt = 70;
    // At 70 mph, past the changes at 28, 42 and 62, the stage is 3. Going there from 0 under power
    // would normally be reported; this flag suppresses that once and is then cleared.
    s.resyncFieldStage = true;
    class47Curve(s);
    EXPECT_EQ(s.tractionResult, 0);
    EXPECT_EQ(s.fieldStage, 3);
    EXPECT_FALSE(s.resyncFieldStage);
}

TEST_F(Class47Test, TopSpeedTripAbove102) {
    s.powerNotch = 5;
    // Above 102 as a real number but 102 when rounded, so it must not trip.
    atSpeed(102.2);
    runModel();
    EXPECT_EQ(s.powerNotch, 5);
    EXPECT_EQ(s.score, 100);
    EXPECT_GT(s.tractiveForce, 0);

    for (int tick = 1; tick <= 2; ++tick) {
        s.powerNotch = 5; // the driver notches up again
        atSpeed(103.0);
        runModel();
        EXPECT_EQ(s.powerNotch, 0);
        EXPECT_EQ(s.statusCode, status::HighSpeedTrip);
        EXPECT_EQ(s.tractiveForce, 0);
        // The trip does not latch: each tick with power on at 103 mph costs another 10 points,
        // leaving 90 and then 80.
        EXPECT_EQ(s.score, 100 - 10 * tick);
    }
}

TEST_F(Class47Test, MassesAndResistanceOfThe1D13) {
    // The formation as the selection sets it up.
    loadService(s, 1);
    allocateLoco(g.game, 1);
    applyFormation(s);
    ASSERT_EQ(s.headcode, "1D13");
    EXPECT_EQ(s.coachCount, 5);
    EXPECT_EQ(s.trailingMass, 200);
    // 200 trailing plus the 121 of the locomotive.
    EXPECT_EQ(s.trainMass, 321);
    EXPECT_EQ(s.resistanceMass, 315);

    atSpeed(0);
    runModel();
    // At a stand only the mass terms remain: 0.001 * (3.1 * 200 + 4.5 * 121) = 1.1645.
    EXPECT_NEAR(s.trainResistance, 1.1645, 1e-9);
    atSpeed(95);
    runModel();
    EXPECT_NEAR(s.trainResistance, 4.94, 0.005);
    // Above 95 mph a further term grows with the excess.
    atSpeed(105);
    runModel();
    const Real base = 0.001 * (315 * (105 / 22.97 + 105.0 * 105 / 1148) + 3.1 * 200 + 4.5 * 121);
    // Ten mph over the threshold adds 315 * 10 * 0.00025 = 0.7875 to a base of about 5.63.
    EXPECT_NEAR(s.trainResistance, base + 315 * 10 * 0.00025, 1e-9);
}

TEST_F(Class47Test, TheOverSpeedResistanceStartsAt95Mph) {
    // Either side of the threshold, so that a term starting at 90 mph (or one
    // missing up to 100) shows.
    const Real m = s.resistanceMass;
    const Real trailing = s.trailingMass;
    const Real loco = s.locoMass;
    const struct {
        Real mph;
        Real excess; // mph above the threshold
    } cases[] = {{89.9, 0}, {90.0, 0}, {91.0, 0},   {92.5, 0},   {94.0, 0},
                 {94.9, 0}, {95.0, 0}, {95.5, 0.5}, {97.0, 2.0}, {100.0, 5.0}};
    for (const auto& c : cases) {
        // The excess follows the unrounded speed: 95.5 counts as 0.5 over, although its rounded
        // speed is 96.
        atSpeed(c.mph);
        runModel();
        const Real v = c.mph;
        const Real base = 0.001 * (m * (v / 22.97 + v * v / 1148) + 3.1 * trailing + 4.5 * loco);
        EXPECT_NEAR(s.trainResistance, base + m * c.excess * 0.00025, 1e-9) << c.mph << " mph";
    }
}

} // namespace
} // namespace vk
