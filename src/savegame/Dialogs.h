#pragma once

#include <string_view>

#include "core/Game.h"

namespace vk {

void startupDialog(Game& game);
void quitDialog(Game& game);
// 1 = yes, 2 = no (and the hidden answer where the question allows one).
int askYesNo(Game& game, std::string_view question, int group);

} // namespace vk
