#pragma once

#include "core/Types.h"

namespace vk {

// The simulated clock as shown on the cab clock, kept in step with simClock.
// (lateness, departureLateness, timingText and allowance live with the line
// operations.)
struct TimekeepingState {
    Int16 clockHours = 0; // wraps from 23 to 0; simClock does not wrap
    Int16 clockMinutes = 0;
    Int16 clockSeconds = 0;
};

} // namespace vk
