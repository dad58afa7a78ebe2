#pragma once

#include <limits>

#include "core/SimState.h"

namespace vk {

// The draw a forward run passes: whatever the margin, no wheel slip.
inline constexpr int noWheelSlip = std::numeric_limits<int>::min();

// What a tick's traction costs in points, for the caller to take: none, or
// the points and the reason the score log gives.
struct TractionCost {
    int points = 0;
    const char* reason = "";
};

// Whether this tick's traction draws a wheel-slip number (0..29) from the
// state it will start from: a Class 47 below 15 mph under high generator
// current. The game draws exactly then, so its sequence of draws is kept.
bool tractionDrawsWheelSlip(const SimState& state);

// The traction stage of a tick on the state it is given and nothing else:
// sets tractionResult, the motor and field fields, tractiveForce,
// trainResistance, the status it reports and a tripped notch. slipDraw is the
// game's draw when tractionDrawsWheelSlip said so, or noWheelSlip. The points
// it would cost are returned, not taken.
TractionCost tractionStep(SimState& state, int slipDraw);

} // namespace vk
