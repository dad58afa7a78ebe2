/*
 * Finds which rows and columns of a page of colour numbers differ from the frame before, and draws
 * such a page on the CPU, scaled to an output rectangle. setGeometry works out, for each output
 * row and column, which two page pixels are mixed and in what share. draw looks these tables up,
 * while outputRows and outputColumns search them the other way, from page pixels to the output
 * that reads them. So setGeometry must come before those three, and compare before touches.
 * Neither class calls the other: the caller carries changed ranges across.
 */
#include "backends/sdl/FrameScaler.h"

#include <algorithm>
#include <cstring>

namespace vk {

void PageChanges::compare(const std::uint8_t* page) {
    constexpr int W = Surface::Width;
    firstRow_ = 0;
    lastRow_ = -1;
    for (int y = 0; y < Surface::Height; ++y) {
        const std::uint8_t* now = page + static_cast<std::ptrdiff_t>(y) * W;
        std::uint8_t* was = copy_.data() + static_cast<std::ptrdiff_t>(y) * W;
        Span& s = rows_[static_cast<std::size_t>(y)];
        // An equal row keeps its old copy and gets an empty span, so stale spans from the last
        // call never survive.
        if (known_ && std::memcmp(now, was, W) == 0) {
            s = Span{};
            continue;
        }
        if (!known_) {
            s = Span{0, W - 1};
        } else {
            int first = 0, last = W - 1;
            // Neither search needs a bounds check: memcmp has just found at least one differing
            // byte in this row.
            while (now[first] == was[first])
                ++first;
            while (now[last] == was[last])
                --last;
            s = Span{first, last};
        }
        std::memcpy(was, now, W);
        // lastRow_ is below firstRow_ only until the first changed row is met, so firstRow_ is set
        // once.
        if (lastRow_ < firstRow_) firstRow_ = y;
        lastRow_ = y;
    }
    known_ = true;
}

// Tests each row's span, not single pixels: a row that differs at columns 3 and 90 also counts for
// a box over columns 40 to 50. With no change, lastRow_ is -1 and the loop does not run.
bool PageChanges::touches(int left, int top, int right, int bottom) const {
    top = std::max(top, firstRow_);
    bottom = std::min(bottom, lastRow_);
    for (int y = top; y <= bottom; ++y) {
        const Span& s = rows_[static_cast<std::size_t>(y)];
        if (!s.empty() && s.first <= right && s.last >= left) return true;
    }
    return false;
}

// Output pixel o samples the scaled-up page at texel (o + 0.5) * T / out - 0.5,
// T = pagePixels * factor, clamped at the edges; the two texels it falls
// between are page pixels texel / factor.
void FrameScaler::taps(int out, int pagePixels, int factor, std::vector<Tap>& into) {
    // With out at 0 or less the table is empty and the loop, which divides by den, is not entered.
    into.assign(static_cast<std::size_t>(std::max(out, 0)), Tap{});
    const std::int64_t texels = static_cast<std::int64_t>(pagePixels) * factor;
    const std::int64_t den = 2LL * out;
    for (int o = 0; o < out; ++o) {
        // The formula in whole numbers over den. For 2 page pixels, factor 2 and out 3: o = 1
        // gives num 9 and den 6, so texel 1 with weight 128, which mixes page pixels 0 and 1 half
        // and half.
        const std::int64_t num = (2LL * o + 1) * texels - out;
        std::int64_t i0 = 0, weight = 0;
        if (num > 0) {
            i0 = num / den;
            weight = ((num % den) * 256 + den / 2) / den;
            // Rounding can reach a full 256, which is the next texel alone.
            if (weight == 256) {
                ++i0;
                weight = 0;
            }
        }
        std::int64_t i1 = i0 + 1;
        if (i0 >= texels - 1) i0 = i1 = texels - 1;
        Tap& t = into[static_cast<std::size_t>(o)];
        t.a = static_cast<std::uint16_t>(i0 / factor);
        t.b = static_cast<std::uint16_t>(i1 / factor);
        // Both texels often lie in one page pixel's block; weight 0 then lets draw skip the
        // mixing.
        t.weightB = t.a == t.b ? 0 : static_cast<std::uint16_t>(weight);
    }
}

void FrameScaler::setGeometry(int width, int height, int sx, int sy) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    taps(width_, Surface::Width, std::max(sx, 1), cols_);
    taps(height_, Surface::Height, std::max(sy, 1), rows_);
}

