#pragma once

#include "core/Game.h"

namespace vk {

// powerType 1 = Class 47, 2 = HST.
void allocateLoco(Game& game, int powerType);
void applyFormation(SimState& state);

} // namespace vk
