/*
 * Drives the same steady run twice from one saved start and counts allocations only during the
 * second drive, where the count must stay at zero.
 */
#include <gtest/gtest.h>

#include "support/AllocationCounter.h"
#include "support/SteadyRun.h"
#include "support/TestGame.h"

namespace vk {
namespace {

TEST(Allocation, TheSimulationAllocatesNothingPerTick) {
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

    // Equal tick counts show that the restore gave both drives the same start; the two lower
    // bounds keep a stalled run from passing.
    EXPECT_EQ(ticks, firstTicks);
    EXPECT_GT(ticks, 1000);
    EXPECT_GT(g.game.state.trainPosition, 70.0);
    EXPECT_EQ(test::allocationCount.load(), 0) << "over " << ticks << " ticks";
}

} // namespace
} // namespace vk
