#pragma once

#include "core/Game.h"
#include "platform/headless/HeadlessPlatform.h"

namespace vk::test {

// A game on the headless platform for the route's builders, which draw
// random numbers and report start-up failures through the platform.
struct RouteGame {
    HeadlessPlatform platform;
    Game game{platform};
    SimState& state() { return game.state; }
};

} // namespace vk::test
