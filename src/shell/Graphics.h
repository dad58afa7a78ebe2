#pragma once

#include <string_view>

#include "core/Game.h"

namespace vk {

// Returns only on success; a failure writes its line and ends the program.
void startGraphics(Game& game, std::string_view programCode);
void shutdownGraphics(Game& game);

} // namespace vk
