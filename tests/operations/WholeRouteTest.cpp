#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

#include "game/StartValues.h"
#include "operations/LineOperations.h"
#include "operations/StationStops.h"
#include "route/RouteContent.h"
#include "route/Services.h"
#include "support/ParamName.h"
#include "support/TestGame.h"

namespace vk::test {
namespace {

std::vector<int> range(int first, int last) {
    std::vector<int> v(static_cast<std::size_t>(last - first + 1));
    std::iota(v.begin(), v.end(), first);
    return v;
}

// What the line operations took, in the order they took it.
struct RouteLog {
    std::vector<int> locations, gradients, lineSpeeds, slacks, signals, timingPoints;
    std::vector<std::pair<Real, int>> lines; // where currentLine changed, and to what
    int ticks = 0;
};

// Service 2 driven from Kings Cross to Peterborough by setting the train's
// position and speed each tick (no traction, no driving checks): it waits for
// "Right away", keeps to the line speed, stops 26 yards short of a red signal
// and waits there, and stops 9 yards short of the stop at Peterborough. Each
// tick runs as the tick loop runs it: movement, clock and departure, the
// line-operations pass; the status panel's message time-out is imitated.
RouteLog driveService2(std::uint64_t seed, Int16 clockRate) {
    TestGame tg({15, 0, 0, 0});
    Game& game = tg.game;
    SimState& s = game.state;
    setStartValues(game);
    game.rng.seed(seed);
    buildRoute(game);
    loadService(s, 2);
    s.departureTime = s.timetable[1].time;
    s.locoMaxSpeed = 95;
    s.beepOn = false;
    s.trainLength = 0.11;

    RouteLog log;
    bool departed = false;
    for (int tick = 0; tick < 20000 && !s.quitRequested; ++tick) {
        log.ticks = tick + 1;
        s.effectiveClockRate = clockRate;

        Real mph = 0;
        Real pos = s.trainPosition;
        if (departed) {
            mph = std::min<Real>(s.lineSpeed, 90);
            if (s.stopKind == 3 && s.nextStopPos - pos < 1.0) mph = std::min<Real>(mph, 20);
            if (s.signalAspect == 3 && s.nextSignalPos - pos < 0.5) mph = std::min<Real>(mph, 15);
            const Real step = mph * clockRate / 3600.0;
            const Real redStop = s.nextSignalPos - 0.015;
            const Real platformStop = s.nextStopPos - 0.005;
            if (s.signalAspect == 3 && pos + step > redStop) {
                pos = std::max(pos, redStop);
                mph = 0;
            } else if (pos + step > platformStop) {
                pos = platformStop;
                mph = 0;
            } else {
                pos += step;
            }
        }
        s.trainPosition = pos;
        s.trainSpeed = mph;
        s.speedMphInt = static_cast<Int16>(mph + 0.5);

        const SimState before = s;
        clockAndDeparture(game);
        lineOperations(game);

        if (s.displayMode == 11) departed = true;
        if (s.awsState == 1) s.awsState = 2; // the driver acknowledges
        if (s.messageTimer > 0 && --s.messageTimer == 0) {
            s.displayMode = s.nextDisplayMode;
            s.nextDisplayMode = 0;
            s.messageTimer = -1;
        }

        if (s.nextLocationIndex != before.nextLocationIndex)
            log.locations.push_back(before.nextLocationIndex);
        if (s.nextGradientIndex != before.nextGradientIndex)
            log.gradients.push_back(before.nextGradientIndex);
        if (s.lastLineSpeedIndex != before.lastLineSpeedIndex)
            log.lineSpeeds.push_back(s.lastLineSpeedIndex);
        if (s.lastSlackIndex != before.lastSlackIndex) log.slacks.push_back(s.lastSlackIndex);
        if (s.nextSignalIndex != before.nextSignalIndex)
            log.signals.push_back(before.nextSignalIndex);
        if (s.nextTimingIndex != before.nextTimingIndex)
            log.timingPoints.push_back(before.nextTimingIndex);
        if (s.currentLine != before.currentLine) log.lines.emplace_back(pos, s.currentLine);
    }

    EXPECT_TRUE(s.quitRequested) << "the run did not end";
    EXPECT_TRUE(s.stopReached);
    EXPECT_EQ(s.currentStopIndex, 11);
    EXPECT_TRUE(s.breachReason.empty()) << s.breachReason.str();
    EXPECT_NEAR(s.trainPosition, 76.27, 0.02);
    EXPECT_EQ(s.lineSpeed, 30);
    EXPECT_GE(s.lateness, -30);

    std::vector<int> imposed;
    for (int i = 1; i < s.slackCount; ++i)
        if (s.slackTable[i].position != 0) imposed.push_back(i);
    EXPECT_EQ(log.slacks, imposed);
    EXPECT_EQ(s.slacksPassed, static_cast<Int16>(imposed.size()));
    return log;
}

class WholeRoute : public ::testing::TestWithParam<Int16> {};

// At six times real time the train runs 0.15 miles a tick, so close entries
// (68.88 and 68.91) fall into one tick and are taken on successive ones.
TEST_P(WholeRoute, Service2TakesEveryEntryOnceInOrderAndEndsAtPeterborough) {
    const Int16 rate = GetParam();
    const Real tickRun = 90.0 * rate / 3600;
    int slacksSeen = 0;
    for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u}) {
        SCOPED_TRACE(seed);
        const RouteLog log = driveService2(seed, rate);

        EXPECT_EQ(log.locations, range(2, 62));
        // 38 stands at 77.15, beyond the stop.
        EXPECT_EQ(log.gradients, range(1, 37));
        // 8 and 9, the Hitchin 40, are service 1's only; 15 lies past the stop.
        EXPECT_EQ(log.lineSpeeds, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14}));
        // Signal 98 stands beyond the platform.
        EXPECT_EQ(log.signals, range(1, 97));
        EXPECT_EQ(log.timingPoints, range(2, 10));

        const std::vector<std::pair<Real, int>> lines{{0.18, 1},  {21.20, 0}, {23.73, 1},
                                                      {68.88, 0}, {74.91, 1}, {76.03, 2}};
        ASSERT_EQ(log.lines.size(), lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(log.lines[i].second, lines[i].second);
            // Taken from 0.03 miles before the location, within a tick or two.
            EXPECT_GT(log.lines[i].first, lines[i].first - 0.03);
            EXPECT_LT(log.lines[i].first, lines[i].first + 2 * tickRun);
        }
        slacksSeen += static_cast<int>(log.slacks.size());
    }
    EXPECT_GT(slacksSeen, 0) << "no seed imposed a slack";
}

INSTANTIATE_TEST_SUITE_P(ClockRates, WholeRoute, ::testing::Values(1, 6),
                         [](const auto& info) { return caseParamName("Clock", info.param); });

} // namespace
} // namespace vk::test
