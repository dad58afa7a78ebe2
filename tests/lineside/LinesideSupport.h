#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "core/Game.h"
#include "core/StartValues.h"
#include "platform/headless/HeadlessPlatform.h"
#include "route/RouteContent.h"
#include "route/Services.h"

namespace vk::test {

// Whether `text` stands at (x, y) (left/top, size 1) in `colour` on a plain
// `background`: the box it covers is compared with the same text drawn there
// on an empty page.
inline ::testing::AssertionResult textOn(const Surface& page, int x, int y, std::string_view text,
                                         int colour, int background) {
    auto scratch = std::make_unique<Surface>();
    scratch->setFillStyle(1, background);
    scratch->bar(0, 0, Surface::MaxX, Surface::MaxY);
    scratch->setColor(colour);
    scratch->outTextXY(x, y, text);
    const int width = static_cast<int>(text.size()) * 8;
    for (int row = y; row < y + 8; ++row)
        for (int col = x; col < x + width; ++col)
            if (page.getPixel(col, row) != scratch->getPixel(col, row))
                return ::testing::AssertionFailure()
                       << "pixel (" << col << "," << row << ") is " << int(page.getPixel(col, row))
                       << ", not " << int(scratch->getPixel(col, row)) << " of \"" << text << "\"";
    return ::testing::AssertionSuccess();
}

inline int countColour(const Surface& page, int x1, int y1, int x2, int y2, int colour) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            n += page.getPixel(x, y) == colour;
    return n;
}

// A run at its start values on a black screen, with the route built from a
// fixed seed and the 04.09 parcels service loaded, or with empty tables for a
// fixture of the test's own.
class CabFixture : public ::testing::Test {
protected:
    void SetUp() override {
        setStartValues(game);
        game.rng.seed(2024);
        state.locoMaxSpeed = 95;
        state.trainLength = 0.2;
        gfx.setBkColor(Black);
        gfx.clearDevice();
    }

    void useRealRoute() {
        buildRoute(game);
        loadService(state, 1);
    }

    // Empty tables that end at once (each has only its sentinel).
    void useEmptyRoute() {
        state.locationTable[1] = {0.0, "Origin", 0, 0};
        state.locationTable[2] = {999.99, "", 0, 0};
        state.gradientTable[1] = {999.99, 0};
        state.lineSpeedTable[1] = {999.99, 125};
        state.signalTable[1] = {999.99, 0, 0, 0, 0, 0};
        state.routeEnd = 76.27;
    }

    HeadlessPlatform platform;
    Game game{platform};
    SimState& state = game.state;
    Surface& gfx = platform.surface();
};

} // namespace vk::test
