#pragma once

#include "core/Game.h"

namespace vk {

// The options screen on page 1; returns the grave accent for readKey.
int showOptions(Game& game);

} // namespace vk
