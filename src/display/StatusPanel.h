/*
 * Declares the entry points that draw and refresh the driver's panel and the track information
 * rows.
 */
#pragma once

#include "core/Game.h"

namespace vk {

void drawPanelHeader(Game& game);
void updateStatusPanel(Game& game);
void updateLineSpeedAndGradient(Game& game);

} // namespace vk
