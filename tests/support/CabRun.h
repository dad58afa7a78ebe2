#pragma once

#include "core/Game.h"
#include "display/CabScreen.h"
#include "dynamics/Motion.h"
#include "game/MainProgram.h"
#include "game/StartValues.h"
#include "operations/LineOperations.h"
#include "operations/StationStops.h"
#include "route/Allocation.h"
#include "route/RouteContent.h"
#include "route/Services.h"
#include "shell/Graphics.h"
#include "shell/Mouse.h"

namespace vk::test {

// The simulation and the cab display of one tick, without its wait.
inline void cabTick(Game& game) {
    tractionDispatch(game);
    moveTrain(game.state);
    clockAndDeparture(game);
    lineOperations(game);
    drivingChecks(game);
    updateCabDisplay(game);
}

// Service 1 with Class 47 47401, started as the main program starts a run,
// its cab drawn and its first tick run.
inline void startCabRun(Game& game) {
    SimState& s = game.state;
    startGraphics(game, "VLRP");
    s.programTitle = "Velkrane: Kings Cross - Peterborough";
    setStartValues(game);
    detectMouse(game);
    buildRoute(game);
    defineHotSpots(s);
    loadService(s, 1);
    s.departureTime = s.timetable[1].time;
    s.locoNumber = "47401";
    allocateLoco(game, 1);
    applyFormation(s);
    s.maxSpeedText = maxSpeedTextOf(s.locoMaxSpeed);
    drawCabScreen(game);
    cabTick(game);
}

} // namespace vk::test
