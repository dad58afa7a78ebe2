// What the cab display costs on the headless surface: a tick in which nothing
// changed against a full redraw of the screen. A quiet tick must draw nothing
// and allocate nothing; if it does, this program says so and fails.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "../tests/support/AllocationCounter.h"
#include "../tests/support/CabRun.h"
#include "backends/headless/HeadlessPlatform.h"
#include "display/CabScreen.h"

namespace {

bool quietTickFailed = false;

// Service 1 with a Class 47, its cab drawn and its first tick run.
struct Cab {
    vk::HeadlessPlatform platform{vk::TimeOfDay{4, 0, 0, 0}};
    vk::Game game{platform};

    Cab() { vk::test::startCabRun(game); }
};

void quietTick(benchmark::State& bench) {
    Cab cab;
    const vk::Surface& g = cab.platform.surface();
    vk::updateCabDisplay(cab.game); // whatever the first tick left to settle
    const auto draws = g.drawCount();
    const auto texts = g.textsRasterised();
    vk::test::allocationCount = 0;
    vk::test::allocationCounting = true;
    for (auto _ : bench) {
        vk::updateCabDisplay(cab.game);
        benchmark::DoNotOptimize(g.pixels(0));
    }
    vk::test::allocationCounting = false;
    const auto drawn = g.drawCount() - draws;
    const auto textsDrawn = g.textsRasterised() - texts;
    const long allocations = vk::test::allocationCount.load();
    bench.counters["primitives"] = static_cast<double>(drawn);
    bench.counters["allocations"] = static_cast<double>(allocations);
    if (drawn != 0 || textsDrawn != 0 || allocations != 0) {
        quietTickFailed = true;
        std::fprintf(stderr,
                     "QUIET TICK REGRESSION: over %lld quiet ticks %llu primitives were drawn "
                     "(%llu of them texts) and %ld allocations made; a quiet tick must draw "
                     "and allocate nothing\n",
                     static_cast<long long>(bench.iterations()),
                     static_cast<unsigned long long>(drawn),
                     static_cast<unsigned long long>(textsDrawn), allocations);
        bench.SkipWithError("a quiet tick drew or allocated");
    }
}
BENCHMARK(quietTick);

void fullRedraw(benchmark::State& bench) {
    Cab cab;
    for (auto _ : bench) {
        vk::invalidateCabDisplay(cab.game.state);
        vk::redrawCabScreen(cab.game);
        benchmark::DoNotOptimize(cab.platform.surface().pixels(0));
    }
}
BENCHMARK(fullRedraw);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return quietTickFailed ? 1 : 0;
}
