#pragma once

#include <string_view>

#include "core/Game.h"

namespace vk {

// Relieves the driver of duty: the breach screen, a key or click, then the
// program ends. Never returns.
[[noreturn]] void majorBreach(Game& game, std::string_view reason);

} // namespace vk
