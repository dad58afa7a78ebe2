#pragma once

#include "core/Game.h"

namespace vk {

// Returns when the driver has pressed C.
void inspectorReport(Game& game);

} // namespace vk
