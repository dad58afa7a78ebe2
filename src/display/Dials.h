/*
 * Declares the calls that draw and update the cab's dials, working on the given Game.
 */
#pragma once

#include <string_view>

#include "core/Game.h"

namespace vk {

void drawControllerDials(Game& game);
void drawDialFace(Game& game, int x, int y, std::string_view caption);
void updateNeedles(Game& game);
void drawNeedle(Game& game, int x, int y, int newStep, int oldStep);
void updateAwsDial(Game& game);

} // namespace vk
