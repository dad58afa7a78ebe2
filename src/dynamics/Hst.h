#pragma once

#include "core/Game.h"

namespace vk {

void setHstDefaults(SimState& state);
void hstTraction(SimState& state, Real locoCondition, int speedMphInt);

} // namespace vk
