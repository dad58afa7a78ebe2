#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "backends/sdl/SdlPlatform.h"
#include "core/Game.h"

namespace vk::app {

// What a test may do to the window and the game before the program starts
// (feed it input through the platform's poll hook).
struct AppHooks {
    std::function<void(SdlPlatform&, Game&)> beforeStart;
    // After each run, its game gone (before the band's offer, if any).
    std::function<void(SdlPlatform&)> afterRun;
};

// The whole desktop program: arguments (without the program name) to exit
// status. Help and version go to `out`, complaints and warnings to `err`.
int runApp(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const AppHooks& hooks = {});

} // namespace vk::app
