#pragma once

#include "core/Game.h"

namespace vk {

// The locomotive and duty briefing; waits for a key or click.
void showBriefing(Game& game);

} // namespace vk
