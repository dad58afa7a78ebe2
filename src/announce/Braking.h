#pragma once

#include "core/SimState.h"

namespace vk::announce {

// The brake step an announcement gives the driver time for: a normal service
// application, not the emergency brake.
inline constexpr int normalBrakeStep = 3;

// Miles a train of this state needs to come down from one speed to a lower
// one at a brake step, on a gradient (N of 1 in N, + rising, 0 level), from
// the game's full-brake rate. Resistance is left out, so the figure errs long.
Real brakingDistance(const SimState& state, Real fromMph, Real toMph, Int16 gradient,
                     int brakeStep = normalBrakeStep);

// The gradient that helps the brake least (the steepest fall, or the gentlest
// rise) anywhere between the train and a position ahead, from the gradient
// table and the gradient in force now.
Int16 leastHelpfulGradientAhead(const SimState& state, Real to);

// Miles the train runs before an announcement can be acted on: the rest of
// this tick and the next at the chosen clock rate, and a few seconds to hear
// the sentence and move the brake handle.
Real reactionDistance(const SimState& state, Real speedMph);

} // namespace vk::announce
