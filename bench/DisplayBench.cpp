// What the cab display costs on the headless surface: a tick in which nothing
// changed against a full redraw of the screen.
#include <benchmark/benchmark.h>

#include "core/MainProgram.h"
#include "core/StartValues.h"
#include "display/CabScreen.h"
#include "dynamics/Motion.h"
#include "operations/LineOperations.h"
#include "operations/StationStops.h"
#include "platform/headless/HeadlessPlatform.h"
#include "route/Allocation.h"
#include "route/RouteContent.h"
#include "route/Services.h"
#include "shell/Graphics.h"
#include "shell/Mouse.h"

namespace {

// Service 1 with a Class 47, its cab drawn and its first tick run.
struct Cab {
    vk::HeadlessPlatform platform{vk::TimeOfDay{4, 0, 0, 0}};
    vk::Game game{platform};

    Cab() {
        vk::SimState& s = game.state;
        vk::startGraphics(game, "VLRP");
        s.programTitle = "Velkrane: Kings Cross - Peterborough";
        vk::setStartValues(game);
        vk::detectMouse(game);
        vk::buildRoute(game);
        vk::defineHotSpots(s);
        vk::loadService(s, 1);
        s.departureTime = s.timetable[1].time;
        s.locoNumber = "47401";
        vk::allocateLoco(game, 1);
        vk::applyFormation(s);
        s.maxSpeedText = vk::maxSpeedTextOf(s.locoMaxSpeed);
        vk::drawCabScreen(game);
        vk::tractionDispatch(game);
        vk::moveTrain(s);
        vk::clockAndDeparture(game);
        vk::lineOperations(game);
        vk::drivingChecks(game);
        vk::updateCabDisplay(game);
    }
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
