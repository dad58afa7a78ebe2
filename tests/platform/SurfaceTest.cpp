/*
 * Checks Surface against small drawings whose pixels can be worked out by hand, by counting a
 * colour inside a rectangle and by reading single pixels. Where the count over the expected
 * rectangle equals the count over the whole page, nothing was drawn outside it. The tests build
 * their own surfaces, mostly through blankSurface, so no state passes from one to another. Within
 * a test, colour, fill, thickness and justification persist, and the order of calls matters.
 */
#include <climits>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "platform/Surface.h"
#include "support/PixelChecks.h"

namespace vk {
namespace {

// Starts from a black page, so the count of any other colour is zero until the test draws.
std::unique_ptr<Surface> blankSurface() {
    auto s = std::make_unique<Surface>();
    s->clearDevice();
    return s;
}

// Number of pixels of the active page in this colour inside the rectangle.
int countColour(const Surface& s, int colour, int left = 0, int top = 0, int right = Surface::MaxX,
                int bottom = Surface::MaxY) {
    // countPixels takes the colour last, while countColour takes it first so that the rectangle
    // can default to the whole page. All are ints, so a mixed-up order would still compile.
    return test::countPixels(s, left, top, right, bottom, colour);
}

// A colour reaches its RGB value through a register, and the two numbers often differ: Brown is
// colour 6 but uses register 20. The test covers the starting values first, then writes to
// registers.
TEST(SurfacePalette, StartsWithTheAdapterColoursAndTakesSixBitWrites) {
    Surface s;
    struct Case {
        int colour;
        int reg;
        Rgb rgb;
    };
    const Case cases[] = {
        {Black, 0, {0, 0, 0}},
        {Blue, 1, {0, 0, 0xAA}},
        {Brown, 20, {0xAA, 0x55, 0}},
        {LightGrey, 7, {0xAA, 0xAA, 0xAA}},
        {DarkGrey, 56, {0x55, 0x55, 0x55}},
        {LightRed, 60, {0xFF, 0x55, 0x55}},
        {Yellow, 62, {0xFF, 0xFF, 0x55}},
        {White, 63, {0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s.colourRegister(c.colour), c.reg) << c.colour;
        EXPECT_EQ(s.rgbOf(c.colour), c.rgb) << c.colour;
    }

    const auto before = s.paletteVersion();
    s.setRgbPalette(20, 40, 20, 0); // brown's register
    EXPECT_EQ(s.paletteVersion(), before + 1);
    // Red is (40 * 255 + 31) / 63 = 162 and green (20 * 255 + 31) / 63 = 81; adding 31 rounds to
    // the nearest level.
    EXPECT_EQ(s.rgbOf(Brown), (Rgb{162, 81, 0})); // (v * 255 + 31) / 63
    s.setRgbPalette(6, 63, 63, 63);               // register 6 is no colour's
    EXPECT_EQ(s.rgbOf(Brown), (Rgb{162, 81, 0}));
    s.setRgbPalette(64, 1, 2, 3); // no such register: ignored
    s.setRgbPalette(-1, 1, 2, 3);
    // The version counts accepted writes, even the one to register 6 that changes no visible
    // colour. The two ignored writes leave it alone.
    EXPECT_EQ(s.paletteVersion(), before + 2);
}

TEST(SurfaceBar, FillsBothCornersInclusiveInEitherOrderWithoutOutline) {
    auto s = blankSurface();
    s->setColor(White);
    s->setFillStyle(1, Blue);
    s->bar(30, 20, 10, 12); // corners swapped
    // Both corners belong to the bar: columns 10 to 30 are 21, rows 12 to 20 are 9.
    EXPECT_EQ(countColour(*s, Blue), 21 * 9);
    EXPECT_EQ(countColour(*s, Blue, 10, 12, 30, 20), 21 * 9);
    EXPECT_EQ(countColour(*s, White), 0);

    // The empty pattern fills with the background colour.
    s->setBkColor(Black);
    s->setFillStyle(0, Red);
    s->bar(12, 14, 13, 15);
    EXPECT_EQ(s->getPixel(12, 14), Black);
    // Two columns by two rows went back to the background, so four blue pixels are gone; Red was
    // not used.
    EXPECT_EQ(countColour(*s, Blue), 21 * 9 - 4);
}

TEST(SurfaceClear, FillsTheActivePageWithTheBackgroundAndHomesThePosition) {
    Surface s;
    // Works on page 1 so that page 0, black from the start, can show that clearing keeps to the
    // active page.
    s.setActivePage(1);
    s.setBkColor(Cyan);
    s.moveTo(100, 100);
    s.clearDevice();
    EXPECT_EQ(s.getX(), 0);
    EXPECT_EQ(s.getY(), 0);
    EXPECT_EQ(s.pixel(1, 0, 0), Cyan);
    EXPECT_EQ(s.pixel(1, Surface::MaxX, Surface::MaxY), Cyan);
    EXPECT_EQ(s.pixel(0, 5, 5), Black); // the other page is untouched
}

TEST(SurfaceClipping, StopsAtTheLastColumnAndRowWithoutWrapping) {
    auto s = blankSurface();
    s->setColor(White);
    s->setFillStyle(1, White);
    s->bar(630, 340, 700, 400);
    // Columns 630 to 639 and rows 340 to 349 are what is left of the bar on the page.
    EXPECT_EQ(countColour(*s, White), 10 * 10);
    EXPECT_EQ(s->getPixel(639, 349), White);

    auto t = blankSurface();
    t->setColor(White);
    t->line(600, 10, 700, 10);
    EXPECT_EQ(t->getPixel(639, 10), White);
    EXPECT_EQ(t->getPixel(0, 11), Black); // row 10's overflow must not reach row 11
    EXPECT_EQ(countColour(*t, White), 40);

    // One step past the right, left and bottom edges. Rows are stored one after another, so an
    // unclipped write at (640, 0) would land on (0, 1) and raise the count to 41.
    t->putPixel(640, 0, White);
    t->putPixel(-1, 0, White);
    t->putPixel(0, 350, White);
    EXPECT_EQ(countColour(*t, White), 40);
    // Reading off the page gives 0 instead of a neighbouring row's pixel.
    EXPECT_EQ(t->pixel(0, 640, 0), 0);
}

TEST(SurfaceClipping, HugeCoordinatesStillDrawTheVisiblePart) {
    auto s = blankSurface();
    s->setColor(Yellow);
    // The distance between the ends does not fit in an int, so the line has to be worked out in a
    // wider type.
    s->line(INT_MIN, 100, INT_MAX, 100);
    EXPECT_EQ(countColour(*s, Yellow), Surface::Width);
    EXPECT_EQ(countColour(*s, Yellow, 0, 100, Surface::MaxX, 100), Surface::Width);

    // The diagonal through the origin keeps its exact pixels when clipped.
    auto d = blankSurface();
    d->setColor(Yellow);
    d->line(-1000000000, -1000000000, 1000000000, 1000000000);
    // The slope is exactly one, so the page holds one pixel per row, from (0, 0) to (349, 349).
    EXPECT_EQ(countColour(*d, Yellow), Surface::Height);
    for (int k = 0; k < Surface::Height; ++k)
        EXPECT_EQ(d->getPixel(k, k), Yellow) << k;

    // Every primitive, far out of range, leaves no trace and no fault.
    auto f = blankSurface();
    f->setColor(White);
    f->setFillStyle(1, White);
    f->setLineStyle(0, 0, 3);
    f->line(INT_MIN, INT_MIN, INT_MIN + 5, INT_MAX);
    f->rectangle(INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX);
    f->bar(INT_MIN, INT_MIN, -1, INT_MAX);
    f->circle(INT_MIN, INT_MIN, 10);
    // The rightmost point is at -100000 + 99000 = -1000, so even this large ring stays off the
    // page.
    f->circle(-100000, 175, 99000);
    f->pieSlice(INT_MAX, 0, INT_MIN, INT_MAX, 20);
    // The right-hand side at column -10 passes every row of the page, near enough for a clipping
    // slip to show but too far for the thick outline to reach column 0.
    const Point far[] = {{INT_MIN, INT_MIN}, {INT_MIN, INT_MAX}, {-10, INT_MAX}, {-10, INT_MIN}};
    f->fillPoly(4, far);
    f->outTextXY(INT_MIN, INT_MAX, "far away");
    // The text would be 80000 pixels wide, so adding its width to the starting x goes beyond the
    // range of int.
    f->outTextXY(INT_MAX, 10, std::string(10000, 'W'));
    EXPECT_EQ(countColour(*f, White), 0);

    // Huge radii cover the page without taking forever.
    f->circle(320, 175, INT_MAX);
    f->pieSlice(320, 175, 0, 360, INT_MAX);
    // Outline and fill are both White, so the count does not depend on which of them covered a
    // pixel.
    EXPECT_EQ(countColour(*f, White), Surface::Width * Surface::Height);
}

TEST(SurfaceLine, ThickLinesWidenAcrossTheMinorAxis) {
    auto s = blankSurface();
    s->setColor(White);
    s->setLineStyle(0, 0, 3);
    s->line(10, 50, 20, 50);
    // Thickness adds a row on each side, 49 and 51, but does not lengthen the line: it stays 11
    // columns.
    EXPECT_EQ(countColour(*s, White), 11 * 3);
    EXPECT_EQ(countColour(*s, White, 10, 49, 20, 51), 11 * 3);

    // clearDevice empties the page but keeps colour and thickness, so the next line is again white
    // and three wide.
    s->clearDevice();
    s->line(100, 10, 100, 30);
    EXPECT_EQ(countColour(*s, White, 99, 10, 101, 30), 21 * 3);
    EXPECT_EQ(countColour(*s, White), 21 * 3);

    // Redrawing a needle in another colour covers exactly the same pixels.
    s->clearDevice();
    s->line(470, 270, 449, 249);
    // The count is taken from the drawing itself, since only its equality with the second pass
    // matters. A white pixel left over would be a trace of the old needle.
    const int drawn = countColour(*s, White);
    s->setColor(LightRed);
    s->line(470, 270, 449, 249);
    EXPECT_EQ(countColour(*s, LightRed), drawn);
    EXPECT_EQ(countColour(*s, White), 0);

    s->setLineStyle(0, 0, 1);
    s->clearDevice();
    s->line(0, 0, 9, 3);
    EXPECT_EQ(countColour(*s, LightRed), 10); // one pixel per column
}

TEST(SurfaceLine, LineToDrawsFromThePositionAndMovesIt) {
    auto s = blankSurface();
    s->setColor(Green);
    s->moveTo(5, 5);
    s->lineTo(5, 9);
    s->lineTo(8, 9);
    EXPECT_EQ(s->getX(), 8);
    EXPECT_EQ(s->getY(), 9);
    // The first line covers rows 5 to 9, five pixels. The second shares the corner (5, 9) and adds
    // only three.
    EXPECT_EQ(countColour(*s, Green), 5 + 3);
}

TEST(SurfaceCircle, IsRoundOnTheWideScreen) {
    struct Case {
        int radius;
        int verticalRadius;
    };
    // The radius is measured in columns, and the ring usually spans fewer rows: 20 gives 16 and 30
    // gives 23, while at 2 both are equal.
    for (const Case c : {Case{20, 16}, Case{30, 23}, Case{10, 8}, Case{2, 2}}) {
        auto s = blankSurface();
        s->setColor(White);
        s->circle(100, 100, c.radius);
        EXPECT_EQ(s->getPixel(100 + c.radius, 100), White) << c.radius;
        EXPECT_EQ(s->getPixel(100 - c.radius, 100), White) << c.radius;
        EXPECT_EQ(s->getPixel(100, 100 - c.verticalRadius), White) << c.radius;
        EXPECT_EQ(s->getPixel(100, 100 + c.verticalRadius), White) << c.radius;
        // Stops one column short of the ring: for radius 20 its leftmost pixel is at 80, so
        // columns 0 to 79 must be empty.
        EXPECT_EQ(countColour(*s, White, 0, 0, 99 - c.radius, Surface::MaxY), 0) << c.radius;
        EXPECT_EQ(countColour(*s, White, 0, 0, Surface::MaxX, 99 - c.verticalRadius), 0);
        EXPECT_EQ(s->getPixel(100, 100), Black); // an outline only
    }
}

TEST(SurfacePieSlice, FillsTheSectorBetweenTheAnglesAnticlockwise) {
    // Probe points a little inside the radius: right, up, left, down.
    struct Probe {
        int dx, dy;
    };
    // Up and down go only 10 rows out because a radius of 20 reaches just 16 rows vertically.
    const Probe right{15, 0}, up{0, -10}, left{-15, 0}, down{0, 10};
    struct Case {
        int start, end;
        bool r, u, l, d;
    };
    // Angles start at the right and grow anticlockwise. A start beyond the end wraps through 0, so
    // 100 to 80 leaves out only a narrow wedge at the top. From 270 to 90, the up and down probes
    // lie on the outlined radii, so they count as not filled.
    const Case cases[] = {
        {0, 360, true, true, true, true},      {45, 135, false, true, false, false},
        {135, 225, false, false, true, false}, {270, 90, true, false, false, false},
        {-45, 45, true, false, false, false},  {100, 80, true, false, true, true},
        {0, 720, true, true, true, true},
    };
    for (const Case& c : cases) {
        auto s = blankSurface();
        s->setColor(White);
        s->setFillStyle(1, Yellow);
        s->pieSlice(200, 100, c.start, c.end, 20);
        auto filled = [&](Probe p) { return s->getPixel(200 + p.dx, 100 + p.dy) == Yellow; };
        EXPECT_EQ(filled(right), c.r) << c.start << ".." << c.end;
        EXPECT_EQ(filled(up), c.u) << c.start << ".." << c.end;
        EXPECT_EQ(filled(left), c.l) << c.start << ".." << c.end;
        EXPECT_EQ(filled(down), c.d) << c.start << ".." << c.end;
    }
}

TEST(SurfacePieSlice, OutlinesArcAndRadiiButAFullDiscHasNoRadius) {
    auto s = blankSurface();
    s->setColor(Red);
    s->setFillStyle(1, Yellow);
    s->pieSlice(100, 100, 0, 90, 20);
    // Both radii: along the x axis to the right and straight up.
    EXPECT_EQ(countColour(*s, Red, 101, 100, 120, 100), 20);
    // Rows 84 to 99 are the 16 rows of the vertical radius, without the centre pixel.
    EXPECT_EQ(countColour(*s, Red, 100, 84, 100, 99), 16);
    EXPECT_GT(countColour(*s, Red, 113, 88, 116, 90), 0); // the arc at 45 degrees
    EXPECT_EQ(s->getPixel(110, 95), Yellow);

    auto d = blankSurface();
    d->setColor(Red);
    d->setFillStyle(1, White);
    d->pieSlice(100, 100, 0, 360, 20);
    // This point lies on the 0 degree radius, so finding the fill colour there shows that no
    // radius was drawn.
    EXPECT_EQ(d->getPixel(110, 100), White);
    EXPECT_EQ(d->getPixel(120, 100), Red);
    EXPECT_EQ(d->getPixel(100, 84), Red);
}

TEST(SurfaceFillPoly, FillsInsideAndOutlinesInTheDrawingColour) {
    auto s = blankSurface();
    s->setColor(White);
    s->setFillStyle(1, Blue);
    // A chevron: concave, so a wrong span pairing shows.
    const Point chevron[] = {{10, 10}, {30, 30}, {50, 10}, {50, 20}, {30, 40}, {10, 20}, {10, 10}};
    s->fillPoly(7, chevron);
    EXPECT_EQ(s->getPixel(30, 35), Blue);
    EXPECT_EQ(s->getPixel(15, 17), Blue);
    // Row 25 crosses the outline at columns 15, 25, 35 and 45. Paired in order they fill 15 to 25
    // and 35 to 45; pairing the first with the last would fill column 30 too.
    EXPECT_EQ(s->getPixel(30, 25), Black); // the notch
    EXPECT_EQ(s->getPixel(10, 15), White);
    EXPECT_EQ(s->getPixel(30, 40), White);
    EXPECT_EQ(countColour(*s, Blue, 0, 0, 9, Surface::MaxY), 0);
    EXPECT_EQ(countColour(*s, White, 0, 41, Surface::MaxX, Surface::MaxY), 0);

    // Degenerate polygons draw their outline only.
    auto d = blankSurface();
    d->setColor(White);
    d->setFillStyle(1, Blue);
    const Point pt[] = {{5, 5}};
    d->fillPoly(1, pt);
    d->fillPoly(0, pt);
    d->fillPoly(-3, pt);
    // The single point gives one pixel, and counts of 0 and -3 add nothing.
    EXPECT_EQ(countColour(*d, White), 1);
    EXPECT_EQ(countColour(*d, Blue), 0);
}

TEST(SurfaceText, SizesWidthsAndThePositionAdvance) {
    auto s = blankSurface();
    EXPECT_EQ(s->textWidth("Clock x"), 56);
    EXPECT_EQ(s->textHeight("Clock x"), 8);
    s->setTextStyle(0, 0, 2);
    // Spaces take a full cell: four characters of 16 pixels make 64.
    EXPECT_EQ(s->textWidth("  42"), 64);
    EXPECT_EQ(s->textHeight("  42"), 16);

    // Size 2: each font pixel is a 2x2 block, so the solid glyph is 16x16.
    s->setColor(White);
    s->outTextXY(288, 205, std::string(1, static_cast<char>(219)));
    EXPECT_EQ(countColour(*s, White, 288, 205, 303, 220), 16 * 16);
    EXPECT_EQ(countColour(*s, White), 16 * 16);
    s->clearDevice();

    // Text leaves the background where the glyph has no pixel.
    s->setTextStyle(0, 0, 1);
    s->setFillStyle(1, Blue);
    s->bar(0, 0, 100, 20);
    s->outTextXY(0, 0, " ");
    // A space has no lit pixels, so all 64 pixels of its 8 by 8 cell keep the bar's colour.
    EXPECT_EQ(countColour(*s, Blue, 0, 0, 7, 7), 64);

    s->moveTo(10, 40);
    s->outText("ab");
    // Two characters of 8 pixels move x from 10 to 26. The centred and right-justified texts below
    // leave it there.
    EXPECT_EQ(s->getX(), 26);
    EXPECT_EQ(s->getY(), 40);
    s->setTextJustify(HJustify::Centre, VJustify::Top);
    s->outText("ab");
    EXPECT_EQ(s->getX(), 26);
    s->setTextJustify(HJustify::Right, VJustify::Top);
    s->outText("ab");
    EXPECT_EQ(s->getX(), 26);
}

TEST(SurfaceText, JustificationPlacesTheCellAboutTheAnchor) {
    struct Case {
        HJustify h;
        VJustify v;
        int left, top; // the cell of a 3-character text anchored at (100, 50)
    };
    // The cell is 24 by 8 pixels. Centring takes half of that off the anchor, giving 88 and 46;
    // Right and Bottom take all of it, giving 76 and 42.
    const Case cases[] = {
        {HJustify::Left, VJustify::Top, 100, 50},     {HJustify::Centre, VJustify::Top, 88, 50},
        {HJustify::Right, VJustify::Top, 76, 50},     {HJustify::Left, VJustify::Centre, 100, 46},
        {HJustify::Centre, VJustify::Centre, 88, 46}, {HJustify::Right, VJustify::Bottom, 76, 42},
    };
    for (const Case& c : cases) {
        auto s = blankSurface();
        s->setColor(White);
        s->setTextJustify(c.h, c.v);
        // The solid glyph lights its whole cell, so counting pixels shows exactly where the cell
        // lies.
        const std::string block(3, static_cast<char>(219)); // the solid block glyph
        s->outTextXY(100, 50, block);
        EXPECT_EQ(countColour(*s, White, c.left, c.top, c.left + 23, c.top + 7), 24 * 8)
            << c.left << "," << c.top;
        EXPECT_EQ(countColour(*s, White), 24 * 8);
    }
}

} // namespace
} // namespace vk
