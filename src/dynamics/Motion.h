#pragma once

#include "core/SimState.h"

namespace vk {

// Chooses effectiveClockRate, integrates speed and position, sets speedMphInt.
void moveTrain(SimState& state);

} // namespace vk
