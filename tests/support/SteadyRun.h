#pragma once

#include <algorithm>

#include "backends/headless/HeadlessPlatform.h"
#include "core/Game.h"
#include "game/MainProgram.h"
#include "game/StartValues.h"
#include "route/Allocation.h"
#include "route/RouteContent.h"
#include "route/Services.h"
#include "shell/Graphics.h"
#include "shell/Mouse.h"

namespace vk::test {

// A run of the simulation without the screen or the wait: the non-stop
// service 2 behind a Class 47, driven by a driver who keeps a little under the
// line speed, brakes for restrictions in good time, answers the AWS, and
// always finds the signals clear. Used to measure and to watch whole ticks
// of simulation logic.
inline void setUpSteadyRun(Game& game) {
    SimState& s = game.state;
    startGraphics(game, "VLRP");
    setStartValues(game);
    buildRoute(game);
    defineHotSpots(s);
    loadService(s, 2);
    allocateLoco(game, 1);
    applyFormation(s);
    // Already away from the platform, "Right away" given.
    s.simClock = s.timetable[1].time + s.timetable[1].dwell + 5;
    s.departureTime = 0;
    s.displayMode = 0;
    s.signalAspect = 0;
    s.brakeStep = 0;
    s.clockRate = 2;
}

// True when the run is close enough to its final stop that the station
// approach would begin: the caller starts again from its snapshot.
inline bool steadyRunNearEnd(const SimState& s) {
    return s.trainPosition > s.nextStopPos - 2.5;
}

// The driver's hand on the controls before a tick.
inline void steadyDriver(SimState& s) {
    s.signalAspect = 0;
    s.restrictiveSignalAhead = false;
    if (s.awsState == 1) s.awsState = 2;

    int target = s.lineSpeed;
    if (s.stopKind == 1 || s.stopKind == 2) target = std::min<int>(target, s.approachSpeed);
    if (s.nextLineSpeed < target && s.nextLineSpeedPos - s.trainPosition < 2.0)
        target = s.nextLineSpeed;
    target = std::min<int>(target, s.locoMaxSpeed) - 3;

    const Real over = s.trainSpeed - target;
    if (over > 5) {
        s.powerNotch = 0;
        s.brakeStep = 4;
    } else if (over > 0) {
        s.powerNotch = 0;
        s.brakeStep = 2;
    } else if (over > -5) {
        s.powerNotch = 2;
        s.brakeStep = 0;
    } else {
        s.powerNotch = 5;
        s.brakeStep = 0;
    }
}

// Where the run starts, to drive it again from there.
struct SteadyRunStart {
    explicit SteadyRunStart(const Game& game) : state(game.state), rng(game.rng) {}

    // Back to the start; the platform's tone log is emptied too, since it is
    // the test rig's record, not the run's.
    void restore(Game& game, HeadlessPlatform& platform) const {
        game.state = state;
        game.rng = rng;
        platform.clearToneLog();
    }

    SimState state;
    Random rng;
};

// Drives the run until it nears its end (or the tick limit); returns the ticks.
inline int driveSteadyRun(Game& game, int tickLimit = 20000) {
    int ticks = 0;
    while (!steadyRunNearEnd(game.state) && ticks < tickLimit) {
        steadyDriver(game.state);
        simulationStep(game);
        ++ticks;
    }
    return ticks;
}

} // namespace vk::test
