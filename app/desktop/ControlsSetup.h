#pragma once

#include <filesystem>
#include <iosfwd>

#include "backends/sdl/SdlPlatform.h"

namespace vk::app {

// Gives the window its controls: the player's controls.ini from the config
// folder (written with the defaults on first start), and the controller
// database gamecontrollerdb.txt beside it if there is one. Lines that cannot
// be used are reported once on `err`; nothing here stops the game.
void setUpControls(SdlPlatform& platform, const std::filesystem::path& configDir,
                   std::ostream& err);

} // namespace vk::app
