#pragma once

#include "core/Game.h"

namespace vk {

// The clock advance followed by the departure steps (one procedure).
void clockAndDeparture(Game& game);
void departureSteps(Game& game);
void stationSteps(Game& game); // part of the line-operations pass
void drawExtraDelay(Game& game, int longestDelay);
void announceDelay(Game& game);

} // namespace vk
