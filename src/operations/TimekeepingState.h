#pragma once

#include "core/Types.h"

namespace vk {

// The simulated clock as shown, and lateness bookkeeping.
struct TimekeepingState {};

} // namespace vk
