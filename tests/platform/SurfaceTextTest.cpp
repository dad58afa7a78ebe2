// The text blit against the plainest possible drawing of the same font: one
// pixel at a time, each font pixel a size x size block, clipped to the page.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/Font8x8.h"
#include "platform/Surface.h"

namespace vk {
namespace {

using Page = std::vector<std::uint8_t>;

// Moves the anchor to the top-left corner of the text by its justification, then paints each set
// font bit as a block. The sums are done in long long, so an anchor far outside the page gives
// plain negative or large coordinates, which the clip below drops.
void referenceText(Page& page, long long x, long long y, const std::string& text, int colour,
                   int size, HJustify h, VJustify v) {
    const long long cell = 8LL * size;
    // At size 2 a cell is 16 pixels, so three characters are 48 wide; centred on x = 100 they
    // start at 76, right justified at 52.
    const long long width = cell * static_cast<long long>(text.size());
    if (h == HJustify::Centre) x -= width / 2;
    if (h == HJustify::Right) x -= width;
    if (v == VJustify::Centre) y -= cell / 2;
    if (v == VJustify::Bottom) y -= cell;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Each glyph takes 8 bytes, one a row, so code 65 starts at byte 520. The cast matters
        // where char is signed: a code from 128 up would otherwise index before the table.
        const unsigned char* glyph = kFont8x8 + static_cast<unsigned char>(text[i]) * 8;
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col) {
                // The top bit is the leftmost column: column 0 tests 0x80, column 7 tests 0x01.
                if (!(glyph[row] & (0x80u >> col))) continue;
                for (int dy = 0; dy < size; ++dy)
                    for (int dx = 0; dx < size; ++dx) {
                        const long long px = x + static_cast<long long>(i) * cell + col * size + dx;
                        const long long py = y + row * size + dy;
                        // MaxX and MaxY are the last valid coordinates, hence > and not >=.
                        // Clipping goes by the pixel, so a glyph across an edge keeps the part
                        // that is inside.
                        if (px < 0 || py < 0 || px > Surface::MaxX || py > Surface::MaxY) continue;
                        page[static_cast<std::size_t>(py * Surface::Width + px)] =
                            static_cast<std::uint8_t>(colour);
                    }
            }
    }
}

// A page of stripes in every colour, so that a pixel the glyph leaves alone
// shows if it was touched.
std::unique_ptr<Surface> stripedSurface() {
    auto s = std::make_unique<Surface>();
    s->setSkipIntactDrawing(false);
    // Each upright bar is drawn over the level ones of earlier turns, so both kinds stay visible
    // in parts. The factor 7 shares no divisor with 16, so the level bars also run through all
    // sixteen colours.
    for (int i = 0; i < 70; ++i) {
        s->setFillStyle(1, i % 16);
        s->bar(i * 9, 0, i * 9 + 8, Surface::MaxY);
        s->setFillStyle(1, (i * 7) % 16);
        s->bar(0, i * 5, Surface::MaxX, i * 5 + 1);
    }
    return s;
}

::testing::AssertionResult samePage(const Surface& s, const Page& expected) {
    const std::uint8_t* got = s.pixels(s.activePage());
    // Stops at the first pixel that differs, in row order, and turns its index back into a column
    // and a row for the message.
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (got[i] != expected[i])
            return ::testing::AssertionFailure()
                   << "pixel (" << i % Surface::Width << "," << i / Surface::Width << ") is "
                   << int(got[i]) << ", not " << int(expected[i]);
    return ::testing::AssertionSuccess();
}

TEST(SurfaceTextBlit, MatchesThePixelByPixelDrawingEverywhere) {
    const auto base = stripedSurface();
    const Page basePixels(base->pixels(0), base->pixels(0) + Surface::Width * Surface::Height);
    auto s = std::make_unique<Surface>();

    // Anchors inside, across and beyond every edge of the page.
    const int xs[] = {-2000, -90, -13, -1, 0, 3, 301, 630, 633, 639, 640, 700};
    const int ys[] = {-40, -9, -3, 0, 1, 170, 343, 345, 349, 350};
    const int sizes[] = {1, 2, 3, 10};
    const HJustify hs[] = {HJustify::Left, HJustify::Centre, HJustify::Right};
    const VJustify vs[] = {VJustify::Top, VJustify::Centre, VJustify::Bottom};
    int run = 0;
    for (int size : sizes)
        for (HJustify h : hs)
            for (VJustify v : vs)
                for (int x : xs)
                    for (int y : ys) {
                        // Every glyph and colour comes round at every size.
                        std::string text;
                        // Run r draws codes from 16r on, modulo 256, so sixteen runs in a row
                        // cover the font. The colour follows the same count, which ties each block
                        // of codes to one colour; the next test pairs them freely.
                        for (int k = 0; k < 16; ++k)
                            text += static_cast<char>((run * 16 + k) % 256);
                        // Every fifth run is cut to 0, 2 or 1 characters (runs 0, 5 and 10), so
                        // the empty string and very short texts are justified too.
                        if (run % 5 == 0) text.resize(static_cast<std::size_t>(run % 3));
                        const int colour = run % 16;
                        ++run;
                        *s = *base;
                        s->setColor(colour);
                        s->setTextStyle(0, 0, size);
                        s->setTextJustify(h, v);
                        s->outTextXY(x, y, text);
                        Page expected = basePixels;
                        referenceText(expected, x, y, text, colour, size, h, v);
                        ASSERT_TRUE(samePage(*s, expected))
                            << "size " << size << " justify " << int(h) << "," << int(v) << " at "
                            << x << "," << y << " colour " << colour;
                    }
}

TEST(SurfaceTextBlit, EveryGlyphInEveryColourAtBothGameSizes) {
    const auto base = stripedSurface();
    const Page basePixels(base->pixels(0), base->pixels(0) + Surface::Width * Surface::Height);
    auto s = std::make_unique<Surface>();
    for (int size : {1, 2})
        for (int colour = 0; colour < 16; ++colour) {
            *s = *base;
            Page expected = basePixels;
            s->setColor(colour);
            s->setTextStyle(0, 0, size);
            // A line is 80 glyphs at size 1 or 40 at size 2, 640 pixels either way. As it starts
            // at x = 1, a full line also reaches one pixel further than its own width.
            const int perLine = 80 / size;
            for (int first = 0; first < 256; first += perLine) {
                std::string text;
                // The last line is shorter: at size 1 it starts at code 240 and holds 16 glyphs.
                for (int c = first; c < std::min(256, first + perLine); ++c)
                    text += static_cast<char>(c);
                const int y = (first / perLine) * 8 * size + 3;
                s->outTextXY(1, y, text);
                referenceText(expected, 1, y, text, colour, size, HJustify::Left, VJustify::Top);
            }
            ASSERT_TRUE(samePage(*s, expected)) << "size " << size << " colour " << colour;
        }
}

} // namespace
} // namespace vk
