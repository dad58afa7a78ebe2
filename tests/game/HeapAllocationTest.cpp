#include <gtest/gtest.h>

#include "support/AllocationCounter.h"
#include "support/SteadyRun.h"
#include "support/TestGame.h"

#include "stories/Story.h"

namespace vk {
namespace {

TEST(HeapAllocation, TheSimulationAllocatesNothingPerTick) {
    test::TestGame g;
    g.platform.setIdleLimitSeconds(0);
    test::setUpSteadyRun(g.game);
    const test::SteadyRunStart start(g.game);

    // A first pass lets the headless platform's own logs reach their size.
    const int firstTicks = test::driveSteadyRun(g.game);
    start.restore(g.game, g.platform);

    test::allocationCounting = true;
    const int ticks = test::driveSteadyRun(g.game);
    test::allocationCounting = false;

    EXPECT_EQ(ticks, firstTicks);
    EXPECT_GT(ticks, 1000);
    EXPECT_GT(g.game.state.trainPosition, 70.0);
    EXPECT_EQ(test::allocationCount.load(), 0) << "over " << ticks << " ticks";
}

// Whole runs as the runner plays them (its script player and autopilot on the
// headless platform, timed keys and all): from the second tick to the end of
// the run nothing allocates, the platform's queues and logs included.
TEST(HeapAllocation, WholeRunsThroughTheRunnerAllocateNothingInTheirTicks) {
    for (const auto& [service, power] : {std::pair{1, 1}, std::pair{2, 2}, std::pair{4, 1}}) {
        test::Story story(TimeOfDay{12, 0, 0, 0}, run::AutopilotPlan{service, power});
        story.autopilotFromStart();
        long polls = 0;
        story.hook = [&](test::Story& st) {
            const bool inTicks =
                st.ticks().size() >= 2 && !st.state().quitRequested && !st.state().stopReached;
            if (inTicks) ++polls;
            test::allocationCounting = inTicks;
            return false;
        };
        test::allocationCount = 0;
        const run::Outcome outcome = story.run();
        test::allocationCounting = false;
        EXPECT_EQ(outcome.kind, run::Outcome::Kind::Completed) << story.summary();
        EXPECT_GT(story.ticks().size(), 700u);
        EXPECT_GT(polls, 5000);
        EXPECT_EQ(test::allocationCount.load(), 0) << "service " << service << " power " << power
                                                   << ", over " << story.ticks().size() << " ticks";
    }
}

} // namespace
} // namespace vk
