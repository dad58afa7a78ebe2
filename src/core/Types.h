#pragma once

#include <cstdint>

namespace vk {

// Field widths of the run state: reals are doubles, counts and codes keep the
// widths the game's saved files and rules rely on.
using Real = double;
using Int16 = std::int16_t;
using Code8 = std::uint8_t;

} // namespace vk
