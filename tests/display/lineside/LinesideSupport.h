#pragma once

#include <gtest/gtest.h>

#include "game/StartValues.h"
#include "route/RouteContent.h"
#include "route/Services.h"
#include "support/GameFixture.h"
#include "support/PixelChecks.h"

namespace vk::test {

// A run at its start values on a black screen, with the route built from a
// fixed seed and the 04.09 parcels service loaded, or with empty tables for a
// fixture of the test's own.
class CabFixture : public GameTest {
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
};

} // namespace vk::test
