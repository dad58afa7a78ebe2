// The text mirror of the run (what the web page shows a screen reader beside
// the canvas, the on-demand answers among it), composed every tick of a whole
// autopilot run: its figures are the state's own, within the rounding a
// driver hears, it changes as the run goes on, and composing it allocates
// nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <set>
#include <string>

#include "announce/Mirror.h"
#include "route/RouteQueries.h"
#include "stories/Story.h"
#include "support/AllocationCounter.h"
#include "support/ScratchDir.h"

namespace vk::test {
namespace {

using announce::Mirror;

// Miles in a spoken distance ("2.3 miles", "1 mile", "450 yards"); -1 when none.
double spokenMiles(std::string_view line) {
    const std::size_t in = line.rfind(" in ");
    if (in == std::string_view::npos) return -1;
    const std::string rest(line.substr(in + 4));
    double value = 0;
    char unit[16] = {};
    if (std::sscanf(rest.c_str(), "%lf %15[a-z]", &value, unit) != 2) return -1;
    const std::string u = unit;
    if (u == "mile" || u == "miles") return value;
    if (u == "yards") return value / 1760;
    return -1;
}

class MirrorWatch : public RunObserver {
public:
    void afterDrivingChecks(const Game& game) override {
        const SimState& s = game.state;
        const long before = allocationCount.load();
        allocationCounting = true;
        const Mirror m = announce::composeMirror(s, Prompt::Cab, true, {});
        allocationCounting = false;
        allocations += allocationCount.load() - before;
        ++ticks;
        if (!(m == last)) ++changes;
        last = m;
        seen.insert(m.speed.str() + "|" + m.signal.str() + "|" + m.stop.str());
        check(s, m);
    }

    void check(const SimState& s, const Mirror& m) {
        const auto fail = [&](const std::string& what, std::string_view line) {
            if (failures.size() < 20)
                failures.push_back(what + " at mile " + std::to_string(s.trainPosition) + ": " +
                                   std::string(line));
        };
        // The speed as the dial rounds it, the limit in force for this train.
        int speed = -1, limit = -1;
        if (std::sscanf(m.speed.c_str(), "Speed %d, limit %d.", &speed, &limit) != 2 ||
            speed != static_cast<int>(std::lround(s.trainSpeed)))
            fail("the speed is not the train's", m.speed);
        int wanted = RouteQueries(s).limitAt(s.trainPosition);
        if (s.locoMaxSpeed > 0) wanted = std::min<int>(wanted, s.locoMaxSpeed);
        if (limit != wanted) fail("the limit is not the one in force", m.speed);
        // The signal and the stop ahead: within the rounding of what is said
        // (a tenth of a mile far off, fifty yards near).
        const double tolerance = 0.051;
        if (s.nextSignalPos > s.trainPosition && s.nextSignalPos < beyondRoutePos) {
            const double said = spokenMiles(m.signal.view());
            if (std::abs(said - (s.nextSignalPos - s.trainPosition)) > tolerance)
                fail("the signal's distance is wrong", m.signal);
        }
        if (s.departureTime != 0) {
            if (m.stop.view().substr(0, 12) != "Standing at ")
                fail("a train waiting to depart is not standing", m.stop);
        } else if (!s.stopReached && s.nextStopPos > s.trainPosition &&
                   s.nextStopPos < beyondRoutePos && !s.quitRequested) {
            const double said = spokenMiles(m.stop.view());
            if (std::abs(said - (s.nextStopPos - s.trainPosition)) > tolerance)
                fail("the stop's distance is wrong", m.stop);
            ++approachTicks;
        }
        if (m.time.view().substr(0, 12) != "The time is ") fail("no clock", m.time);
    }

    Mirror last;
    long allocations = 0;
    int ticks = 0, changes = 0, approachTicks = 0;
    std::set<std::string> seen;
    std::vector<std::string> failures;
};

TEST(AnnounceMirror, FollowsAWholeRunWithTheStateOwnFigures) {
    ScratchDir dir("announce-mirror");
    Story story({6, 0, 0, 0}, run::AutopilotPlan{1, 1, 6});
    story.autopilotFromStart();
    MirrorWatch watch;
    story.testGame().game.hub.add(&watch);
    const run::Outcome outcome = story.run();
    ASSERT_EQ(outcome.kind, run::Outcome::Kind::Completed) << story.summary();
    for (const std::string& f : watch.failures)
        ADD_FAILURE() << f;
    std::cout << "mirror: " << watch.ticks << " ticks, " << watch.changes << " changes, "
              << watch.seen.size() << " distinct; " << story.summary() << std::endl;
    EXPECT_EQ(watch.allocations, 0);
    EXPECT_GT(watch.approachTicks, 1000);
    // It moves with the run: most ticks on the move change some figure.
    EXPECT_GT(watch.changes, watch.ticks / 4) << watch.changes << " of " << watch.ticks;
    EXPECT_GT(watch.seen.size(), 500u);
}

TEST(AnnounceMirror, BeforeTheRunOnlyThePromptSpeaksWithWhatItAsked) {
    const SimState s;
    const Mirror m =
        announce::composeMirror(s, Prompt::Question, false, "  Do you want to continue ?  ");
    EXPECT_EQ(m.prompt.view(), "A question: Y for yes, N for no. Do you want to continue ?");
    EXPECT_TRUE(m.speed.empty() && m.signal.empty() && m.stop.empty() && m.time.empty() &&
                m.status.empty());
    // At the cab the prompt is the driving, never a stale question.
    EXPECT_EQ(announce::composeMirror(s, Prompt::Cab, true, "Old question").prompt.view(),
              "Driving: the cab's keys.");
}

} // namespace
} // namespace vk::test
