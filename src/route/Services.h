#pragma once

#include "core/SimState.h"

namespace vk {

// Builds the timetable of service n (1 to 4) and sets the service values.
void loadService(SimState& state, int n);

} // namespace vk
