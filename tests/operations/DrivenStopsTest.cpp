#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/ParamName.h"
#include "support/ScratchDir.h"
#include "support/TestGame.h"

// Whole runs of the game on the headless platform: the real tick loop, motion,
// display and inspector's report, with a test driver at the controls. The
// driver sees the state after each tick's driving checks and presses the keys
// a player would; a small input source answers the inspector's report and the
// breach screen.

namespace vk::test {
namespace {

constexpr Real yards = 1.0 / 1760;

// Ends a run from inside the tick loop once a test has seen what it needs.
struct StopRun {};

class Driver : public TickObserver {
public:
    explicit Driver(TestGame& tg) : tg_(tg) {}

    // Where to bring the front to rest before the next stop, or, with
    // throughMph set, the speed at which to run through it.
    Real aimShortBy = 20 * yards;
    Real throughMph = -1;
    // Seen after every tick; may throw StopRun.
    std::function<void(const SimState&)> watch;
    int ticks = 0;
    int tickLimit = 3000;

    void afterDrivingChecks(const Game& game) override {
        const SimState& s = game.state;
        if (++ticks > tickLimit) {
            ADD_FAILURE() << "still running after " << tickLimit << " ticks at " << s.trainPosition;
            throw StopRun{};
        }
        if (std::getenv("VK_DRIVER_TRACE") && ticks % 20 == 0)
            std::fprintf(stderr,
                         "%d pos %.4f v %.2f p %d b %d mode %d asp %d sig %.2f stop %.2f dep %.0f "
                         "clk %.0f\n",
                         ticks, s.trainPosition, s.trainSpeed, s.powerNotch, s.brakeStep,
                         s.displayMode, s.signalAspect, s.nextSignalPos, s.nextStopPos,
                         s.departureTime, s.simClock);
        if (watch) watch(s);
        if (s.awsState == 1) tg_.pushKey(' ');
        int power = 0, brake = 2;
        if (s.departureTime == 0) {
            const Real allowed = allowedSpeed(s);
            const Real v = s.trainSpeed;
            if (v > allowed + 0.5) {
                brake = std::clamp(static_cast<int>((v - allowed) / 1.5) + 1, 1, 4);
            } else if (allowed < 1 && v < 1) {
                brake = 3; // at the stopping point
            } else if (v < allowed - 2) {
                brake = 0;
                power = allowed - v > 10 ? 5 : 2;
            } else {
                brake = 0;
            }
        }
        // Power off before braking and brake off before power, never both.
        for (int i = s.powerNotch; i > power; --i)
            tg_.pushKey('<');
        for (int i = s.brakeStep; i > brake; --i)
            tg_.pushKey('Z');
        for (int i = s.brakeStep; i < brake; ++i)
            tg_.pushKey('X');
        for (int i = s.powerNotch; i < power; ++i)
            tg_.pushKey('>');
    }

private:
    // The highest speed from which every limit ahead can still be kept
    // braking at 0.5 mph per second.
    Real allowedSpeed(const SimState& s) const {
        Real allowed = std::min<Real>(s.lineSpeed, s.locoMaxSpeed) - 4;
        auto limitAt = [&](Real pos, Real limit) {
            const Real d = pos - s.trainPosition;
            if (d < 0) {
                if (limit <= 0) allowed = 0;
                return;
            }
            limit = std::max<Real>(limit, 0);
            allowed = std::min(allowed, std::sqrt(limit * limit + 7200 * 0.5 * d));
        };
        limitAt(s.nextLineSpeedPos, s.lineSpeedTable[s.nextLineSpeedIndex].speed - 4);
        if (s.nextSlackPos < 900) limitAt(s.nextSlackPos, s.slackTable[s.nextSlackIndex].speed - 4);
        if (s.signalAspect == 3 && s.nextSignalPos != s.nextStopPos)
            limitAt(s.nextSignalPos - 12 * yards, 0);
        if (s.signalAspect == 2) limitAt(s.nextSignalPos, 30);
        if (throughMph < 0) {
            limitAt(s.nextStopPos - aimShortBy, 0);
        } else {
            limitAt(s.nextStopPos - 0.5, throughMph);
            if (s.nextStopPos - s.trainPosition < 0.5) allowed = std::min(allowed, throughMph);
        }
        return allowed;
    }

    TestGame& tg_;
};

// Answers the inspector's report and the breach screen as they come up.
class Answers : public InputSource {
public:
    explicit Answers(const SimState& s) : s_(s) {}
    void poll(HeadlessPlatform& p) override {
        if (p.queuedKeys() != 0) return;
        if (s_.stopReached) p.pushKey('C');
        // Once: the breach screen swallows whatever is typed ahead.
        if (!s_.breachReason.empty() && !breachAnswered_) {
            p.pushKey(' ');
            breachAnswered_ = true;
        }
    }
    bool active() const override { return true; }

private:
    const SimState& s_;
    bool breachAnswered_ = false;
};

// A new run of service 1 (first stop Stevenage, 27.48 miles, booked
// 04:37:00 for 120 s) with the Class 47, in a folder of its own so that the
// score log can be read back.
class DrivenRun : public ::testing::Test {
protected:
    TestGame tg{{7, 0, 0, 0}};
    Driver driver{tg};
    Answers answers{tg.game.state};
    std::optional<ScratchDir> scratch;

