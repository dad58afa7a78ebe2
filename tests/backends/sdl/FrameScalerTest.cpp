/*
 * Checks the scaling of the page to window pixels against a slow floating-point model, and the
 * change tracking that lets a small part be redrawn. PageChanges compares a page with the one it
 * saw last and gives a span of columns for each changed row; FrameScaler turns rows and spans into
 * output ranges and draws them. setGeometry() comes before any drawing, and a first compare() sets
 * the page that later ones are measured against. Random pages come from fixed seeds, so a failure
 * can be repeated.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "backends/sdl/FrameScaler.h"

namespace vk {
namespace {

constexpr int W = Surface::Width;
constexpr int H = Surface::Height;

std::array<std::uint32_t, 16> palette() {
    // Opaque colours that differ in all three channels. The largest, 15 * 0x0F1D3B = 0xE2B675,
    // stays within 24 bits and leaves the alpha byte alone.
    std::array<std::uint32_t, 16> lut{};
    for (int i = 0; i < 16; ++i)
        lut[static_cast<std::size_t>(i)] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x0F1D3B);
    return lut;
}

// The picture as a GPU makes it: the page scaled up by whole factors, then
// sampled at each output pixel's centre with bilinear filtering.
std::uint32_t reference(const std::vector<std::uint8_t>& page,
                        const std::array<std::uint32_t, 16>& lut, int w, int h, int sx, int sy,
                        int ox, int oy) {
    const int tw = W * sx, th = H * sy;
    auto texel = [&](int x, int y) {
        // Neighbours past the edge repeat the edge texel: at the last output column x0 + 1 can
        // equal tw, one past the end.
        x = std::clamp(x, 0, tw - 1);
        y = std::clamp(y, 0, th - 1);
        return lut[page[static_cast<std::size_t>(y / sy) * W + x / sx]];
    };
    // Pixel centres lie at half positions, hence the 0.5 added and taken off. At 1000 wide with sx
    // 2, column 0 gives 0.5 * 1280 / 1000 - 0.5 = 0.14, so 14% of the second texel. Where the
    // picture is enlarged, as 1400 rows to 1440, the first row would come out just below 0 and is
    // held there.
    const double u = std::max((ox + 0.5) * tw / w - 0.5, 0.0);
    const double v = std::max((oy + 0.5) * th / h - 0.5, 0.0);
    const int x0 = static_cast<int>(u), y0 = static_cast<int>(v);
    const double fx = u - x0, fy = v - y0;
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        auto ch = [&](int x, int y) { return static_cast<double>((texel(x, y) >> shift) & 255); };
        const double top = ch(x0, y0) * (1 - fx) + ch(x0 + 1, y0) * fx;
        const double bottom = ch(x0, y0 + 1) * (1 - fx) + ch(x0 + 1, y0 + 1) * fx;
        out |= static_cast<std::uint32_t>(std::lround(top * (1 - fy) + bottom * fy)) << shift;
    }
    return out;
}

std::vector<std::uint8_t> randomBoxes(std::mt19937& rng, int boxes) {
    std::vector<std::uint8_t> page(static_cast<std::size_t>(W) * H, 0);
    std::uniform_int_distribution<int> x(0, W - 1), y(0, H - 1), colour(0, 15), size(1, 60);
    for (int i = 0; i < boxes; ++i) {
        const int left = x(rng), top = y(rng), c = colour(rng);
        const int right = std::min(W - 1, left + size(rng)),
                  bottom = std::min(H - 1, top + size(rng));
        for (int yy = top; yy <= bottom; ++yy)
            for (int xx = left; xx <= right; ++xx)
                page[static_cast<std::size_t>(yy) * W + xx] = static_cast<std::uint8_t>(c);
    }
    return page;
}

struct Geometry {
    int w, h, sx, sy;
};
// Window sizes the platform meets: exact, shrunk a little, odd, large.
const Geometry Geometries[] = {
    {640, 480, 1, 2}, {1280, 960, 2, 3}, {1000, 750, 2, 3}, {853, 640, 2, 2}, {1920, 1440, 3, 4},
};

TEST(FrameScaler, MatchesTheWholeFactorScaleAndLinearFitOfAGpu) {
    std::mt19937 rng(7);
    const std::vector<std::uint8_t> page = randomBoxes(rng, 300);
    const auto lut = palette();
    for (const Geometry& g : Geometries) {
        SCOPED_TRACE(::testing::Message() << g.w << "x" << g.h);
        FrameScaler scaler;
        scaler.setGeometry(g.w, g.h, g.sx, g.sy);
        std::vector<std::uint32_t> out(static_cast<std::size_t>(g.w) * g.h, 0);
        scaler.draw(page.data(), lut, out.data(), g.w * 4, 0, g.h, 0, g.w);
        int worst = 0;
        for (int y = 0; y < g.h; y += 3) {
            for (int x = 0; x < g.w; ++x) {
                const std::uint32_t want = reference(page, lut, g.w, g.h, g.sx, g.sy, x, y);
                const std::uint32_t got = out[static_cast<std::size_t>(y) * g.w + x];
                for (int shift = 0; shift <= 16; shift += 8) {
                    // Made signed before the subtraction, since an unsigned difference below zero
                    // would wrap to a huge number.
                    const int d = std::abs(static_cast<int>((got >> shift) & 255) -
                                           static_cast<int>((want >> shift) & 255));
                    worst = std::max(worst, d);
                }
            }
        }
        EXPECT_LE(worst, 2); // rounding of 8-bit weights only
    }
}

// Drawing only what the changes say must give the picture a fresh drawing
// gives, whatever changed: the output rows and columns found for a change
// are all those that read it.
TEST(FrameScaler, RedrawingTheChangedRowsEqualsAFreshPicture) {
    std::mt19937 rng(11);
    const auto lut = palette();
    for (const Geometry& g : Geometries) {
        SCOPED_TRACE(::testing::Message() << g.w << "x" << g.h);
        FrameScaler scaler;
        scaler.setGeometry(g.w, g.h, g.sx, g.sy);
        std::vector<std::uint8_t> page = randomBoxes(rng, 100);
        PageChanges changes;
        changes.compare(page.data());
        std::vector<std::uint32_t> kept(static_cast<std::size_t>(g.w) * g.h, 0);
        scaler.draw(page.data(), lut, kept.data(), g.w * 4, 0, g.h, 0, g.w);
        std::uniform_int_distribution<int> x(0, W - 1), y(0, H - 1), colour(0, 15), len(0, 12);
        for (int step = 0; step < 40; ++step) {
            // A few small writes: pixels, short runs, one at each edge.
            for (int k = 0; k < 3; ++k) {
                const int px = step % 10 == 0 ? 0 : x(rng), py = step % 10 == 1 ? H - 1 : y(rng);
                // The length is drawn anew on each pass, so long runs are rare. The first pixel is
                // always written, as len is never below 0, and a run stops at the right edge.
                for (int i = 0; i <= len(rng) && px + i < W; ++i)
                    page[static_cast<std::size_t>(py) * W + px + i] =
                        static_cast<std::uint8_t>(colour(rng));
            }
            changes.compare(page.data());
            for (int r = changes.firstRow(); r <= changes.lastRow(); ++r) {
                if (changes.row(r).empty()) continue;
                // Both ranges start out empty: an end of -1 becomes 0 in the call to draw(), which
                // takes ends as one past the last.
                int y0 = 0, y1 = -1, x0 = 0, x1 = -1;
                scaler.outputRows(r, r, y0, y1);
                scaler.outputColumns(changes.row(r).first, changes.row(r).last, x0, x1);
                scaler.draw(page.data(), lut, kept.data(), g.w * 4, y0, y1 + 1, x0, x1 + 1);
            }
        }
        std::vector<std::uint32_t> fresh(kept.size(), 0);
        scaler.draw(page.data(), lut, fresh.data(), g.w * 4, 0, g.h, 0, g.w);
        // Equal to the bit, with no tolerance, because both pictures come from the same scaler.
        EXPECT_EQ(kept, fresh);
    }
}

TEST(PageChanges, ReportsEachChangedRowsColumnsOnceAndNothingForTheSamePage) {
    std::vector<std::uint8_t> page(static_cast<std::size_t>(W) * H, 3);
    PageChanges changes;
    changes.compare(page.data());
    ASSERT_TRUE(changes.any()); // the first look: all of it
    EXPECT_EQ(changes.firstRow(), 0);
    EXPECT_EQ(changes.lastRow(), H - 1);
    EXPECT_EQ(changes.row(100).first, 0);
    EXPECT_EQ(changes.row(100).last, W - 1);

    changes.compare(page.data());
    EXPECT_FALSE(changes.any());

    // Two changes in one row become a single span, 5 to 300, with the unchanged pixels between
    // them included.
    page[static_cast<std::size_t>(20) * W + 5] = 9;
    page[static_cast<std::size_t>(20) * W + 300] = 9;
    page[static_cast<std::size_t>(341) * W + 639] = 1;
    changes.compare(page.data());
    EXPECT_EQ(changes.firstRow(), 20);
    EXPECT_EQ(changes.lastRow(), 341);
    EXPECT_EQ(changes.row(20).first, 5);
    EXPECT_EQ(changes.row(20).last, 300);
    EXPECT_TRUE(changes.row(21).empty());
    EXPECT_EQ(changes.row(341).first, 639);
    EXPECT_TRUE(changes.touches(0, 0, 5, 20));
    EXPECT_FALSE(changes.touches(301, 0, 639, 340)); // right of row 20's, above row 341
    EXPECT_TRUE(changes.touches(600, 300, 639, 349));

    // After forget() the next compare() is a first look again, so the whole page counts as changed
    // though no pixel differs.
    changes.forget();
    changes.compare(page.data());
    EXPECT_EQ(changes.lastRow() - changes.firstRow(), H - 1);
}

} // namespace
} // namespace vk
