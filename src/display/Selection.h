/*
 * Declares the dialogue that chooses service, power and locomotive number.
 */
#pragma once

#include "core/Game.h"

namespace vk {

void selectScheduleAndPower(Game& game);

} // namespace vk
