#pragma once

#include "core/SimState.h"

namespace vk {

void advanceClock(SimState& state); // simClock and the shown time by effectiveClockRate
void recordArrival(SimState& state, Real bookedTime);
void recordDeparture(SimState& state);
void updateTimingText(SimState& state);

} // namespace vk