    void SetUp() override {
        scratch.emplace(
            "ops-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        tg.game.hub.add(&driver);
        tg.platform.setInputSource(&answers);
        tg.pushKey('N', 0);         // no saved game
        tg.pushKey('1', 1);         // service 1
        tg.pushKey(keys::Enter, 2); // the booked power
        tg.pushKey(' ', 3);         // past the briefing
    }
    void TearDown() override { scratch.reset(); }

    // Runs until the watch throws StopRun (true) or the program ends.
    bool runUntilStopped(TestGame::RunResult* result = nullptr) {
        try {
            TestGame::RunResult r = tg.runMainProgram();
            if (result) *result = r;
        } catch (const StopRun&) {
            return true;
        }
        return false;
    }

    // The score log's lines after its header.
    std::vector<std::string> scoreLog() {
        std::ifstream in("VLRPLOG.SAV");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        if (!lines.empty()) lines.erase(lines.begin());
        return lines;
    }
};

bool mentions(const std::vector<std::string>& log, const std::string& reason) {
    return std::any_of(log.begin(), log.end(),
                       [&](const std::string& l) { return l.find(reason) != std::string::npos; });
}

TEST_F(DrivenRun, StopTwentyYardsShortIsAnArrivalWithoutPointsAndTheTrainLeavesOnTime) {
    bool logging = false;
    bool arrived = false, rightAway = false;
    Real restPos = 0, arrivalClock = 0, rightAwayClock = 0;
    Int16 arrivalScore = 0;
    driver.watch = [&](const SimState& s) {
        if (!logging) {
            // Log every change of score, from the first tick of the run on.
            tg.game.state.scoreLogOn = true;
            logging = true;
        }
        if (!arrived && s.currentStopIndex == 7) {
            arrived = true;
            restPos = s.trainPosition;
            arrivalClock = s.simClock;
            arrivalScore = s.score;
            EXPECT_EQ(s.displayMode, 2);
            EXPECT_EQ(s.nextStopIndex, 8);
            EXPECT_DOUBLE_EQ(s.nextStopPos, 31.86);
            EXPECT_DOUBLE_EQ(s.stationLeadIn, 2.1) << "Hitchin is 4.38 miles on";
            EXPECT_GE(s.departureTime, 16740.0); // booked 04:37:00 + 120 s
        }
        if (arrived && !rightAway && s.displayMode == 11) {
            rightAway = true;
            rightAwayClock = s.simClock;
            EXPECT_DOUBLE_EQ(s.trainPosition, restPos);
            EXPECT_EQ(s.score, arrivalScore) << "standing at the platform costs nothing";
        }
        if (rightAway && s.trainPosition > restPos + 0.1) throw StopRun{};
    };
    ASSERT_TRUE(runUntilStopped()) << "reason: " << tg.game.state.breachReason.str();
    EXPECT_TRUE(arrived);
    EXPECT_GT(restPos, 27.48 - 35 * yards);
    EXPECT_LE(restPos, 27.48);
    EXPECT_GE(rightAwayClock - arrivalClock, 30);
    const std::vector<std::string> log = scoreLog();
    EXPECT_FALSE(mentions(log, "stopping short at platform"));
    EXPECT_TRUE(tg.game.state.breachReason.empty());
}

TEST_F(DrivenRun, StandingHundredYardsShortCostsThreePointsATick) {
    int standingTicks = 0;
    Int16 scoreAtFirst = 0;
    bool arrived = false;
    driver.aimShortBy = 100 * yards;
    driver.watch = [&](const SimState& s) {
        const Real shortBy = s.nextStopPos - s.trainPosition;
        if (s.nextStopIndex == 7 && s.speedMphInt == 0 && s.stopKind == 3 && shortBy > 0.02 &&
            shortBy < 0.2) {
            if (standingTicks == 0) scoreAtFirst = static_cast<Int16>(s.score + 3);
            ++standingTicks;
            EXPECT_EQ(s.displayMode, 13);
            EXPECT_EQ(s.score, scoreAtFirst - 3 * standingTicks);
            if (standingTicks == 4) {
                EXPECT_EQ(s.score, scoreAtFirst - 12);
                driver.aimShortBy = 20 * yards; // pull forward
            }
        }
        if (s.currentStopIndex == 7) {
            arrived = true;
            throw StopRun{};
        }
    };
    ASSERT_TRUE(runUntilStopped()) << "reason: " << tg.game.state.breachReason.str();
    EXPECT_GE(standingTicks, 4);
    EXPECT_TRUE(arrived);
}

struct ThroughCase {
    Real mph;
    const char* reason;
};

class RunThrough : public DrivenRun, public ::testing::WithParamInterface<ThroughCase> {};

TEST_P(RunThrough, RunningPastTheStopRelievesTheDriver) {
    driver.throughMph = GetParam().mph;
    TestGame::RunResult result;
    EXPECT_FALSE(runUntilStopped(&result));
    EXPECT_EQ(result.end, TestGame::RunResult::End::Exited);
    EXPECT_EQ(tg.game.state.breachReason.view(), GetParam().reason);
    EXPECT_GT(tg.game.state.trainPosition, 27.48);
    EXPECT_LT(tg.game.state.trainPosition, 27.48 + 0.05);
}

INSTANTIATE_TEST_SUITE_P(Speeds, RunThrough,
                         ::testing::Values(ThroughCase{15, "Overrunning platform"},
                                           ThroughCase{30, "Omitting scheduled stop"}),
                         [](const auto& info) { return caseParamName("Mph", info.param.mph); });

} // namespace
} // namespace vk::test
