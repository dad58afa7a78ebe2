#include <array>
#include <cstdint>
#include <cstring>

#include "platform/Font8x8.h"
#include "platform/surface/SurfaceInternals.h"

namespace vk {

namespace {

using raster::I64;

// Mask bytes of every glyph row value, one byte a pixel (0xFF where the font
// pixel is set), at sizes 1 and 2; larger sizes spread theirs when drawn.
struct RowMasks {
    std::array<std::array<std::uint8_t, 8>, 256> one{};
    std::array<std::array<std::uint8_t, 16>, 256> two{};
};

constexpr RowMasks makeRowMasks() {
    RowMasks m;
    for (unsigned bits = 0; bits < 256; ++bits) {
        for (unsigned col = 0; col < 8; ++col) {
            const std::uint8_t v = (bits & (0x80u >> col)) ? 0xFF : 0;
            m.one[bits][col] = v;
            m.two[bits][2 * col] = v;
            m.two[bits][2 * col + 1] = v;
        }
    }
    return m;
}

constexpr RowMasks kRowMasks = makeRowMasks();

// The masks as words, for the whole-glyph paths; filled through memcpy so
// that a word's bytes lie in the page's order on any machine.
const std::array<std::uint64_t, 256> kRowWords = [] {
    std::array<std::uint64_t, 256> w{};
    for (std::size_t bits = 0; bits < 256; ++bits)
        std::memcpy(&w[bits], kRowMasks.one[bits].data(), 8);
    return w;
}();

const std::array<std::array<std::uint64_t, 2>, 256> kRowWords2 = [] {
    std::array<std::array<std::uint64_t, 2>, 256> w{};
    for (std::size_t bits = 0; bits < 256; ++bits)
        std::memcpy(w[bits].data(), kRowMasks.two[bits].data(), 16);
    return w;
}();

// A glyph with no pixels set (a space) draws nothing.
bool blank(const unsigned char* glyph) {
    std::uint64_t rows;
    std::memcpy(&rows, glyph, 8);
    return rows == 0;
}

} // namespace

SurfaceInternals::TextOrigin SurfaceInternals::textOrigin(I64 x, I64 y, std::size_t length) const {
    const I64 cell = 8 * static_cast<I64>(s_.textSize_);
    const I64 width = cell * static_cast<I64>(length);
    switch (s_.hJustify_) {
    case HJustify::Left:
        break;
    case HJustify::Centre:
        x -= width / 2;
        break;
    case HJustify::Right:
        x -= width;
        break;
    }
    switch (s_.vJustify_) {
    case VJustify::Top:
        break;
    case VJustify::Centre:
        y -= cell / 2;
        break;
    case VJustify::Bottom:
        y -= cell;
        break;
    }
    return {x, y};
}

// 8x8 glyphs, each font pixel a size x size block; only set pixels drawn.
// A glyph row is blitted through a mask of its pixels, eight at a time.
void SurfaceInternals::text(TextOrigin at, std::string_view t) {
    const I64 x = at.x, y = at.y;
    const int size = s_.textSize_;
    const I64 cell = 8 * static_cast<I64>(size);
    if (y + cell <= 0 || y > Surface::MaxY) return;
    // Only the characters that can touch the page.
    I64 first = x < -cell ? (-x - cell) / cell : 0;
    I64 last = static_cast<I64>(t.size()) - 1;
    if (x + last * cell > Surface::MaxX) last = (Surface::MaxX - x) / cell;
    if (last < 0 || first > last) return;
    ++s_.textsRasterised_;
    const std::uint8_t c = drawValue();
    std::uint64_t colour8;
    std::memset(&colour8, c, sizeof colour8);
    // Each font pixel's mask bytes spread size times along the row.
    std::array<std::uint8_t, 8 * 10> wide{};
    if (size == 1 && y >= 0 && y + 7 <= Surface::MaxY && x + first * 8 >= 0 &&
        x + last * 8 + 7 <= Surface::MaxX) {
        // The common case: whole glyphs on the page, a row a word.
        std::uint8_t* dst = page_ + y * Surface::Width + x + first * 8;
        for (I64 i = first; i <= last; ++i, dst += 8) {
            const unsigned char* glyph =
                kFont8x8 + static_cast<unsigned char>(t[static_cast<std::size_t>(i)]) * 8;
            if (blank(glyph)) continue;
            auto blitRow = [&](int row) {
                const std::uint64_t m = kRowWords[glyph[row]];
                std::uint8_t* at = dst + row * Surface::Width;
                std::uint64_t d;
                std::memcpy(&d, at, 8);
                d ^= (d ^ colour8) & m;
                std::memcpy(at, &d, 8);
            };
            blitRow(0), blitRow(1), blitRow(2), blitRow(3);
            blitRow(4), blitRow(5), blitRow(6), blitRow(7);
        }
        reportText(x, y, first, last, cell);
        return;
    }
    if (size == 2 && y >= 0 && y + 15 <= Surface::MaxY && x + first * 16 >= 0 &&
        x + last * 16 + 15 <= Surface::MaxX) {
        // Size 2: each glyph row is two page rows of two words.
        std::uint8_t* dst = page_ + y * Surface::Width + x + first * 16;
        for (I64 i = first; i <= last; ++i, dst += 16) {
            const unsigned char* glyph =
                kFont8x8 + static_cast<unsigned char>(t[static_cast<std::size_t>(i)]) * 8;
            if (blank(glyph)) continue;
            for (int row = 0; row < 8; ++row) {
                const std::uint64_t m0 = kRowWords2[glyph[row]][0];
                const std::uint64_t m1 = kRowWords2[glyph[row]][1];
                std::uint8_t* at = dst + 2 * row * Surface::Width;
                for (int k = 0; k < 2; ++k, at += Surface::Width) {
                    std::uint64_t d0, d1;
                    std::memcpy(&d0, at, 8);
                    std::memcpy(&d1, at + 8, 8);
                    d0 ^= (d0 ^ colour8) & m0;
                    d1 ^= (d1 ^ colour8) & m1;
                    std::memcpy(at, &d0, 8);
                    std::memcpy(at + 8, &d1, 8);
                }
            }
        }
        reportText(x, y, first, last, cell);
        return;
    }
    for (I64 i = first; i <= last; ++i) {
        const unsigned char ch = static_cast<unsigned char>(t[static_cast<std::size_t>(i)]);
        const unsigned char* glyph = kFont8x8 + ch * 8;
        const I64 gx = x + i * cell;
        const I64 c0 = std::max<I64>(0, -gx);
        const I64 c1 = std::min<I64>(cell, Surface::Width - gx); // columns [c0, c1)
        if (c0 >= c1) continue;
        for (int row = 0; row < 8; ++row) {
            const unsigned bits = glyph[row];
            if (bits == 0) continue;
            const std::uint8_t* mask;
            if (size == 1) {
                mask = kRowMasks.one[bits].data();
            } else if (size == 2) {
                mask = kRowMasks.two[bits].data();
            } else {
                for (int col = 0; col < 8; ++col)
                    std::memset(wide.data() + col * size, (bits & (0x80u >> col)) ? 0xFF : 0,
                                static_cast<std::size_t>(size));
                mask = wide.data();
            }
            for (int k = 0; k < size; ++k) {
                const I64 py = y + row * size + k;
                if (py < 0 || py > Surface::MaxY) continue;
                std::uint8_t* dst = page_ + py * Surface::Width + gx;
                I64 col = c0;
                for (; col + 8 <= c1; col += 8) {
                    std::uint64_t d, m;
                    std::memcpy(&d, dst + col, 8);
                    std::memcpy(&m, mask + col, 8);
                    d ^= (d ^ colour8) & m;
                    std::memcpy(dst + col, &d, 8);
                }
                for (; col < c1; ++col) {
                    if (mask[col]) dst[col] = c;
                }
            }
        }
    }
    reportText(x, y, first, last, cell);
}

// The cells of characters first..last, reported once.
void SurfaceInternals::reportText(I64 x, I64 y, I64 first, I64 last, I64 cell) {
    const I64 left = std::max<I64>(0, x + first * cell);
    const I64 right = std::min<I64>(Surface::MaxX, x + (last + 1) * cell - 1);
    const I64 top = std::max<I64>(0, y), bottom = std::min<I64>(Surface::MaxY, y + cell - 1);
    if (left <= right && top <= bottom)
        touchBox(static_cast<int>(top), static_cast<int>(bottom), static_cast<int>(left),
                 static_cast<int>(right));
}

} // namespace vk
