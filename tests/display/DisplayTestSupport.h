#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "core/Game.h"
#include "core/StartValues.h"
#include "platform/headless/HeadlessPlatform.h"

namespace vk::test {

// Whether the text drawn at (x, y) on the active page is exactly `text` in
// `colour` on black: the box it covers is compared pixel for pixel with the
// same text drawn on an empty page.
inline ::testing::AssertionResult textAt(const Surface& page, int x, int y, std::string_view text,
                                         int colour, int size = 1) {
    auto scratch = std::make_unique<Surface>();
    scratch->setBkColor(Black);
    scratch->clearDevice();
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

// Whether every pixel of the rectangle (inclusive) has the colour.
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

inline int countPixels(const Surface& page, int x1, int y1, int x2, int y2, int colour) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            n += page.getPixel(x, y) == colour;
    return n;
}

// A game at the start values of a run, on a black screen, with a small
// three-point service: Kings Cross (depart 04:09:00), a pass at Finsbury Park
// (04:13:30) and a stop at Stevenage (04:31:00, dwell 60 s).
class PanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        setStartValues(game);
        SimState& s = state;
        s.locationTable[1] = {0.0, "Kings Cross", 1, 0};
        s.locationTable[2] = {2.43, "Finsbury Park", 2, 0};
        s.locationTable[3] = {27.66, "Stevenage", 1, 0};
        s.locationTable[4] = {999.99, "", 0, 0};
        s.locationCount = 4;
        s.timetable[1] = {0.0, 1, 4 * 3600 + 9 * 60, 2, 0};
        s.timetable[2] = {2.43, 2, 4 * 3600 + 13 * 60 + 30, 1, 0};
        s.timetable[3] = {27.66, 3, 4 * 3600 + 31 * 60, 2, 60};
        s.timingPointCount = 3;
        s.currentStopIndex = 1;
        s.nextStopIndex = 3;
        s.nextStopPos = 27.66;
        s.nextTimingIndex = 2;
        s.nextTimingPos = 2.43;
        s.routeEnd = 76.27;
        s.headcode = "1D13";
        s.serviceTitle = "04.09 Kings Cross - Leeds";
        s.locoNumber = "47401";
        s.maxSpeedText = " 95";
        s.currentLocationName = "Kings Cross";
        s.nextSignalPos = 0.25;
        s.nextNeutralSectionPos = 999.99;
        s.nextSlackPos = 999.99;
        s.nextLineSpeedPos = 1.5;
        s.lineSpeed = 15;
    }

    // The platform and the game directly, not the whole-program TestGame:
    // these pieces are tested without the rest of the cab screen.
    HeadlessPlatform platform;
    Game game{platform};
    SimState& state = game.state;
    Surface& gfx = platform.surface();
};

} // namespace vk::test
