// What the surface may skip: a text or a group drawn again with the same
// content over tiles nothing has touched since, and nothing else.
#include <gtest/gtest.h>

#include <memory>

#include "platform/Surface.h"

namespace vk {
namespace {

void label(Surface& g, std::string_view t) {
    g.setColor(White);
    g.setFillStyle(1, Blue);
    const Surface::Group same(g, 3, t);
    g.setFillStyle(1, Black);
    g.bar(100, 100, 200, 110);
    g.setColor(Yellow);
    g.outTextXY(101, 101, t);
}

TEST(SurfaceMemo, SkipsOnlyWhatWouldPutBackThePixelsAlreadyThere) {
    auto g = std::make_unique<Surface>();
    g->setColor(White);
    g->outTextXY(10, 10, "Header");
    const auto drawn = g->drawCount();
    g->outTextXY(10, 10, "Header");
    EXPECT_EQ(g->drawCount(), drawn) << "the same text over itself";

    struct Case {
        const char* what;
        void (*change)(Surface&);
    };
    const Case cases[] = {
        {"a bar over one of its pixels", [](Surface& s) { s.bar(12, 12, 12, 12); }},
        {"a line through it", [](Surface& s) { s.line(0, 0, 60, 20); }},
        {"a pixel", [](Surface& s) { s.putPixel(40, 17, Red); }},
        {"a pixel on its last column", [](Surface& s) { s.putPixel(57, 12, Red); }},
        {"a pixel in its bottom-left corner", [](Surface& s) { s.putPixel(10, 17, Red); }},
        {"another text over it", [](Surface& s) { s.outTextXY(30, 14, "x"); }},
        {"the page cleared", [](Surface& s) { s.clearDevice(); }},
    };
    for (const Case& c : cases) {
        g->outTextXY(10, 10, "Header");
        const auto before = g->drawCount();
        c.change(*g);
        g->setColor(White);
        g->outTextXY(10, 10, "Header");
        EXPECT_EQ(g->drawCount(), before + 2) << c.what;
    }
    // Another colour, size or page is another text.
    g->setColor(Red);
    auto before = g->drawCount();
    g->outTextXY(10, 10, "Header");
    EXPECT_EQ(g->drawCount(), before + 1);
    g->setActivePage(1);
    g->outTextXY(10, 10, "Header");
    EXPECT_EQ(g->drawCount(), before + 2);
    // Drawing elsewhere, even on the same rows, leaves it skippable.
    g->setActivePage(0);
    g->outTextXY(10, 10, "Header");
    before = g->drawCount();
    g->bar(300, 10, 320, 17);
    g->outTextXY(10, 10, "Header");
    EXPECT_EQ(g->drawCount(), before + 1);
}

TEST(SurfaceMemo, AGroupIsSkippedWholeButKeepsTheDrawingState) {
    auto g = std::make_unique<Surface>();
    label(*g, "  42 yards");
    const auto drawn = g->drawCount();
    label(*g, "  42 yards");
    EXPECT_EQ(g->drawCount(), drawn);
    EXPECT_EQ(g->color(), Yellow) << "a skipped group still sets the state";
    EXPECT_EQ(g->fillColor(), Black);
    // The drawing state it starts from is part of its content.
    g->setTextStyle(0, 0, 2);
    label(*g, "  42 yards");
    EXPECT_EQ(g->drawCount(), drawn + 2);
    g->setTextStyle(0, 0, 1);
    label(*g, "  42 yards");
    EXPECT_EQ(g->drawCount(), drawn + 4);

    label(*g, "  41 yards");
    EXPECT_EQ(g->drawCount(), drawn + 6) << "new content";
    g->putPixel(150, 109, Red); // inside the erased box, outside the text
    label(*g, "  41 yards");
    EXPECT_EQ(g->drawCount(), drawn + 9) << "something drew over it";
    EXPECT_EQ(g->getPixel(150, 109), Black);

    // Switched off, every call draws and nothing is remembered.
    g->setSkipIntactDrawing(false);
    label(*g, "  41 yards");
    label(*g, "  41 yards");
    EXPECT_EQ(g->drawCount(), drawn + 13);
    g->setSkipIntactDrawing(true);
    label(*g, "  41 yards");
    EXPECT_EQ(g->drawCount(), drawn + 15);
}

// A group whose text was already there (and so skipped) still answers for
// that text's pixels.
TEST(SurfaceMemo, AGroupOwnsTheTextsItSkipped) {
    auto g = std::make_unique<Surface>();
    g->setColor(White);
    g->outTextXY(13, 60, "to signal");
    auto group = [&] {
        g->setColor(White);
        g->setFillStyle(1, Black);
        const Surface::Group same(*g, 5, "  42 yards");
        g->bar(0, 40, 119, 50);
        g->outTextXY(5, 41, "  42 yards");
        g->outTextXY(13, 60, "to signal"); // outside the bar: already there
    };
    group();
    group();
    g->setFillStyle(1, Blue);
    g->bar(13, 60, 20, 67); // over the start of "to signal" only
    group();
    auto fresh = std::make_unique<Surface>();
    fresh->setColor(White);
    fresh->outTextXY(13, 60, "to signal");
    for (int x = 13; x <= 20; ++x)
        for (int y = 60; y <= 67; ++y)
            ASSERT_EQ(g->getPixel(x, y) == White, fresh->getPixel(x, y) == White) << x << "," << y;
}

} // namespace
} // namespace vk
