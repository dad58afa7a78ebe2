#pragma once

#include "core/Types.h"

namespace vk {

// Saved-game bookkeeping.
struct SavegameState {};

} // namespace vk
