#pragma once

// A service set up as the game sets it up before the cab, on a fixed seed, so
// that a planner test meets the same route, timetable and locomotive each time.

#include "route/Allocation.h"
#include "route/RouteContent.h"
#include "route/Services.h"
#include "support/TestGame.h"

namespace vk::test {

inline void setUpService(TestGame& t, int service, int power) {
    t.game.rng.seed(4242);
    buildRoute(t.game);
    loadService(t.game.state, service);
    allocateLoco(t.game, power);
    applyFormation(t.game.state);
    t.game.state.locoCondition = 1.0;
}

} // namespace vk::test
