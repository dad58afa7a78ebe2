#pragma once

#include <string_view>

#include "core/Game.h"

namespace vk {

// Motive-power class codes that are allocated (locoType, bookedLocoType).
inline constexpr Code8 class47Code = 16;
inline constexpr Code8 hstCode = 24;

// powerType 1 = Class 47, 2 = HST; any other value changes nothing.
// Keeps a typed locoNumber, allocates one otherwise, and draws the condition.
void allocateLoco(Game& game, int powerType);
void applyFormation(SimState& state);

void pickClass47Number(Game& game);
void makeHstNumber(Game& game);

// The class name of a motive-power code ("Class 47/0", "HST (2 x Class 43)");
// empty for a code without a name.
std::string_view locoClassName(int code);

} // namespace vk
