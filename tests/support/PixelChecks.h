#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "platform/Surface.h"

namespace vk::test {

// Whether `text` stands at (x, y) (left/top) on the active page in `colour`
// on a plain `background`: the box it covers is compared pixel for pixel with
// the same text drawn there on an empty page.
inline ::testing::AssertionResult textOn(const Surface& page, int x, int y, std::string_view text,
                                         int colour, int background, int size = 1) {
    auto scratch = std::make_unique<Surface>();
    scratch->setFillStyle(1, background);
    scratch->bar(0, 0, Surface::MaxX, Surface::MaxY);
    scratch->setColor(colour);
    scratch->setTextStyle(0, 0, size);
    scratch->outTextXY(x, y, text);
    const int width = static_cast<int>(text.size()) * 8 * size;
    for (int row = y; row < y + 8 * size; ++row)
        for (int col = x; col < x + width; ++col)
            if (page.getPixel(col, row) != scratch->getPixel(col, row))
                return ::testing::AssertionFailure()
                       << "pixel (" << col << "," << row << ") is " << int(page.getPixel(col, row))
                       << ", not " << int(scratch->getPixel(col, row)) << " of \"" << text << "\"";
    return ::testing::AssertionSuccess();
}

// The same on black.
inline ::testing::AssertionResult textAt(const Surface& page, int x, int y, std::string_view text,
                                         int colour, int size = 1) {
    return textOn(page, x, y, text, colour, Black, size);
}

// Whether every pixel of the rectangle (inclusive) of the active page has the colour.
inline ::testing::AssertionResult allPixels(const Surface& page, int x1, int y1, int x2, int y2,
                                            int colour) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (page.getPixel(x, y) != colour)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << "," << y << ") is " << int(page.getPixel(x, y))
                       << ", not " << colour;
    return ::testing::AssertionSuccess();
}

// How many pixels of the rectangle (inclusive) of the active page have the colour.
inline int countPixels(const Surface& page, int x1, int y1, int x2, int y2, int colour) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            n += page.getPixel(x, y) == colour;
    return n;
}

// The colours found in a rectangle (inclusive) of the shown page, as a bit set.
inline unsigned coloursIn(const Surface& s, int left, int top, int right, int bottom) {
    unsigned set = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            set |= 1u << s.pixel(s.visualPage(), x, y);
    return set;
}

inline constexpr unsigned bit(int colour) {
    return 1u << colour;
}

} // namespace vk::test
