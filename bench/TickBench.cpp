// The simulation logic of one tick (traction, motion, clock and departure,
// line operations, driving checks; no drawing, no wait), over the whole
// non-stop run from Kings Cross towards Peterborough. Also counts the
// allocations made inside the ticks, which must be none.
#include <benchmark/benchmark.h>

#include "../tests/support/AllocationCounter.h"
#include "../tests/support/SteadyRun.h"
#include "../tests/support/Trains.h"
#include "backends/headless/HeadlessPlatform.h"
#include "dynamics/Class47.h"
#include "dynamics/Hst.h"
#include "dynamics/Motion.h"
#include "game/GameEffects.h"
#include "game/MainProgram.h"

namespace vk {
namespace {

void BM_SimulationTick(benchmark::State& bench) {
    HeadlessPlatform platform;
    platform.setIdleLimitSeconds(0);
    Game game(platform);
    GameEffects effects; // the game's own, as in a run
    game.effects = &effects;
    test::setUpSteadyRun(game);
    const test::SteadyRunStart start(game);
    // One run first, so that the headless platform's tone log has its size:
    // the platform is the test rig, not the simulation.
    test::driveSteadyRun(game);
    start.restore(game, platform);

    long ticks = 0;
    long restarts = 0;
    test::allocationCount = 0;
    for (auto _ : bench) {
        if (test::steadyRunNearEnd(game.state)) {
            bench.PauseTiming();
            start.restore(game, platform);
            ++restarts;
            bench.ResumeTiming();
        }
        test::allocationCounting = true;
        test::steadyDriver(game.state);
        simulationStep(game);
        test::allocationCounting = false;
        ++ticks;
    }
    bench.counters["allocs_per_tick"] = benchmark::Counter(
        static_cast<double>(test::allocationCount.load()) / static_cast<double>(ticks));
    bench.counters["runs"] = static_cast<double>(restarts + 1);
    benchmark::DoNotOptimize(game.state.trainPosition);
}
BENCHMARK(BM_SimulationTick);

// The dynamics alone: both traction models and the motion step.
void BM_Class47AndMotion(benchmark::State& bench) {
    HeadlessPlatform platform;
    Game game(platform);
    SimState& s = game.state;
    test::useClass47Train(s);
    s.clockRate = 2;
    s.powerNotch = 5;
    for (auto _ : bench) {
        if (s.trainSpeed > 90) s.trainSpeed = 0;
        const int draw = class47DrawsWheelSlip(s) ? game.random(30) : noWheelSlip;
        class47Curve(s);
        class47Limits(s, draw);
        moveTrain(s);
        benchmark::DoNotOptimize(s.trainPosition);
    }
}
BENCHMARK(BM_Class47AndMotion);

void BM_HstAndMotion(benchmark::State& bench) {
    SimState s;
    test::useHstTrain(s);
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
