#pragma once

namespace vk {

// 256 glyphs of 8 rows, one byte a row, most significant bit leftmost.
extern const unsigned char kFont8x8[256 * 8];

} // namespace vk
