#pragma once

#include "core/SimState.h"
#include "dynamics/Traction.h"

namespace vk {

void setClass47Defaults(SimState& state);
// First stage: the motor force of the notch at the rounded speed, the field stage.
void class47Curve(SimState& state);
// Second stage: the starting limit, wheel slip on slipDraw (see Traction.h),
// the top-speed trip; sets statuses and returns what the tick costs in points.
TractionCost class47Limits(SimState& state, int slipDraw);
// Whether the second stage will draw for wheel slip, from the state before
// the first stage.
bool class47DrawsWheelSlip(const SimState& state);

// Full-power tractive effort of a good locomotive at whole speed v (v >= 0), klbf.
Real class47CurveValue(int v);
// Traction-motor field stage for a rounded speed.
Int16 class47FieldStage(int speedMphInt);
// Wheel-slip margin m: a slip comes when a draw of 0..29 exceeds it.
int class47SlipMargin(const SimState& state);
// Rolling and air resistance of the loco-hauled train at trainSpeed, klbf.
Real class47Resistance(const SimState& state);

} // namespace vk
