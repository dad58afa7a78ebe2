#include <gtest/gtest.h>

#include <array>

#include "DisplayTestSupport.h"
#include "display/CabScreen.h"
#include "display/Dials.h"
#include "dynamics/Motion.h"
#include "game/MainProgram.h"
#include "operations/LineOperations.h"
#include "operations/StationStops.h"
#include "route/Allocation.h"
#include "route/RouteContent.h"
#include "route/Services.h"
#include "shell/Graphics.h"
#include "shell/Mouse.h"
#include "support/CabRun.h"
#include "support/FreshCab.h"
#include "support/ReferenceImage.h"

namespace vk::test {
namespace {

struct Area {
    int x1, y1, x2, y2;
    const char* name;
};

// Elements drawn only when what they show changed.
constexpr std::array<Area, 12> onChangeAreas{{
    {442, 150, 522, 159, "milepost"},
    {532, 150, 639, 159, "line name"},
    {442, 160, 622, 169, "line speed"},
    {442, 170, 639, 179, "gradient"},
    {120, 164, 420, 174, "location"},
    {360, 178, 420, 197, "miles from and to the stops"},
    {280, 204, 380, 223, "speed readout"},
    {120, 224, 420, 233, "status line"},
    {120, 234, 420, 253, "driver message"},
    {0, 289, 119, 299, "clock rate"},
    {220, 294, 375, 310, "points"},
    {2, 2, 12, 12, "route-ahead strip"},
}};

// Redrawn after an invalidation; in a quiet tick they may redraw too (the
// speed trace, a signal still too far off to show its new aspect).
constexpr std::array<Area, 2> alsoAfterInvalidation{{
    {2, 72, 8, 78, "graph area"},
    {2, 150, 8, 156, "lineside view"},
}};

// Redrawn when a caller that changed awsState asks, never by a tick.
constexpr Area awsDial{512, 206, 528, 214, "AWS dial"};

// Elements drawn in every tick.
constexpr std::array<Area, 4> everyTickAreas{{
    {330, 148, 409, 159, "clock box"},
    {120, 254, 400, 263, "approach distance"},
    {0, 264, 119, 274, "signal distance"},
    {120, 265, 384, 273, "neutral section"},
}};

constexpr Area brakeDial{440, 240, 500, 300, "brake dial"};
constexpr Area powerDial{540, 240, 600, 300, "power dial"};

// Service 1 with Class 47 47401, started as the main program starts a run,
// then the first tick without its wait phase.
class CabScreenTest : public GameTest {
protected:
    CabScreenTest() : GameTest({4, 0, 0, 0}) {}

    void SetUp() override { startCabRun(game); }

    void tick() { cabTick(game); }

    void paint(const Area& a, int colour) {
        gfx.setFillStyle(1, colour);
        gfx.bar(a.x1, a.y1, a.x2, a.y2);
        gfx.setFillStyle(1, Black);
    }

    // Turns the needle's pixels of a dial into the marker colour.
    void markNeedle(const Area& a) {
        for (int y = a.y1; y <= a.y2; ++y)
            for (int x = a.x1; x <= a.x2; ++x)
                if (gfx.getPixel(x, y) == LightRed) gfx.putPixel(x, y, Magenta);
    }

    int marked(const Area& a) { return countPixels(gfx, a.x1, a.y1, a.x2, a.y2, Magenta); }

