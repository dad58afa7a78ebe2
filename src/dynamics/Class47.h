#pragma once

#include "core/Game.h"

namespace vk {

void setClass47Defaults(SimState& state);
void class47Curve(Game& game);  // first stage; may draw wheel slip
void class47Limits(Game& game); // second stage; sets statuses, takes points

} // namespace vk
