#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "display/CabScreen.h"
#include "game/MainProgram.h"
#include "game/StartValues.h"
#include "route/Allocation.h"
#include "route/RouteContent.h"
#include "route/Services.h"
#include "shell/Graphics.h"
#include "shell/Mouse.h"
#include "support/ScratchDir.h"
#include "support/TestGame.h"

namespace vk {
namespace {

// Records when each tick's checks ran, and lets a test act at that moment.
class TickRecorder : public TickObserver {
public:
    struct Tick {
        double wall;   // virtual seconds since the platform started
        Real deadline; // the tick's deadline, seconds of the day
    };
    explicit TickRecorder(HeadlessPlatform& p) : platform(p) {}
    void afterDrivingChecks(const Game& game) override {
        ticks.push_back({platform.wallSeconds(), game.state.tickDeadline});
        if (onTick) onTick(static_cast<int>(ticks.size()));
    }
    HeadlessPlatform& platform;
    std::vector<Tick> ticks;
    std::function<void(int)> onTick;
};

// A new run of service 1 behind a Class 47, started as the main program
// starts one, without the dialogs; then ticks are run by hand.
class TickLoop : public ::testing::Test {
protected:
    explicit TickLoop(TimeOfDay start = {12, 0, 0, 0}) : g(start), recorder(g.platform) {}

    void SetUp() override {
        // A loop that stops keeping time ends the test instead of hanging it.
        g.platform.setIdleLimitSeconds(300);
        startGraphics(g.game, "VLRP");
        setStartValues(g.game);
        detectMouse(g.game);
        buildRoute(g.game);
        defineHotSpots(s);
        loadService(s, 1);
        s.departureTime = s.timetable[1].time;
        allocateLoco(g.game, 1);
        applyFormation(s);
        s.maxSpeedText = maxSpeedTextOf(s.locoMaxSpeed);
        drawCabScreen(g.game);
        const TimeOfDay t = g.platform.timeOfDay();
        s.lastWallSecond = t.hours * 3600 + t.minutes * 60 + t.seconds + 1;
        g.game.hub.add(&recorder);
    }

    void runTicks(int n) {
        for (int i = 0; i < n; ++i)
            runTick(g.game);
    }

    // Gap between the checks of tick i and tick i + 1 (ticks counted from 1).
    double gapAfter(int i) const {
        return recorder.ticks[static_cast<std::size_t>(i)].wall -
               recorder.ticks[static_cast<std::size_t>(i - 1)].wall;
    }
    Real deadline(int i) const { return recorder.ticks[static_cast<std::size_t>(i - 1)].deadline; }

