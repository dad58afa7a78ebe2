#pragma once

#include <string_view>

#include "core/Game.h"

namespace vk {

// The options screen on page 1; returns the grave accent for readKey.
int showOptions(Game& game);

// Sets fileSuffix from what the player typed and rebuilds saveFileName:
// anything but a letter or digit becomes X (so the name never leaves the
// current directory), short suffixes are padded with X, all upper case.
void setFileSuffix(SimState& state, std::string_view typed);

} // namespace vk
