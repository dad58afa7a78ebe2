#pragma once

#include "core/Game.h"

namespace vk {

// Fills the five lineside tables with the Kings Cross - Peterborough line
// (drawing the slacks) and sets the cursors' start values.
void buildRoute(Game& game);

} // namespace vk
