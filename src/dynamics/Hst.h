#pragma once

#include "core/Game.h"

namespace vk {

void setHstDefaults(SimState& state);

// The HST power cars on their arguments alone: may drop the notch (overspeed
// trip), gives the tractive force and the formation's resistance in klbf, and
// the result 0 nothing, 2 output current limited, 3 overspeed trip.
void hstTraction(Real condition, Int16 speed, Int16& notch, Real& tractiveForce, Real& resistance,
                 Int16& result);

// The same on the run state: powerNotch, tractiveForce, trainResistance, tractionResult.
void hstTraction(SimState& state, Real locoCondition, int speedMphInt);

} // namespace vk
