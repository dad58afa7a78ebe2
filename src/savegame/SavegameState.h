#pragma once

#include "core/Types.h"

namespace vk {

// Saved-game bookkeeping.
struct SavegameState {
    // A field of the saved file's line 14 that this game does not use: kept as
    // read so that saving again writes it back unchanged.
    Int16 savedReserved = 0;
};

} // namespace vk