    test::TestGame g;
    SimState& s = g.state();
    TickRecorder recorder;
};

TEST_F(TickLoop, TicksFallOnePerVirtualSecond) {
    const double start = g.platform.wallSeconds();
    runTicks(60);
    ASSERT_EQ(recorder.ticks.size(), 60u);
    // The first deadline is two seconds after the reading at start-up.
    EXPECT_LT(recorder.ticks[0].wall - start, 0.5);
    for (int i = 2; i <= 60; ++i) {
        EXPECT_EQ(deadline(i), deadline(i - 1) + 1) << "tick " << i;
        if (i > 2) {
            EXPECT_NEAR(gapAfter(i - 1), 1.0, 0.15) << "tick " << i;
        }
    }
    EXPECT_NEAR(g.platform.wallSeconds() - start, 61.0, 0.5);
    EXPECT_FALSE(s.quitRequested);
}

TEST_F(TickLoop, AHeldKeyKeepsTheTickFromEnding) {
    runTicks(5);
    // A key held down for three seconds: the repeats come about as fast as
    // the wait takes them, so one is waiting at each look. '?' is no command.
    const double from = g.platform.wallSeconds() + 0.3;
    for (int k = 0; k < 1500; ++k)
        g.pushKey('?', from + 0.002 * k);
    runTicks(3);

    EXPECT_EQ(g.platform.queuedKeys(), 0u);
    // The tick during which the key was held lasted until the keys stopped,
    // well past its one-second deadline...
    EXPECT_GE(recorder.ticks[6].wall, from + 3.0);
    EXPECT_GE(gapAfter(6), 3.0);
    // ...and then the pace is one a second again, on whole seconds.
    runTicks(1);
    EXPECT_EQ(deadline(8), deadline(7) + 1);
    EXPECT_LT(gapAfter(7), 1.15);
    EXPECT_NEAR(gapAfter(8), 1.0, 0.15);
}

// A click seen at the wait's last look, once the deadline has passed, is
// still taken in this tick: a pending click keeps the wait going as a key does.
TEST_F(TickLoop, AClickAtTheDeadlineIsTakenBeforeTheTickEnds) {
    runTicks(2);
    s.brakeStep = 0;
    const double dayStart = 12 * 3600.0; // the fixture's start, 12:00:00
    for (int step = 1; step <= 5; ++step) {
        // Due the moment the tick's deadline second begins: after the wait's
        // last poll for commands, before it looks whether input is waiting.
        recorder.onTick = [&](int) {
            g.pushClick(490, 260, s.tickDeadline - dayStart); // brake dial, right half
        };
        runTicks(1);
        EXPECT_FALSE(s.clickPending) << "step " << step;
        EXPECT_EQ(s.brakeStep, step);
    }
    recorder.onTick = nullptr;
}

TEST_F(TickLoop, ASlowTickBuildsNoDebt) {
    recorder.onTick = [this](int tick) {
        if (tick == 5) g.platform.advanceMs(2500); // this tick's work takes 2.5 s
    };
    runTicks(15);
    // The slow tick's wait ends after one pass, and the next deadline is a
    // second after the reading that ended it...
    EXPECT_LT(gapAfter(5), 2.5 + 0.15);
    EXPECT_GE(deadline(6), deadline(5) + 2);
    // ...so from there the ticks come a second apart: none early to catch up.
    for (int i = 7; i <= 15; ++i)
        EXPECT_EQ(deadline(i), deadline(i - 1) + 1) << "tick " << i;
    for (int i = 7; i <= 15; ++i)
        EXPECT_GT(gapAfter(i - 1), 0.85 * (i > 7)) << "tick " << i;
}

class TickLoopAtMidnight : public TickLoop {
protected:
    TickLoopAtMidnight() : TickLoop({23, 59, 50, 0}) {}
};

TEST_F(TickLoopAtMidnight, PacingCarriesOnIntoTheNewDay) {
    runTicks(20);
    ASSERT_EQ(recorder.ticks.size(), 20u);
    int afterMidnight = 0;
    for (int i = 3; i <= 20; ++i) {
        EXPECT_LT(gapAfter(i - 1), 1.2) << "tick " << i;
        if (deadline(i) < 3600) ++afterMidnight;
    }
    EXPECT_GE(afterMidnight, 8);
    EXPECT_NEAR(g.platform.wallSeconds(), 21.0, 1.5);
}

TEST_F(TickLoop, CommandsActOnTheNextTick) {
    runTicks(1);
    // Cut the wait at the origin short: the clock jumps to 45 seconds before
    // the booked departure and the starting signal clears.
    const Real booked = s.timetable[1].time + s.timetable[1].dwell;
    g.pushKey('S', g.platform.wallSeconds() + 0.2);
    runTicks(1);
    EXPECT_DOUBLE_EQ(s.simClock, booked - 45);
    runTicks(1);
    EXPECT_EQ(s.signalAspect, 0);
    EXPECT_EQ(s.displayMode, 5); // "Awaiting guard's clearance"

    for (int i = 0; i < 300 && s.displayMode != 11; ++i)
        runTicks(1); // "Right away"
    ASSERT_EQ(s.displayMode, 11);

    // Release the brake and notch up during one tick's wait.
    g.pushText("zz>", g.platform.wallSeconds() + 0.2);
    runTicks(1);
    EXPECT_EQ(s.brakeStep, 0);
    EXPECT_EQ(s.powerNotch, 1);
    EXPECT_EQ(s.tractiveForce, 0); // the traction model has not seen it yet
    EXPECT_EQ(s.trainSpeed, 0);
    runTicks(1);
    EXPECT_GT(s.tractiveForce, 0);
    EXPECT_GT(s.trainSpeed, 0);
}

TEST_F(TickLoop, AQuitAtTheFinalStopWaitsThreeSecondsWithoutAQuestion) {
    runTicks(1);
    s.quitRequested = true;
    s.stopReached = true;
    const double before = g.platform.wallSeconds();
    runTick(g.game);
    EXPECT_TRUE(s.quitRequested);
    EXPECT_GE(g.platform.wallSeconds() - before, 3.0);
    EXPECT_LT(g.platform.wallSeconds() - before, 3.5);
}

} // namespace
} // namespace vk

