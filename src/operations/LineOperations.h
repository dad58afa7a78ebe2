#pragma once

#include "core/Game.h"

namespace vk {

// Location, gradient, line speed, slack, station and signal steps in that
// order; a major breach in any step ends the pass (and the program).
void lineOperations(Game& game);

} // namespace vk
