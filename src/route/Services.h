#pragma once

#include "core/SimState.h"

namespace vk {

// Builds the timetable of service n (1 to 4) and sets the service values.
// Any other n changes nothing.
void loadService(SimState& state, int n);

// Appends a timing point at nextTimingIndex + 1 (the cursor is the fill mark
// while a service is built). A stop turns a plain station into a stopping
// station, a pass into a timed station. False, storing nothing, when the
// timetable is full.
bool addTimingPoint(SimState& state, Real position, int locationIndex, int hours, int minutes,
                    int seconds, Code8 kind, int dwell);

} // namespace vk
