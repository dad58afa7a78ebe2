#pragma once

#include "core/Game.h"

namespace vk {

void setClass47Defaults(SimState& state);
void class47Curve(Game& game);  // first stage
void class47Limits(Game& game); // second stage; may draw wheel slip, sets statuses, takes points

// Full-power tractive effort of a good locomotive at whole speed v (v >= 0), klbf.
Real class47CurveValue(int v);
// Traction-motor field stage for a rounded speed.
Int16 class47FieldStage(int speedMphInt);
// Wheel-slip margin m: a slip comes when a draw of 0..29 exceeds it.
int class47SlipMargin(const SimState& state);
// Rolling and air resistance of the loco-hauled train at trainSpeed, klbf.
Real class47Resistance(const SimState& state);

} // namespace vk
