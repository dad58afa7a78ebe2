// The autopilot's own rules, on a train set up mid-route: its brake card
// agrees with the motion, it brakes for what the cab shows ahead, waits for
// the guard and holds at a red signal, and presses the keys a player would.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/runner/Autopilot.h"
#include "dynamics/Motion.h"
#include "support/SteadyRun.h"
#include "support/TestGame.h"

namespace vk::test {
namespace {

// A train of service 2 (Class 47) or 3 (HST) away from its origin, on level
// track, nothing ahead for miles but what a test puts there.
class AutopilotRules : public ::testing::Test {
protected:
    void setUpTrain(int service, int power) {
        SimState& s = tg.game.state;
        setUpSteadyRun(tg.game);
        if (service != 2 || power != 1) {
            loadService(s, service);
            allocateLoco(tg.game, power);
            applyFormation(s);
            s.departureTime = 0;
            s.displayMode = 0;
            s.signalAspect = 0;
        }
        s.trainPosition = 20.0;
        s.currentGradient = 0;
        s.lineSpeed = 100;
        s.nextLineSpeedIndex = LineSpeedTable::capacity; // no boards ahead
        s.slackCount = 0;
        s.nextStopPos = 60.0;
        // Signals every mile from 21, clear.
        s.signalCount = 10;
        for (int i = 1; i <= 10; ++i)
            s.signalTable[i].position = 20.0 + i;
        s.nextSignalIndex = 1;
        s.nextSignalPos = 21.0;
        s.signalAspect = 0;
        s.powerNotch = 0;
        s.brakeStep = 0;
        s.clockRate = 1;
    }
    SimState& state() { return tg.game.state; }

    TestGame tg;
};

TEST_F(AutopilotRules, BrakeCardMatchesTheMotion) {
    struct Case {
        int service, power;
        double speed;
    };
    const Case cases[] = {{2, 1, 10}, {2, 1, 25}, {2, 1, 70}, {3, 2, 10}, {3, 2, 40}, {3, 2, 110}};
    for (const Case& c : cases) {
        setUpTrain(c.service, c.power);
        SimState& s = state();
        s.trainSpeed = c.speed;
        s.tractiveForce = 0;
        s.trainResistance = 0;
        s.brakeStep = 5;
        s.displayMode = 0;
        double card = fullBrakeRate(s, c.speed);
        moveTrain(s);
        double perSecond = (c.speed - s.trainSpeed) / s.effectiveClockRate;
        EXPECT_NEAR(card, perSecond, 1e-9) << "service " << c.service << " at " << c.speed;
    }
}

TEST_F(AutopilotRules, BrakesForWhatIsAheadAndRunsOnAClearRoad) {
    struct Case {
        const char* what;
        double speed;
        int aspect;    // of the next signal, a mile ahead
        double stopAt; // next station stop
        int lineSpeed;
        bool brakes;
        double position = 20.0; // the next signal is at 21, the one after at 22
    };
    const Case cases[] = {
        {"clear road under the limit", 60, 0, 60.0, 100, false},
        {"red signal a mile ahead at speed", 90, 3, 60.0, 100, true},
        {"red signal a mile ahead at a crawl", 20, 3, 60.0, 100, false},
        {"single yellow: the next one may be red", 95, 2, 60.0, 100, true, 20.6},
        {"single yellow, room to stop beyond the next", 95, 2, 60.0, 100, false},
        {"station half a mile ahead", 60, 0, 20.5, 100, true},
        {"over the line speed", 75, 0, 60.0, 70, true},
    };
    for (const Case& c : cases) {
        setUpTrain(2, 1);
        SimState& s = state();
        s.trainSpeed = c.speed;
        s.signalAspect = static_cast<Code8>(c.aspect);
        s.nextStopPos = c.stopAt;
        s.lineSpeed = static_cast<Int16>(c.lineSpeed);
        s.trainPosition = c.position;
        s.powerNotch = 2;
        run::Controls k = run::decideControls(s);
        if (c.brakes) {
            EXPECT_GT(k.brake, 0) << c.what;
            EXPECT_EQ(k.power, 0) << c.what;
        } else {
            EXPECT_EQ(k.brake, 0) << c.what;
        }
        EXPECT_FALSE(k.power > 0 && k.brake > 0) << c.what;
    }
}

TEST_F(AutopilotRules, EasesDownJustShortOfASlackBoard) {
    // Inside the margin of a 50 mph slack 13 yards ahead: no hard braking.
    setUpTrain(2, 1);
    SimState& s = state();
    s.slackCount = 1;
    s.slackTable[1].position = s.trainPosition + 13.0 / 1760;
    s.slackTable[1].speed = 50;
    s.slackTable[1].length = 0.5;
    s.nextLineSpeed = 50;
    s.trainSpeed = 48.2;
    run::Controls k = run::decideControls(s);
    EXPECT_LT(k.brake, 4);
    EXPECT_EQ(k.power, 0);
    // Well over it there, the brake goes on hard.
    s.trainSpeed = 70;
    k = run::decideControls(s);
    EXPECT_GE(k.brake, 4);
}

TEST_F(AutopilotRules, WaitsForTheGuardAndAtARedSignal) {
    setUpTrain(2, 1);
    SimState& s = state();
    // At a platform, departure pending: the brake stays on.
    s.trainSpeed = 0;
    s.brakeStep = 2;
    s.departureTime = s.simClock + 60;
    run::Controls k = run::decideControls(s);
    EXPECT_EQ(k.power, 0);
    EXPECT_GE(k.brake, 2);

    // Standing 20 yards short of a red signal: stay.
    s.departureTime = 0;
    s.signalAspect = 3;
    s.trainPosition = s.nextSignalPos - 20.0 / 1760;
    k = run::decideControls(s);
    EXPECT_EQ(k.power, 0);
    EXPECT_GE(k.brake, 1);

    // 200 yards short: draw up to it rather than stand too far off.
    s.trainPosition = s.nextSignalPos - 200.0 / 1760;
    k = run::decideControls(s);
    EXPECT_GT(k.power, 0);
    EXPECT_EQ(k.brake, 0);
}

// Records the keys the autopilot presses.
class KeyRecorder : public run::InputPort {
public:
    explicit KeyRecorder(TestGame& tg) : tg_(tg) {}
    double now() const override { return time; }
    void key(int k) override { keys.push_back(k); }
    void click(int, int) override {}
    const Surface& screen() const override { return tg_.platform.surface(); }
    const Game& game() const override { return tg_.game; }

