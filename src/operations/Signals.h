#pragma once

#include "core/Game.h"

namespace vk {

void awsWarning(Game& game, Real magnetPos);
void awsClear(Game& game, Real magnetPos);
void signalSteps(Game& game); // part of the line-operations pass

} // namespace vk
