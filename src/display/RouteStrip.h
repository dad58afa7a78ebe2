/*
 * Declares the conversion of a distance to strip pixels and the strip's update and draw entry
 * points.
 */
#pragma once

#include "core/Game.h"

namespace vk {

int toStripPixels(const SimState& state, Real distance);
void updateRouteStrip(Game& game);
void drawRouteStrip(Game& game);

} // namespace vk
