#pragma once

#include "core/Game.h"

namespace vk {

// Handles at most one key or click of the driver; sleeps 100 ms when none waits.
void pollCommand(Game& game);

} // namespace vk