    double time = 0;
    std::vector<int> keys;

private:
    TestGame& tg_;
};

TEST_F(AutopilotRules, PressesThePlayersKeysOnEachScreen) {
    SimState& s = state();
    startGraphics(tg.game, "VLRP");
    setStartValues(tg.game);
    KeyRecorder port(tg);
    auto pilot = run::makeAutopilot(run::AutopilotPlan{3, 2});
    auto pressed = [&](double at) {
        port.keys.clear();
        port.time = at;
        pilot->poll(port);
        return std::string(port.keys.begin(), port.keys.end());
    };

    // Start-up question and selection: decline the saved game, pick the service.
    EXPECT_EQ(pressed(1.0), "N3");
    EXPECT_EQ(pressed(1.5), "") << "gives the screen time to take the keys";
    // Service loaded, an HST service: the power, then the number prompt.
    loadService(s, 3);
    EXPECT_EQ(pressed(2.5), "2");
    tg.surface().setVisualPage(0);
    tg.surface().setActivePage(0);
    tg.surface().setFillStyle(1, 10);
    tg.surface().bar(20, 167, 90, 171); // the green mark of power line 2
    EXPECT_EQ(pressed(3.5), std::string(1, static_cast<char>(keys::Enter)));
    // Allocated: the briefing waits for a key.
    allocateLoco(tg.game, 2);
    EXPECT_EQ(pressed(4.5), " ");

    // In the cab: the horn is acknowledged at once.
    setUpTrain(3, 2);
    s.lastWallSecond = 1000;
    s.awsState = 1;
    s.trainSpeed = 50;
    s.powerNotch = 3;
    std::string keys = pressed(10.0);
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys[0], ' ');

    // The inspector's report waits for C.
    s.stopReached = true;
    EXPECT_EQ(pressed(20.0), "C");
}

} // namespace
} // namespace vk::test
