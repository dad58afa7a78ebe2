#pragma once

#include "core/Game.h"

namespace vk {

void saveGame(Game& game);
void loadGame(Game& game, bool skipVersionCheck);

} // namespace vk
