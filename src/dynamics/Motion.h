#pragma once

#include "core/SimState.h"

namespace vk {

// Chooses effectiveClockRate, integrates speed and position, sets speedMphInt.
void moveTrain(SimState& state);
// The same over a tick of the given simulated seconds (a forward run's own
// choice of tick length); sets effectiveClockRate to it.
void moveTrain(SimState& state, Int16 tickSeconds);

// Deceleration of a full brake (step 5) at speed v, mph per second.
Real fullBrakeRate(const SimState& state, Real v);

// speed + 0.5 truncated toward zero (24.9 -> 25, -1.6 -> -1).
Int16 roundedSpeed(Real speed);

// Simulated seconds of this tick for a train at speed v.
Int16 chooseEffectiveClockRate(const SimState& state, Real v);

} // namespace vk
