// The simulation logic of one tick (traction, motion, clock and departure,
// line operations, driving checks; no drawing, no wait), over the whole
// non-stop run from Kings Cross towards Peterborough. Also counts the
// allocations made inside the ticks, which must be none.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "../tests/core/SteadyRun.h"
#include "core/MainProgram.h"
#include "dynamics/Class47.h"
#include "dynamics/Hst.h"
#include "dynamics/Motion.h"
#include "platform/headless/HeadlessPlatform.h"

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
} // namespace

void* operator new(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1);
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

void BM_SimulationTick(benchmark::State& bench) {
    HeadlessPlatform platform;
    platform.setIdleLimitSeconds(0);
    Game game(platform);
    test::setUpSteadyRun(game);
    const SimState start = game.state;
    const Random startRng = game.rng;
    // One run first, so that the headless platform's tone log has its size:
    // the platform is the test rig, not the simulation.
    while (!test::steadyRunNearEnd(game.state)) {
        test::steadyDriver(game.state);
        simulationStep(game);
    }
    game.state = start;
    game.rng = startRng;
    platform.clearToneLog();

    long ticks = 0;
    long restarts = 0;
    allocations = 0;
    for (auto _ : bench) {
        if (test::steadyRunNearEnd(game.state)) {
            bench.PauseTiming();
            game.state = start;
            game.rng = startRng;
            platform.clearToneLog();
            ++restarts;
            bench.ResumeTiming();
        }
        counting = true;
        test::steadyDriver(game.state);
        simulationStep(game);
        counting = false;
        ++ticks;
    }
    bench.counters["allocs_per_tick"] =
        benchmark::Counter(static_cast<double>(allocations.load()) / static_cast<double>(ticks));
    bench.counters["runs"] = static_cast<double>(restarts + 1);
    benchmark::DoNotOptimize(game.state.trainPosition);
}
BENCHMARK(BM_SimulationTick);

// The dynamics alone: both traction models and the motion step.
void BM_Class47AndMotion(benchmark::State& bench) {
    HeadlessPlatform platform;
    Game game(platform);
    SimState& s = game.state;
    setClass47Defaults(s);
    s.locoType = 16;
    s.locoCondition = 1.0;
    s.trailingMass = 200;
    s.trainMass = 321;
    s.resistanceMass = 315;
    s.clockRate = 2;
    s.powerNotch = 5;
    for (auto _ : bench) {
        if (s.trainSpeed > 90) s.trainSpeed = 0;
        class47Curve(game);
        class47Limits(game);
        moveTrain(s);
        benchmark::DoNotOptimize(s.trainPosition);
    }
}
BENCHMARK(BM_Class47AndMotion);

void BM_HstAndMotion(benchmark::State& bench) {
    SimState s;
    setHstDefaults(s);
    s.locoType = 24;
    s.stockType = 2;
    s.trainMass = 425;
    s.clockRate = 2;
    s.powerNotch = 5;
    for (auto _ : bench) {
        if (s.trainSpeed > 120) s.trainSpeed = 0;
        hstTraction(s, 1.0, s.speedMphInt);
        moveTrain(s);
        benchmark::DoNotOptimize(s.trainPosition);
    }
}
BENCHMARK(BM_HstAndMotion);

} // namespace
} // namespace vk
