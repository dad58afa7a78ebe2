/*
 * Draws fixed scenes on a Surface and compares the page it shows with stored reference pictures,
 * so a changed pixel in a palette swatch, line, disc, polygon or text fails a test. The scenes
 * start from gamePaletteSurface, which loads the game's colours and clears the page. Colour, fill
 * style, line thickness and text justification stay set between calls, so moving one call can
 * alter the shapes drawn after it. The palette picture serves two tests, which must both draw it
 * through drawSwatches.
 */
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "platform/Surface.h"
#include "support/ReferenceImage.h"

namespace vk {
namespace {

// The VGA colours the game sets at start-up: colour, register, red, green, blue.
constexpr int kGamePalette[16][5] = {
    {0, 0, 0, 0, 0},      {1, 1, 0, 0, 40},    {2, 2, 0, 40, 0},     {3, 3, 0, 40, 40},
    {4, 4, 40, 7, 7},     {5, 5, 40, 0, 40},   {6, 20, 40, 20, 0},   {7, 7, 49, 49, 49},
    {8, 56, 26, 26, 26},  {9, 57, 0, 0, 63},   {10, 58, 9, 63, 9},   {11, 59, 0, 63, 63},
    {12, 60, 63, 10, 10}, {13, 61, 55, 0, 55}, {14, 62, 63, 63, 18}, {15, 63, 63, 63, 63},
};

// The table's first column, the colour number, is left out here because setRgbPalette takes the
// register. Colour 6, for example, is changed through register 20.
std::unique_ptr<Surface> gamePaletteSurface() {
    auto s = std::make_unique<Surface>();
    for (const auto& e : kGamePalette)
        s->setRgbPalette(e[1], e[2], e[3], e[4]);
    s->clearDevice();
    return s;
}

// Leaves LightRed as the drawing colour, so a caller has to set its own colour again before
// drawing anything else.
void cross(Surface& s, int x, int y) {
    s.setColor(LightRed);
    s.line(x - 4, y, x + 4, y);
    s.line(x, y - 4, x, y + 4);
}

void drawSwatches(Surface& s) {
    for (int c = 0; c < 16; ++c) {
        // Eight swatches to a row: colour 10 has column 2 and row 1, so its corner is at (172,
        // 190). The last column starts at 552 and its bar ends at 615, still on the page.
        const int x = 20 + (c % 8) * 76, y = 40 + (c / 8) * 150;
        s.setFillStyle(1, c);
        s.bar(x, y, x + 63, y + 99);
        s.setColor(White);
        // The frame stands two pixels outside the bar, leaving a one-pixel gap so that the bar's
        // edge stays visible.
        s.rectangle(x - 2, y - 2, x + 65, y + 101);
        s.setTextJustify(HJustify::Centre, VJustify::Top);
        s.outTextXY(x + 32, y + 110, std::to_string(c));
    }
    // Puts the justification back, since later text on the same surface relies on Left and Top.
    s.setTextJustify(HJustify::Left, VJustify::Top);
}

TEST(SurfacePicture, Palette) {
    auto s = gamePaletteSurface();
    for (const auto& e : kGamePalette) {
        EXPECT_EQ(s->colourRegister(e[0]), e[1]);
        const Rgb rgb = s->rgbOf(e[0]);
        // Six-bit levels are widened to eight bits with rounding: 40 gives 10231 / 63 = 162, and
        // 63 gives 255.
        EXPECT_EQ(rgb, (Rgb{static_cast<std::uint8_t>((e[2] * 255 + 31) / 63),
                            static_cast<std::uint8_t>((e[3] * 255 + 31) / 63),
                            static_cast<std::uint8_t>((e[4] * 255 + 31) / 63)}));
    }
    drawSwatches(*s);
    vk::test::expectMatchesReference(*s, "platform/palette");
}

TEST(SurfacePicture, Primitives) {
    auto s = gamePaletteSurface();
    s->setColor(White);
    // Lines in every octant, thin and thick.
    for (int thickness : {1, 3}) {
        s->setLineStyle(0, 0, thickness);
        const int cx = thickness == 1 ? 60 : 180, cy = 60;
        for (int a = 0; a < 16; ++a) {
            static constexpr int dx[16] = {50,  46,  35,  19,  0, -19, -35, -46,
                                           -50, -46, -35, -19, 0, 19,  35,  46};
            static constexpr int dy[16] = {0, 19,  35,  46,  50,  46,  35,  19,
                                           0, -19, -35, -46, -50, -46, -35, -19};
            s->setColor(9 + a % 7);
            // The 3/4 flattens the fan vertically, so an offset of 46 rows becomes 34. The
            // division truncates towards zero, so up and down stay symmetrical.
            s->line(cx, cy, cx + dx[a], cy + dy[a] * 3 / 4);
        }
    }
    s->setLineStyle(0, 0, 1);

    // Rectangles thin and thick, and a bar beside each.
    s->setColor(White);
    s->rectangle(250, 20, 320, 60);
    s->setLineStyle(0, 0, 3);
    s->setColor(Yellow);
    s->rectangle(250, 75, 320, 110);
    s->setLineStyle(0, 0, 1);
    s->setFillStyle(1, Cyan);
    s->bar(335, 20, 400, 60);
    s->setFillStyle(1, Brown);
    // The corners are given in reverse, so the picture also covers a bar that has to sort them.
    s->bar(400, 110, 335, 75);

    // Circles: the AWS ring, a dial face, small boards' discs.
    s->setColor(White);
    s->circle(450, 50, 30);
    s->circle(530, 50, 20);
    s->circle(580, 50, 10);
    s->circle(610, 50, 2);
    s->setLineStyle(0, 0, 3);
    s->setColor(LightGreen);
    s->circle(450, 50, 14);
    s->setLineStyle(0, 0, 1);

    // Pie slices of several angles, including a wrapped one and a full disc.
    struct Pie {
        int x, start, end, fill;
    };
    const Pie pies[] = {{40, 0, 90, Yellow},  {110, 45, 300, LightCyan}, {180, 300, 60, LightRed},
                        {250, 0, 360, White}, {320, 90, 91, Green},      {390, 170, 190, Magenta}};
    for (const Pie& p : pies) {
        // The white disc gets a red outline, as a white one could not be told from its fill.
        s->setColor(p.fill == White ? Red : White);
        s->setFillStyle(1, p.fill);
        s->pieSlice(p.x, 170, p.start, p.end, 28);
    }
    // The acknowledged AWS dial: ten yellow sectors outlined in black.
    s->setFillStyle(1, Black);
    s->setColor(Black);
    s->pieSlice(480, 170, 0, 360, 20);
    s->setColor(White);
    s->circle(480, 170, 20);
    s->setFillStyle(1, Yellow);
    s->setColor(Black);
    // Each sector spans 18 degrees and leaves an equal gap: the first runs from 18 to 36, the last
    // from 342 to 360. They come after the white ring so that their black outlines are drawn over
    // it.
    for (int i = 1; i <= 10; ++i)
        s->pieSlice(480, 170, 36 * i - 18, 36 * i, 20);

    // Filled polygons: a fish-tailed arm and a chevron.
    s->setColor(White);
    s->setFillStyle(1, Red);
    const Point arm[] = {{600, 150}, {540, 150}, {548, 158}, {540, 166}, {600, 166}, {600, 150}};
    s->fillPoly(6, arm);
    s->setColor(Black);
    s->setFillStyle(1, Yellow);
    // Lies on top of the arm, so it must be drawn second. Unlike the arm, its list does not repeat
    // the first point at the end.
    const Point chevron[] = {{560, 150}, {568, 150}, {576, 158},
                             {568, 166}, {560, 166}, {568, 158}};
    s->fillPoly(6, chevron);
    s->setColor(LightGrey);
    s->setFillStyle(1, Blue);
    // The edges cross one another, so the middle is enclosed twice and the picture fixes how such
    // an area is filled.
    const Point star[] = {{60, 241}, {31, 312}, {108, 268}, {12, 268}, {89, 312}};
    s->fillPoly(5, star);

    // Clipping at the page's edges.
    s->setColor(LightMagenta);
    s->circle(639, 349, 40);
    s->line(560, 300, 700, 360);
    s->setFillStyle(1, LightBlue);
    // With its centre in the bottom left corner, the sector from 0 to 90 degrees is the quarter
    // that lies on the page.
    s->pieSlice(0, 349, 0, 90, 40);
    vk::test::expectMatchesReference(*s, "platform/primitives");
}

TEST(SurfacePicture, Text) {
    auto s = gamePaletteSurface();
    s->setColor(White);
    s->outTextXY(10, 10, "Size 1: The quick brown fox jumps over the lazy dog 0123456789");
    s->outTextXY(10, 22, "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~");
    s->setTextStyle(0, 0, 2);
    s->setColor(Yellow);
    s->outTextXY(10, 36, "Size 2:   125 mph");
    s->setTextStyle(0, 0, 1);

    // Every justification about its anchor cross.
    const HJustify hs[] = {HJustify::Left, HJustify::Centre, HJustify::Right};
    const VJustify vs[] = {VJustify::Top, VJustify::Centre, VJustify::Bottom};
    const char* hName[] = {"left", "centre", "right"};
    const char* vName[] = {"top", "centre", "bottom"};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const int x = 110 + i * 210, y = 90 + j * 40;
            cross(*s, x, y);
            s->setColor(LightCyan);
            s->setTextJustify(hs[i], vs[j]);
            s->outTextXY(x, y, std::string(hName[i]) + "/" + vName[j]);
            // Drawn again because the text may have covered the first cross; the anchor must stay
            // visible in the picture.
            cross(*s, x, y);
            // Size 2 with short labels below.
            const int y2 = y + 120;
            s->setColor(LightGreen);
            s->setTextStyle(0, 0, 2);
            s->outTextXY(x, y2, std::string(1, hName[i][0]) + vName[j][0]);
            s->setTextStyle(0, 0, 1);
            // Also needed after the loops: outText moves the position only when the text is
            // left-justified.
            s->setTextJustify(HJustify::Left, VJustify::Top);
            cross(*s, x, y2);
        }
    }

    // outText continues where the last text ended.
    s->setColor(White);
    s->moveTo(10, 330);
    s->outText("Clock x");
    s->setColor(Yellow);
    // Seven characters of 8 pixels put this digit at x = 66, and the text after it at 74.
    s->outText("6");
    s->outText(" and on");
    vk::test::expectMatchesReference(*s, "platform/text");
}

TEST(SurfacePicture, ComparesTheShownPageNotTheDrawnOne) {
    auto s = gamePaletteSurface();
    s->setActivePage(1);
    s->clearDevice();
    // Page 1 gets the same swatches that the Palette test draws on page 0, so one reference
    // picture fits both.
    drawSwatches(*s);
    s->setActivePage(0);
    s->setVisualPage(1);
    s->setColor(White);
    s->outTextXY(0, 0, "drawn on the hidden page");
    // Still filled with White, the last style drawSwatches set, so the hidden page is plainly
    // different from the shown one.
    s->bar(0, 20, 639, 349);
    EXPECT_EQ(s->pixel(0, 100, 100), White);
    vk::test::expectMatchesReference(*s, "platform/palette");
}

} // namespace
} // namespace vk
