#pragma once

#include "core/Game.h"

namespace vk {

// Start values of a run: cab layout, screen cleared, generator seeded from the
// time of day, then every field's start value.
void setStartValues(Game& game);

} // namespace vk