    void markEverything() {
        for (const Area& a : onChangeAreas)
            paint(a, Magenta);
        for (const Area& a : everyTickAreas)
            paint(a, Magenta);
        paint(awsDial, Magenta);
        markNeedle(brakeDial);
        markNeedle(powerDial);
    }
};

TEST_F(CabScreenTest, FirstTickOfService1WithAClass47) {
    // Drawn for the first time in this tick.
    EXPECT_EQ(state.lastLineSpeedShown, state.lineSpeed);
    EXPECT_EQ(state.lastGradientShown, state.currentGradient);
    EXPECT_EQ(state.lastSpeedShown, state.speedMphInt);
    EXPECT_TRUE(textAt(gfx, 288, 205, "    0", White, 2));
    EXPECT_EQ(gfx.getPixel(331, 149), Cyan);
    expectMatchesReference(gfx, "display/cab_first_tick");

    const int counter = platform.mouseCounter();
    updateCabDisplay(game);
    EXPECT_EQ(platform.mouseCounter(), counter); // every hide has its show
}

TEST_F(CabScreenTest, AQuietTickRedrawsOnlyTheEveryTickElements) {
    markEverything();
    const int brakeMarks = marked(brakeDial);
    const int powerMarks = marked(powerDial);
    ASSERT_GT(brakeMarks, 0);
    ASSERT_GT(powerMarks, 0);

    updateCabDisplay(game);

    for (const Area& a : onChangeAreas)
        EXPECT_TRUE(allPixels(gfx, a.x1, a.y1, a.x2, a.y2, Magenta)) << a.name << " was redrawn";
    EXPECT_TRUE(allPixels(gfx, awsDial.x1, awsDial.y1, awsDial.x2, awsDial.y2, Magenta));
    EXPECT_EQ(marked(brakeDial), brakeMarks);
    EXPECT_EQ(marked(powerDial), powerMarks);
    for (const Area& a : everyTickAreas)
        EXPECT_EQ(marked(a), 0) << a.name << " was not redrawn";
}

TEST_F(CabScreenTest, InvalidationRedrawsEveryElementWithoutAClear) {
    updateCabDisplay(game);
    const int brakeNeedle =
        countPixels(gfx, brakeDial.x1, brakeDial.y1, brakeDial.x2, brakeDial.y2, LightRed);
    markEverything();
    for (const Area& a : alsoAfterInvalidation)
        paint(a, Magenta);

    invalidateCabDisplay(state);
    updateCabDisplay(game);

    for (const Area& a : onChangeAreas)
        EXPECT_EQ(marked(a), 0) << a.name << " was not redrawn";
    for (const Area& a : alsoAfterInvalidation)
        EXPECT_EQ(marked(a), 0) << a.name << " was not redrawn";
    EXPECT_EQ(marked(brakeDial), 0);
    EXPECT_EQ(marked(powerDial), 0);
    EXPECT_EQ(countPixels(gfx, brakeDial.x1, brakeDial.y1, brakeDial.x2, brakeDial.y2, LightRed),
              brakeNeedle);
}

TEST_F(CabScreenTest, FullRedrawWithEmergencyBrakeAndAwsIsolated) {
    state.brakeStep = 5;
    state.awsState = 3;
    const int counter = platform.mouseCounter();
    invalidateCabDisplay(state);
    redrawCabScreen(game);
    // Needle ends: brake at step 5, power at step 0.
    EXPECT_EQ(gfx.getPixel(470 + 13, 270 + 16), LightRed);
    EXPECT_EQ(gfx.getPixel(570 - 13, 270 + 16), LightRed);
    EXPECT_EQ(gfx.getPixel(540, 210), White); // the AWS dial's ring
    EXPECT_EQ(state.lastAwsStateShown, 3);
    EXPECT_EQ(platform.mouseCounter(), counter);
    expectMatchesReference(gfx, "display/cab_redraw_brake5_aws3");

    // The rest of the tick brings back the clock and the speed readout.
    updateCabDisplay(game);
    EXPECT_EQ(gfx.getPixel(331, 149), Cyan);
    EXPECT_TRUE(textAt(gfx, 288, 205, "    0", White, 2));
}

// An invalidation (the speed graph key) just before the state takes the value
// next to the one shown: the element must still redraw at its next update,
// so the cab then looks as a fresh redraw of the same state does.
TEST(InvalidationBeforeAChange, EveryElementRedrawsAtItsNextUpdate) {
    struct Case {
        const char* what;
        void (*before)(SimState&);
        void (*after)(SimState&);
        bool awsChange = false; // the dial is redrawn by whoever changes awsState
    };
    const Case cases[] = {
        {"status line empty, then Engine idling", [](SimState& s) { s.statusCode = 0; },
         [](SimState& s) { s.statusCode = 1; }},
        {"timing point message, then an advance warning",
         [](SimState& s) {
             s.displayMode = 2;
             s.messageTimer = -1;
         },
         [](SimState& s) {
             s.displayMode = 3;
             s.nextLineSpeed = 40;
         }},
        {"acknowledged AWS, then an AWS gap", [](SimState& s) { s.awsState = 2; },
         [](SimState& s) { s.awsState = 3; }, true},
        {"slow line, then main line", [](SimState& s) { s.currentLine = 2; },
         [](SimState& s) { s.currentLine = 3; }},
        {"green signal 2 in sight, then signal 3 out of sight",
         [](SimState& s) {
             s.nextSignalIndex = 2;
             s.nextSignalPos = s.trainPosition + 0.1;
             s.signalAspect = 0;
         },
         [](SimState& s) {
             s.nextSignalIndex = 3;
             s.nextSignalPos = s.trainPosition + 1.5;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestGame tg;
        Game& game = tg.game;
        startCabRun(game);
        c.before(game.state);
        hideMouse(game);
        updateAwsDial(game);
        updateCabDisplay(game);

        invalidateCabDisplay(game.state); // G pressed in this tick's wait
        c.after(game.state);
        if (c.awsChange) updateAwsDial(game);
        updateCabDisplay(game);

        FreshCab fresh;
        fresh.draw(game.state);
        EXPECT_EQ(cabDifferences(tg.surface(), fresh.surface()), "");
    }
}

} // namespace
} // namespace vk::test
