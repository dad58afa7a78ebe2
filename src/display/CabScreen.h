#pragma once

#include "core/FixedText.h"
#include "core/Game.h"

namespace vk {

void drawCabScreen(Game& game);
void updateCabDisplay(Game& game);
void redrawCabScreen(Game& game);
void invalidateCabDisplay(SimState& state);
void showClock(Game& game);
FixedText<8> formatTimeOfDay(Real secondsOfDay); // "HH:MM:SS"

} // namespace vk
