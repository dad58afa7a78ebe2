/*
 * Proves that a simulation tick takes no heap memory. The global operator new is replaced by one
 * that counts while a flag is set; the same run is driven twice from the same state, and only the
 * second pass is counted.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "SteadyRun.h"
#include "core/MainProgram.h"
#include "support/TestGame.h"

// The replacements pair malloc with free themselves.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

// Every allocation of this program is counted while `counting` is set.
namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
} // namespace

void* operator new(std::size_t size) {
    if (counting) ++allocations;
    // malloc may return null for size zero, but operator new must not, so at least one byte is
    // requested.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace vk {
namespace {

TEST(Allocation, TheSimulationAllocatesNothingPerTick) {
    test::TestGame g;
    g.platform.setIdleLimitSeconds(0);
    test::setUpSteadyRun(g.game);
    const SimState start = g.game.state;
    // The generator is saved with the state; without both, the second pass could take another
    // course.
    const Random startRng = g.game.rng;

    // A first pass lets the headless platform's own logs reach their size.
    auto drive = [&] {
        int ticks = 0;
        while (!test::steadyRunNearEnd(g.game.state) && ticks < 20000) {
            test::steadyDriver(g.game.state);
            simulationStep(g.game);
            ++ticks;
        }
        return ticks;
    };
    const int firstTicks = drive();
    g.platform.clearToneLog();
    g.game.state = start;
    g.game.rng = startRng;

    // Set only around the drive, so allocations by the test framework stay out of the count.
    counting = true;
    const int ticks = drive();
    counting = false;

    EXPECT_EQ(ticks, firstTicks);
    // Guards against a run that ends at once and so allocates nothing.
    EXPECT_GT(ticks, 1000);
    EXPECT_GT(g.game.state.trainPosition, 70.0);
    EXPECT_EQ(allocations.load(), 0) << "over " << ticks << " ticks";
}

} // namespace
} // namespace vk
