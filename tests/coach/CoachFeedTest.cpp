// The coach fed tick by tick with no thread (the web page's way): each
// work() keeps within its slice of the clock, and the coach sees every tick
// in order, so its plans and its totals are those of the coach seeing each
// tick whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "coach/CoachFeed.h"
#include "stories/Story.h"

namespace vk {
namespace {

// A clock that moves on a little at every reading, and a frame's time
// between ticks.
double fakeNow = 0;
double readingMs = 0.05;
double readClock() {
    return fakeNow += readingMs;
}

class Fed : public TickObserver {
public:
    Fed(double sliceMs) : feed(readClock, sliceMs, 16.0), sliceMs_(sliceMs) { feed.reset(); }
    void afterDrivingChecks(const Game& game) override {
        whole.observe(game.state);
        fakeNow += 20; // the page's frame and the game's wait
        feed.push(game.state);
        const double t0 = fakeNow;
        feed.work();
        longestWork = std::max(longestWork, fakeNow - t0);
        if (!feed.idle()) ++ticksBehind;
        if (feed.plansTimed() > timed) {
            timed = feed.plansTimed();
            longestPlanMs = std::max(longestPlanMs, feed.lastPlan().ms);
            longestSliceMs = std::max(longestSliceMs, feed.lastPlan().longestSliceMs);
            mostSlices = std::max(mostSlices, feed.lastPlan().slices);
            longestMiles = std::max(longestMiles, feed.lastPlan().miles);
        }
    }
    // The rest of the queue, as later frames would take it.
    void drain() {
        for (int i = 0; i < 1000 && !feed.idle(); ++i) {
            fakeNow += 20;
            feed.work();
        }
    }
    coach::Coach whole;
    coach::CoachFeed feed;
    double longestWork = 0, longestPlanMs = 0, longestSliceMs = 0, longestMiles = 0;
    int ticksBehind = 0, timed = 0, mostSlices = 0;

private:
    double sliceMs_;
};

bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(CoachFeed, EveryTickIsSeenInOrderAndNoWorkOverrunsItsSlice) {
    constexpr double sliceMs = 2.0;
    run::AutopilotPlan plan{2, 1, 6}; // non-stop: the longest plan
    test::Story story(TimeOfDay{12, 0, 0, 0}, plan);
    story.autopilotFromStart();
    Fed fed(sliceMs);
    story.testGame().game.hub.add(&fed);
    EXPECT_EQ(story.run().kind, run::Outcome::Kind::Completed);
    story.testGame().game.hub.remove(&fed);
    fed.drain();
    ASSERT_TRUE(fed.feed.idle());
    const coach::Coach& c = *fed.feed.coach();
    EXPECT_EQ(fed.feed.droppedTicks(), 0);
    EXPECT_FALSE(fed.feed.failed());
    EXPECT_EQ(c.plans(), fed.whole.plans());
    EXPECT_TRUE(sameBits(c.meter().run().tractionKwh, fed.whole.meter().run().tractionKwh));
    EXPECT_TRUE(sameBits(c.meter().run().brakeKwh, fed.whole.meter().run().brakeKwh));
    EXPECT_STREQ(c.advice().textView(), fed.whole.advice().textView());
    // The plans did go in slices, behind the game, each within its time.
    EXPECT_GT(fed.ticksBehind, 0);
    EXPECT_GT(fed.mostSlices, 3);
    EXPECT_GT(fed.longestMiles, 70);
    EXPECT_GT(fed.longestPlanMs, 3 * sliceMs);
    EXPECT_LE(fed.longestWork, sliceMs + 2 * readingMs);
    EXPECT_LE(fed.longestSliceMs, sliceMs + 2 * readingMs);
}

// Far behind (a slice too small for the plans), ticks are dropped rather
// than the game kept waiting, and the coach still comes back to advice.
TEST(CoachFeed, AQueueThatFillsDropsTicksAndTheCoachGoesOn) {
    run::AutopilotPlan plan{2, 1, 6};
    test::Story story(TimeOfDay{12, 0, 0, 0}, plan);
    story.autopilotFromStart();
    readingMs = 2.0; // a machine forty times as slow
    Fed fed(2.0);
    story.testGame().game.hub.add(&fed);
    EXPECT_EQ(story.run().kind, run::Outcome::Kind::Completed);
    story.testGame().game.hub.remove(&fed);
    EXPECT_GT(fed.feed.droppedTicks(), 0);
    EXPECT_GT(fed.timed, 0);
    EXPECT_LE(fed.longestWork, 0.9 * 16.0 + 2 * readingMs);
    readingMs = 0.05;
}

} // namespace
} // namespace vk
