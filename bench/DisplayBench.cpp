// What the cab display costs on the headless surface: a tick in which nothing
// changed against a full redraw of the screen.
#include <benchmark/benchmark.h>

#include "../tests/support/CabRun.h"
#include "display/CabScreen.h"
#include "platform/headless/HeadlessPlatform.h"

namespace {

// Service 1 with a Class 47, its cab drawn and its first tick run.
struct Cab {
    vk::HeadlessPlatform platform{vk::TimeOfDay{4, 0, 0, 0}};
    vk::Game game{platform};

    Cab() { vk::test::startCabRun(game); }
};

void quietTick(benchmark::State& bench) {
    Cab cab;
    for (auto _ : bench) {
        vk::updateCabDisplay(cab.game);
        benchmark::DoNotOptimize(cab.platform.surface().pixels(0));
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
