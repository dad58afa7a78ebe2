#pragma once

#include <cstdint>

#include "core/Game.h"

namespace vk {

// Start values of a run: cab layout, screen cleared, generator seeded from the
// time of day, then every field's start value.
void setStartValues(Game& game);

// The generator's seed for a time of day: the hundredths of a second since
// midnight, so a given start time always gives the same run.
std::uint64_t seedFromTimeOfDay(const TimeOfDay& t);

} // namespace vk
