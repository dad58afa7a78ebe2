/*
 * Feeds keys and mouse clicks to a headless game and checks what one pollCommand call does with
 * them. Each test queues input, polls, then reads the shared run state: controller positions,
 * clock, warning state and the inputIdle flag that tells whether a command was handled. A poll
 * takes at most one driving command, so tests with several inputs poll again or show that a pause
 * or the options consumed the second key.
 */
#include <gtest/gtest.h>

#include "game/DriverCommands.h"
#include "game/MainProgram.h"
#include "game/StartValues.h"
#include "shell/Mouse.h"
#include "support/TestGame.h"

namespace vk {
namespace {

// Several tests lean on the start values directly: power 0, brake step 2, clock rate 2 and a tick
// delay of 20.
class DriverCommands : public ::testing::Test {
protected:
    void SetUp() override {
        setStartValues(g.game);
        detectMouse(g.game);
        defineHotSpots(s);
    }

    // One poll with the key given waiting.
    void press(int key) {
        g.pushKey(key);
        pollCommand(g.game);
    }

    // Must stay declared before s, which is a reference into it and is initialised second.
    test::TestGame g;
    SimState& s = g.state();
};

// Power and brake run from 0 to 5 and the clock rate from 1 to 6; a key at an end leaves the value
// there. The last row is a key with no command, which changes no controller.
TEST_F(DriverCommands, ControllerKeysInEitherCaseAndTheirLimits) {
    const struct {
        int key;
        Int16 power, brake, clock; // start values
        Int16 power2, brake2, clock2;
    } cases[] = {
        {'>', 0, 2, 2, 1, 2, 2}, {'.', 4, 2, 2, 5, 2, 2}, {'.', 5, 2, 2, 5, 2, 2},
        {'<', 3, 2, 2, 2, 2, 2}, {',', 1, 2, 2, 0, 2, 2}, {',', 0, 2, 2, 0, 2, 2},
        {'x', 0, 2, 2, 0, 3, 2}, {'X', 0, 5, 2, 0, 5, 2}, {'z', 0, 1, 2, 0, 0, 2},
        {'Z', 0, 0, 2, 0, 0, 2}, {'+', 0, 2, 5, 0, 2, 6}, {'+', 0, 2, 6, 0, 2, 6},
        {'-', 0, 2, 2, 0, 2, 1}, {'-', 0, 2, 1, 0, 2, 1}, {'k', 3, 3, 3, 3, 3, 3},
    };
    for (const auto& c : cases) {
        s.powerNotch = c.power;
        s.brakeStep = c.brake;
        s.clockRate = c.clock;
        press(c.key);
        EXPECT_EQ(s.powerNotch, c.power2) << char(c.key);
        EXPECT_EQ(s.brakeStep, c.brake2) << char(c.key);
        EXPECT_EQ(s.clockRate, c.clock2) << char(c.key);
        // Every key read counts as handled, so the needles are redrawn even
        // when a controller is already at its end.
        EXPECT_FALSE(s.inputIdle) << char(c.key);
    }
}

// An empty poll must let the platform's clock advance by at least 0.1 s, so waiting for input does
// not spin.
TEST_F(DriverCommands, NothingWaitingSleepsAndStaysIdle) {
    const double before = g.platform.wallSeconds();
    pollCommand(g.game);
    EXPECT_TRUE(s.inputIdle);
    EXPECT_GE(g.platform.wallSeconds() - before, 0.1);
}

TEST_F(DriverCommands, CabHotSpotsStandForTheirKeys) {
    const struct {
        const char* region;
        int x, y;
        Int16 power, brake, clockRate;
        Code8 awsState;
        bool speedGraphOn;
    } clicks[] = {
        {"brake dial, left half", 440, 260, 2, 1, 3, 1, true},
        {"brake dial, right half", 490, 260, 2, 3, 3, 1, true},
        {"power dial, left half", 540, 260, 1, 2, 3, 1, true},
        {"power dial, right half", 590, 260, 3, 2, 3, 1, true},
        {"AWS dial", 520, 210, 2, 2, 3, 2, true},
        {"the word Clock", 20, 293, 2, 2, 2, 1, true},
        {"the clock multiplier", 60, 293, 2, 2, 4, 1, true},
        {"speed graph", 300, 120, 2, 2, 3, 1, false},
    };
    // Every value is reset before each click and starts away from its limits, so a step in either
    // direction shows and a click that reaches the wrong control is caught.
    for (const auto& c : clicks) {
        s.powerNotch = 2;
        s.brakeStep = 2;
        s.clockRate = 3;
        s.awsState = 1;
        s.speedGraphOn = true;
        g.pushClick(c.x, c.y);
        pollCommand(g.game);
        EXPECT_FALSE(s.inputIdle) << c.region;
        EXPECT_EQ(s.powerNotch, c.power) << c.region;
        EXPECT_EQ(s.brakeStep, c.brake) << c.region;
        EXPECT_EQ(s.clockRate, c.clockRate) << c.region;
        EXPECT_EQ(s.awsState, c.awsState) << c.region;
        EXPECT_EQ(s.speedGraphOn, c.speedGraphOn) << c.region;
    }

    // The departure-time message cuts the stop short.
    s.timetable[1].time = 10 * 3600;
    s.currentStopIndex = 1;
    s.departureTime = 10 * 3600;
    // Five minutes before departure; the click moves the clock on to 45 seconds before it.
    s.simClock = 10 * 3600 - 300;
    g.pushClick(200, 240);
    pollCommand(g.game);
    EXPECT_DOUBLE_EQ(s.simClock, 10 * 3600 - 45);

    // The Pause button holds until a key.
    g.pushClick(600, 199);
    // The key becomes available 5 seconds from now, so the poll can return only after the pause
    // has lasted that long.
    g.pushKey('k', g.platform.wallSeconds() + 5);
    const double before = g.platform.wallSeconds();
    pollCommand(g.game);
    EXPECT_GE(g.platform.wallSeconds() - before, 5.0);

    // Quitting leaves inputIdle true, unlike the controller commands.
    g.pushClick(600, 218); // Quit button
    pollCommand(g.game);
    EXPECT_TRUE(s.quitRequested);
    EXPECT_TRUE(s.inputIdle);
}

// The click has to leave the queue even though it does nothing, or the next poll would find it
// again.
TEST_F(DriverCommands, AClickOutsideEveryRegionIsConsumedAndStaysIdle) {
    g.pushClick(300, 10);
    pollCommand(g.game);
    EXPECT_TRUE(s.inputIdle);
    EXPECT_FALSE(clickWaiting(g.game));
}

// The first poll takes the click, brake 2 to 1, and leaves the key queued although it was pushed
// earlier. The second poll then takes the key, power 0 to 1.
TEST_F(DriverCommands, AClickGoesBeforeAWaitingKey) {
    g.pushKey('.');
    g.pushClick(440, 260); // Z
    pollCommand(g.game);
    EXPECT_EQ(s.brakeStep, 1);
    EXPECT_EQ(s.powerNotch, 0);
    EXPECT_EQ(g.platform.queuedKeys(), 1u);
    pollCommand(g.game);
    EXPECT_EQ(s.powerNotch, 1);
    EXPECT_EQ(s.brakeStep, 1);
}

// State 1 is a sounding warning and 2 an acknowledged one. Key and dial alike leave states 2 and 0
// alone.
TEST_F(DriverCommands, SpaceAcknowledgesOnlyASoundingWarning) {
    s.awsState = 1;
    press(' ');
    EXPECT_EQ(s.awsState, 2);
    press(' ');
    EXPECT_EQ(s.awsState, 2);
    s.awsState = 0;
    g.pushClick(520, 210); // the AWS dial
    pollCommand(g.game);
    EXPECT_EQ(s.awsState, 0);
}

TEST_F(DriverCommands, QuitHelpPauseAndSpeedGraph) {
    press('?');
    EXPECT_TRUE(s.inputIdle);

    // Any mode other than the start value would do: the pause must put back the one it found.
    s.displayMode = 3;
    g.pushKey('p');
    g.pushKey('k'); // ends the pause
    pollCommand(g.game);
    EXPECT_EQ(s.displayMode, 3);
    EXPECT_EQ(g.platform.queuedKeys(), 0u);

    press('g');
    EXPECT_FALSE(s.speedGraphOn);
    EXPECT_DOUBLE_EQ(s.lastStripStart, 900); // the strip is redrawn at the next update

    press('q');
    EXPECT_TRUE(s.quitRequested);
    EXPECT_TRUE(s.inputIdle);
}

// The departure is booked at arrival time plus dwell, 36000 + 1800 + 120 = 37920, so the target is
// 37875. From 37320 the clock jumps forward to it; from 37890 it stays, since the jump must not
// turn time back.
TEST_F(DriverCommands, CuttingAStopShortLeaves45Seconds) {
    s.timetable[1].time = 10 * 3600;
    s.timetable[1].dwell = 0;
    s.timetable[2].time = 10 * 3600 + 1800;
    s.timetable[2].dwell = 120;
    s.timingPointCount = 2;
    s.currentStopIndex = 2;
    s.effectiveClockRate = 3;

    // Running: no departure pending.
    s.simClock = 10 * 3600 + 900;
    s.departureTime = 0;
    press('S');
    EXPECT_DOUBLE_EQ(s.simClock, 10 * 3600 + 900);

    // Ten minutes before the booked departure.
    const Real booked = 10 * 3600 + 1800 + 120;
    s.simClock = booked - 600;
    s.departureTime = booked;
    press('s');
    EXPECT_DOUBLE_EQ(s.simClock, booked - 45);
    EXPECT_EQ(s.effectiveClockRate, 3);

    // The target has passed.
    s.simClock = booked - 30;
    s.departureTime = booked;
    press('S');
    EXPECT_DOUBLE_EQ(s.simClock, booked - 30);
}

TEST_F(DriverCommands, EscapeRunsTheOptionsAndNoDrivingCommandFollows) {
    // A stop that "S" could cut short, so a leaked "S" would show.
    s.timetable[1].time = 10 * 3600;
    s.currentStopIndex = 1;
    s.departureTime = 10 * 3600;
    s.simClock = 10 * 3600 - 600;

    // The options read the next key themselves. Had the S reached the driving commands, the clock
    // would have moved to 45 seconds before departure; instead the tick delay goes from 20 to 25.
    g.pushKey(keys::Escape);
    g.pushKey('S'); // the options' "slower"
    pollCommand(g.game);
    EXPECT_FALSE(s.inputIdle);
    EXPECT_DOUBLE_EQ(s.simClock, 10 * 3600 - 600);
    EXPECT_EQ(s.tickDelay, 25);

    g.pushKey(keys::Escape);
    g.pushKey('X'); // no option: no brake either
    pollCommand(g.game);
    EXPECT_EQ(s.brakeStep, 2);

    // At the end of the tick the slower setting steps the clock rate down.
    clockRateStep(s);
    EXPECT_EQ(s.clockRate, 1);

    // "Faster" at the fastest setting changes nothing, so neither does the step.
    s.tickDelay = 5;
    // Equal delays mean no change is pending, so a step of the clock rate here could come only
    // from the F.
    s.lastTickDelay = 5;
    s.clockRate = 3;
    g.pushKey(keys::Escape);
    g.pushKey('f');
    pollCommand(g.game);
    clockRateStep(s);
    EXPECT_EQ(s.tickDelay, 5);
    EXPECT_EQ(s.clockRate, 3);
}

} // namespace
} // namespace vk