namespace {

// Red and blue share one multiplication: the weights add up to 256, so blue stays below bit 16 and
// cannot carry into red. The masks drop the fractions left by the shift.
std::uint32_t blend(std::uint32_t c0, std::uint32_t c1, std::uint32_t w) {
    if (w == 0 || c0 == c1) return c0;
    const std::uint32_t rb = ((c0 & 0xFF00FFu) * (256 - w) + (c1 & 0xFF00FFu) * w) >> 8;
    const std::uint32_t g = ((c0 & 0x00FF00u) * (256 - w) + (c1 & 0x00FF00u) * w) >> 8;
    return (rb & 0xFF00FFu) | (g & 0x00FF00u);
}

} // namespace

void FrameScaler::draw(const std::uint8_t* page, const std::array<std::uint32_t, 16>& lut,
                       std::uint32_t* out, int pitchBytes, int top, int bottom, int left,
                       int right) const {
    top = std::max(top, 0);
    bottom = std::min(bottom, height_);
    left = std::max(left, 0);
    right = std::min(right, width_);
    const std::uint32_t* before = nullptr; // the row above, if it read only page row r.a
    for (int y = top; y < bottom; ++y) {
        const Tap& r = rows_[static_cast<std::size_t>(y)];
        const std::uint8_t* p0 = page + static_cast<std::ptrdiff_t>(r.a) * Surface::Width;
        const std::uint8_t* p1 = page + static_cast<std::ptrdiff_t>(r.b) * Surface::Width;
        auto* row = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(out) +
                                                     static_cast<std::ptrdiff_t>(y) * pitchBytes);
        // Most output rows fall inside one page row's block: a copy of the last.
        const bool plain = r.weightB == 0;
        // The row above can be copied only if it was itself unmixed and drawn in this call, for
        // the same columns.
        if (plain && before != nullptr && y > top &&
            rows_[static_cast<std::size_t>(y - 1)].a == r.a) {
            std::memcpy(row + left, before + left, static_cast<std::size_t>(right - left) * 4);
            before = row;
            continue;
        }
        before = plain ? row : nullptr;
        for (int x = left; x < right; ++x) {
            const Tap& c = cols_[static_cast<std::size_t>(x)];
            // The mask keeps every index inside the 16-entry palette.
            const std::uint8_t a = p0[c.a] & 15, b = p0[c.b] & 15;
            const std::uint8_t d = p1[c.a] & 15, e = p1[c.b] & 15;
            if (a == b && d == e && a == d) {
                row[x] = lut[a] & 0xFFFFFFu;
                continue;
            }
            const std::uint32_t upper = blend(lut[a] & 0xFFFFFFu, lut[b] & 0xFFFFFFu, c.weightB);
            const std::uint32_t lower = blend(lut[d] & 0xFFFFFFu, lut[e] & 0xFFFFFFu, c.weightB);
            row[x] = blend(upper, lower, r.weightB);
        }
    }
}

void FrameScaler::span(const std::vector<Tap>& taps, int from, int to, int& first, int& last) {
    // a and b never decrease along the output, so both ends are searches.
    auto lo =
        std::partition_point(taps.begin(), taps.end(), [from](const Tap& t) { return t.b < from; });
    // With taps (0,0), (0,1), (1,1), page pixel 1 gives outputs 1 to 2 and page pixel 0 gives 0 to
    // 1; output 1 reads both.
    auto hi =
        std::partition_point(taps.begin(), taps.end(), [to](const Tap& t) { return t.a <= to; });
    first = static_cast<int>(lo - taps.begin());
    last = static_cast<int>(hi - taps.begin()) - 1;
}

void FrameScaler::outputRows(int top, int bottom, int& first, int& last) const {
    span(rows_, top, bottom, first, last);
}

void FrameScaler::outputColumns(int left, int right, int& first, int& last) const {
    span(cols_, left, right, first, last);
}

} // namespace vk
