#pragma once

#include "core/Game.h"

namespace vk {

void updateLinesideView(Game& game);
void updateLineSpeedBoard(Game& game);
void updateSlackBoard(Game& game);

} // namespace vk
