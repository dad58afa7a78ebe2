#pragma once

#include "game/StartValues.h"
#include "route/RouteContent.h"
#include "shell/Graphics.h"
#include "shell/Mouse.h"
#include "support/TestGame.h"

namespace vk::test {

// The program's own start-up steps, up to the start-up dialog, without the
// dialog: graphics, start values, title, mouse and (optionally) the route.
inline void startProgram(TestGame& t, bool withRoute = false) {
    startGraphics(t.game, "VLRP");
    setStartValues(t.game);
    t.state().programTitle = "Velkrane: Kings Cross - Peterborough";
    detectMouse(t.game);
    if (withRoute) buildRoute(t.game);
}

} // namespace vk::test
