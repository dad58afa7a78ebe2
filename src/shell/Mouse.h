#pragma once

#include "core/Game.h"

namespace vk {

void detectMouse(Game& game);
void showMouse(Game& game);
void hideMouse(Game& game);
bool clickWaiting(Game& game);
void pollClick(Game& game);
void clearClick(SimState& state);
int hitTest(Game& game, int group); // id of the region hit, or 0; consumes the click
void addHotSpot(SimState& state, int x, int y, int width, int height, int group, int id);
void defineHotSpots(SimState& state);

} // namespace vk