namespace vk {
namespace {

TEST(WholeProgram, ANewRunQuitAnsweredNoThenYes) {
    test::TestGame g({4, 0, 0, 0});
    TickRecorder recorder(g.platform);
    g.game.hub.add(&recorder);
    // No saved game, service 1, a random locomotive, past the briefing.
    g.pushText("N1");
    g.pushKey(keys::Enter);
    g.pushKey(' ');
    // Quit, no save, and "No" to quitting: the run goes on...
    g.pushKey('Q', 60);
    g.pushText("NN", 61);
    // ...until the second quit, answered yes; the report waits for C.
    g.pushKey('Q', 90);
    g.pushText("NY", 91);
    g.pushKey('C', 93);

    const auto result = g.runMainProgram();
    EXPECT_EQ(result.end, test::TestGame::RunResult::End::Returned);
    EXPECT_EQ(result.code, 0);

    const SimState& s = g.state();
    EXPECT_EQ(s.headcode, "1D13"); // the selection ran: no game was continued
    EXPECT_EQ(s.maxSpeedText, " 95");
    EXPECT_EQ(s.programTitle, "Velkrane: Kings Cross - Peterborough");
    EXPECT_FALSE(g.platform.closeMeansQuit());
    // Ticks went on between the two quits.
    int between = 0;
    for (const auto& t : recorder.ticks)
        between += t.wall > 62 && t.wall < 90;
    EXPECT_GE(between, 25);
    EXPECT_LE(between, 29);
    ASSERT_FALSE(recorder.ticks.empty());
    EXPECT_GT(recorder.ticks.back().wall, 88.5); // up to the tick whose wait took the quit
    EXPECT_LT(recorder.ticks.back().wall, 90);
}

} // namespace
} // namespace vk

namespace vk {
namespace {

// Runs in a fresh directory of its own, where the game writes its files.
class InScratchDirectory : public ::testing::Test {
protected:
    void SetUp() override { scratch.emplace("core"); }
    void TearDown() override { scratch.reset(); }
    std::optional<test::ScratchDir> scratch;
};

class SimClockRecorder : public TickObserver {
public:
    void afterDrivingChecks(const Game& game) override { clocks.push_back(game.state.simClock); }
    std::vector<Real> clocks;
};

TEST_F(InScratchDirectory, AContinuedGameSkipsTheSelection) {
    Real savedClock = 0;
    {
        test::TestGame first({4, 0, 0, 0});
        first.pushText("N1");
        first.pushKey(keys::Enter);
        first.pushKey(' ');
        first.pushKey('S', 20); // leave the platform's wait behind
        first.pushKey('Q', 40);
        first.pushText("YY", 41); // save, and quit
        first.pushKey('C', 43);
        ASSERT_EQ(first.runMainProgram().code, 0);
        savedClock = first.state().simClock;
        ASSERT_TRUE(std::filesystem::exists("VLRP.SAV"));
    }

    test::TestGame second({9, 0, 0, 0});
    SimClockRecorder recorder;
    second.game.hub.add(&recorder);
    second.pushKey('Y');     // continue the saved game...
    second.pushKey(' ', 10); // ...straight to the briefing: no selection screens
    second.pushKey('Q', 40);
    second.pushText("NY", 41);
    second.pushKey('C', 43);
    const auto result = second.runMainProgram();
    EXPECT_EQ(result.end, test::TestGame::RunResult::End::Returned);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(second.state().headcode, "1D13");
    EXPECT_EQ(second.state().maxSpeedText, " 95");
    ASSERT_FALSE(recorder.clocks.empty());
    // The first tick carries on from the saved clock.
    EXPECT_GE(recorder.clocks.front() - savedClock, 1.0);
    EXPECT_LE(recorder.clocks.front() - savedClock, 6.0);
}

} // namespace
} // namespace vk
