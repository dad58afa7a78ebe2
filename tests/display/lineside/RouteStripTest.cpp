#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#include "LinesideSupport.h"
#include "display/CabScreen.h"
#include "display/LinesideView.h"
#include "display/RouteStrip.h"
#include "support/ReferenceImage.h"

namespace vk::test {
namespace {

class RouteStripTest : public CabFixture {
protected:
    // Places and draws the strip as the cab update does.
    void update() { updateRouteStrip(game); }

    // A copy of the active page, to see what a later update touched.
    std::unique_ptr<std::array<std::uint8_t, Surface::Width * Surface::Height>> snapshot() const {
        auto copy = std::make_unique<std::array<std::uint8_t, Surface::Width * Surface::Height>>();
        std::memcpy(copy->data(), gfx.pixels(gfx.activePage()), copy->size());
        return copy;
    }
};

TEST_F(RouteStripTest, DistancesToPixels) {
    struct Case {
        Real span;
        Real distance;
        int pixels;
    };
    const Case cases[] = {
        {4, -3.0, 0},  {4, 0.0, 0},    {4, 0.0099, 0},  {4, 0.01, 1},    {4, 2.0, 300},
        {4, 4.0, 600}, {8, 4.27, 320}, {2.5, 1.4, 336}, {2.5, 0.7, 168}, {2.5, 0.22, 52},
    };
    for (const Case& c : cases) {
        state.stripSpan = c.span;
        EXPECT_EQ(toStripPixels(state, c.distance), c.pixels) << c.span << " " << c.distance;
    }
}

TEST_F(RouteStripTest, PlacementByPageAndApproachWindow) {
    useEmptyRoute();
    struct Case {
        const char* what;
        Real position;
        Int16 speed;
        Code8 stopKind;
        bool restrictive;
        Real start;
        Real span;
    };
    state.nextSlackPos = 12.0;
    state.nextLineSpeedPos = 20.0;
    state.nextStopPos = 27.66;
    state.stationLeadIn = 0.9;
    const Case cases[] = {
        {"standing at the start", 0.0, 0, 0, false, 0.0, 4},
        {"a 4-mile page", 5.3, 39, 0, false, 4.0, 4},
        {"40 mph takes 8-mile pages", 5.3, 40, 0, false, 0.0, 8},
        {"an 8-mile page holding the train", 8.1, 50, 0, false, 8.0, 8},
        {"slack", 10.0, 60, 1, false, 10.6, 2.5},
        {"permanent reduction", 18.0, 60, 2, false, 17.9, 2.5},
        {"station stop close by", 27.0, 30, 3, false, 26.76, 2.5},
        {"restrictive signal", 9.0, 60, 0, true, 8.5, 2.5},
        {"restrictive signal near the origin", 0.2, 10, 0, true, -0.3, 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state.trainPosition = c.position;
        state.speedMphInt = c.speed;
        state.stopKind = c.stopKind;
        state.restrictiveSignalAhead = c.restrictive;
        state.signalRedraw = true;
        update();
        EXPECT_FALSE(state.signalRedraw);
        EXPECT_NEAR(state.stripStart, c.start, 1e-9);
        EXPECT_EQ(state.stripSpan, c.span);
        EXPECT_EQ(state.lastStripStart, state.stripStart);
        EXPECT_EQ(state.lastStripSpan, state.stripSpan);
        EXPECT_EQ(state.lastStopKindShown, c.stopKind);
    }
}

TEST_F(RouteStripTest, PagesTurnOnlyWhenTheTrainLeavesThem) {
    useEmptyRoute();
    update();
    EXPECT_EQ(state.stripSpan, 4);
    EXPECT_EQ(state.lastSpeedShown, -10); // the strip was drawn
    // Reaching 50 mph within the page changes nothing until the page is left.
    state.lastSpeedShown = 0;
    state.speedMphInt = 50;
    state.trainPosition = 3.99;
    update();
    EXPECT_EQ(state.stripSpan, 4);
    EXPECT_EQ(state.lastSpeedShown, 0);
    state.trainPosition = 4.01;
    update();
    EXPECT_EQ(state.stripStart, 0);
    EXPECT_EQ(state.stripSpan, 8);
    EXPECT_EQ(state.lastSpeedShown, -10);
    state.trainPosition = 8.02;
    update();
    EXPECT_EQ(state.stripStart, 8);
    // An approach zooms in; its end goes back to paging.
    state.nextSlackPos = 10.0;
    state.stopKind = 1;
    update();
    EXPECT_NEAR(state.stripStart, 8.6, 1e-9);
    EXPECT_EQ(state.stripSpan, 2.5);
    state.stopKind = 0;
    state.trainPosition = 10.3;
    update();
    EXPECT_EQ(state.stripStart, 8);
    EXPECT_EQ(state.stripSpan, 8);
}

TEST_F(RouteStripTest, AQuietTickMovesOnlyTheMarkerAndTheTrace) {
    useRealRoute();
    state.trainPosition = 1.0;
    update();
    const auto before = snapshot();
    const std::uint64_t drawn = gfx.drawCount();
    state.trainPosition = 1.05;
    update();
    EXPECT_LE(gfx.drawCount() - drawn, 2u); // erase and draw the marker
    const std::uint8_t* now = gfx.pixels(gfx.activePage());
    for (int y = 0; y < Surface::Height; ++y)
        for (int x = 0; x < Surface::Width; ++x) {
            if (y == state.stripY) continue;
            ASSERT_EQ(now[y * Surface::Width + x], (*before)[y * Surface::Width + x])
                << x << "," << y;
        }
    // The old head became track again and the new one is red.
    EXPECT_EQ(gfx.getPixel(20 + 150, 30), LightRed);
    EXPECT_EQ(gfx.getPixel(20 + 157, 30), LightRed);
    EXPECT_EQ(gfx.getPixel(20 + 120, 30), White);
    // Standing still draws nothing at all.
    const std::uint64_t still = gfx.drawCount();
    update();
    EXPECT_EQ(gfx.drawCount(), still);
    // With the trace shown, a still tick adds one trace segment.
    state.stopKind = 3;
    state.nextStopPos = 2.43;
    state.stationLeadIn = 2.1;
    update();
    EXPECT_TRUE(state.traceActive);
    const std::uint64_t traced = gfx.drawCount();
    update();
    EXPECT_EQ(gfx.drawCount() - traced, 1u);
}

TEST_F(RouteStripTest, InvalidationRedrawsInPlace) {
    useRealRoute();
    state.trainPosition = 5.0;
    update();
    const Real start = state.stripStart;
    gfx.clearDevice();
    invalidateCabDisplay(state);
    update();
    EXPECT_EQ(state.stripStart, start);
    EXPECT_EQ(gfx.getPixel(5, 5), Cyan);
    EXPECT_EQ(state.lastSpeedShown, -10);
}

TEST_F(RouteStripTest, TrainMarkerIsCutAtTheLeftEnd) {
    useEmptyRoute();
    state.trainLength = 0.3; // 45 pixels on a 4-mile page
    state.trainPosition = 0.1;
    update();
    EXPECT_EQ(state.trainLengthPx, 45);
    EXPECT_EQ(state.trainMarkX, 35);
    EXPECT_EQ(countPixels(gfx, 20, 30, 35, 30, LightRed), 16);
    EXPECT_EQ(gfx.getPixel(19, 30), Cyan);
    // Left of the strip's start the train stands at the left end.
    state.stopKind = 3;
    state.nextStopPos = 2.5;
    state.stationLeadIn = 2.1; // the strip starts at 0.4
    update();
    EXPECT_EQ(state.trainMarkX, 20);
    EXPECT_EQ(gfx.getPixel(20, 30), LightRed);
    EXPECT_EQ(gfx.getPixel(19, 30), Cyan);
    EXPECT_EQ(gfx.getPixel(21, 30), White);
}

TEST_F(RouteStripTest, MileagesAndTheEndOfTheRoute) {
    useEmptyRoute();
    // Near the end the track stops at routeEnd and so does the right mileage.
    state.trainPosition = 73.0;
    state.speedMphInt = 60;
    update();
    EXPECT_EQ(state.stripStart, 72);
    EXPECT_EQ(gfx.getPixel(340, 30), White);
    EXPECT_EQ(gfx.getPixel(341, 30), Cyan);
    EXPECT_TRUE(textOn(gfx, 20 - 10, 51, " 72.0", White, Cyan));
    EXPECT_TRUE(textOn(gfx, 340 - 40, 51, " 76.3", White, Cyan));
    // Left of the origin no left mileage is written.
    state.trainPosition = 0.2;
    state.restrictiveSignalAhead = true;
    state.signalRedraw = true;
    update();
    EXPECT_NEAR(state.stripStart, -0.3, 1e-9);
    EXPECT_EQ(countPixels(gfx, 0, 50, 100, 60, White), 0);
    EXPECT_TRUE(textOn(gfx, 620 - 40, 51, "  2.2", White, Cyan));
    // Below 10 miles the first digit stands at x 16 to 20.
    state.restrictiveSignalAhead = false;
    state.speedMphInt = 0;
    state.signalRedraw = true;
    update();
    EXPECT_TRUE(textOn(gfx, 0, 51, "  0.0", White, Cyan));
}

TEST_F(RouteStripTest, LabelsAlternateAndKeepInsideTheStrip) {
    useEmptyRoute();
    state.locationTable[1] = {0.0, "Origin", 3, 0};
    state.locationTable[2] = {0.1, "A Rather Long Junction Name", 0, 0}; // 27 characters
    state.locationTable[3] = {2.0, "Middle", 3, 0};
    state.locationTable[4] = {2.5, "Loop", 9, 1}; // no symbol, no label
    state.locationTable[5] = {3.9, "Another Long Name Here", 3, 0};
    state.locationTable[6] = {999.99, "", 0, 0};
    update();
    // Origin below (centred would cross the left end), the long name above
    // and flush left, Middle below and centred, the last above and flush right.
    EXPECT_TRUE(textOn(gfx, 20, 41, "Origin", White, Cyan));
    EXPECT_TRUE(textOn(gfx, 20, 11, "A Rather Long Junction Name", White, Cyan));
    EXPECT_TRUE(textOn(gfx, 320 - 24, 41, "Middle", White, Cyan));
    EXPECT_TRUE(textOn(gfx, 620 - 22 * 8, 11, "Another Long Name Here", White, Cyan));
    // With an approach shown every label goes below the line.
    state.stopKind = 3;
    state.nextStopPos = 3.0;
    state.stationLeadIn = 2.1;
    update();
    EXPECT_EQ(countPixels(gfx, 0, 0, 639, 20, White), 0);
}

TEST_F(RouteStripTest, HeightProfileOfALevelStretchAndOfOneGradient) {
    useEmptyRoute();
    update();
    EXPECT_EQ(countPixels(gfx, 20, 120, 620, 120, White), 601);
    EXPECT_EQ(countPixels(gfx, 0, 75, 639, 119, White), 0);
    EXPECT_TRUE(textOn(gfx, 320 - 20, 130, "Level", White, Cyan));
    expectMatchesReference(gfx, "lineside/profile_level");

    // 1 in 200 rising over the whole page: from (20,125) to (620,75).
    state.gradientTable[1] = {1.0, 200};
    state.gradientTable[2] = {999.99, 0};
    state.trainPosition = 2.0;
    state.speedMphInt = 50;
    state.signalRedraw = true;
    update();
    EXPECT_EQ(state.stripStart, 0);
    state.signalRedraw = true;
    state.trainPosition = 9.0;
    update();
    EXPECT_EQ(state.stripStart, 8);
    EXPECT_EQ(gfx.getPixel(20, 125), White);
    EXPECT_EQ(gfx.getPixel(620, 75), White);
    EXPECT_EQ(gfx.getPixel(320, 100), White);
    EXPECT_TRUE(textOn(gfx, 320 - 20, 130, "  200", White, Cyan));
    expectMatchesReference(gfx, "lineside/profile_gradient");

    // Falling is drawn the other way up.
    state.gradientTable[1] = {1.0, -330};
    state.lastStripStart = 900;
    update();
    EXPECT_EQ(gfx.getPixel(20, 75), White);
    EXPECT_EQ(gfx.getPixel(620, 125), White);
    EXPECT_TRUE(textOn(gfx, 320 - 20, 130, "  330", White, Cyan));
}

TEST_F(RouteStripTest, HeightProfileBreaksAtEachGradient) {
    useEmptyRoute();
    // Level from 0 to 1, 1 in 100 up to 3, 1 in 100 down after it; on a
    // 4-mile page: heights 0, 0, 0.02, 0.01; range 0.02.
    state.gradientTable[1] = {1.0, 100};
    state.gradientTable[2] = {3.0, -100};
    state.gradientTable[3] = {999.99, 0};
    update();
    EXPECT_EQ(gfx.getPixel(20, 125), White);
    EXPECT_EQ(gfx.getPixel(170, 125), White);
    EXPECT_EQ(gfx.getPixel(470, 75), White);
    EXPECT_EQ(gfx.getPixel(620, 100), White);
    EXPECT_TRUE(textOn(gfx, 95 - 20, 130, "Level", White, Cyan));
    EXPECT_TRUE(textOn(gfx, 320 - 20, 130, "  100", White, Cyan));
    EXPECT_TRUE(textOn(gfx, 545 - 20, 130, "  100", White, Cyan));
}

TEST_F(RouteStripTest, SpeedTraceFollowsTheTrain) {
    useEmptyRoute();
    state.trainPosition = 10.0;
    state.trainSpeed = 76;
    state.speedMphInt = 76;
    state.restrictiveSignalAhead = true;
    state.signalRedraw = true;
    update();
    EXPECT_TRUE(state.traceActive);
    EXPECT_NEAR(state.traceScale, 50.0 / 95.0, 1e-12);
    // 76 mph is 40 pixels up; the pen starts at the left end and follows.
    EXPECT_EQ(state.tracePenX, 20 + 120);
    EXPECT_EQ(state.tracePenY, 100);
    EXPECT_TRUE(textOn(gfx, 20, 80, "Speed", White, Cyan));
    EXPECT_EQ(countPixels(gfx, 20, 140, 620, 140, White), 601);
    state.trainPosition = 10.125;
    state.trainSpeed = 38;
    update();
    EXPECT_EQ(state.tracePenX, 20 + 150);
    EXPECT_EQ(state.tracePenY, 120);
    EXPECT_EQ(gfx.getPixel(170, 120), White);
    // The graph switched off shows the profile even on an approach.
    state.speedGraphOn = false;
    invalidateCabDisplay(state);
    update();
    EXPECT_FALSE(state.traceActive);
    EXPECT_EQ(countPixels(gfx, 20, 120, 620, 120, White), 601);
}

TEST_F(RouteStripTest, PeriodStylesFollowTheYear) {
    useEmptyRoute();
    state.locationTable[2] = {1.0, "", 4, 0}; // AWS gap ends: a board
    state.locationTable[3] = {3.0, "", 5, 0}; // AWS gap starts: a struck disc
    state.locationTable[4] = {999.99, "", 0, 0};
    state.lineSpeedTable[1] = {2.0, 75};
    state.lineSpeedTable[2] = {999.99, 125};
    struct Case {
        const char* year;
        bool awsBoards;
        bool laterBoards;
    };
    const Case cases[] = {
        {"1980", false, false}, {"1988", false, false}, {"1989", true, false},
        {"1990", true, true},   {"1995", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        state.yearText = c.year;
        state.lastStripStart = 900;
        update();
        // Board at x 170, disc at x 470, both around y 15.
        EXPECT_EQ(gfx.getPixel(170 - 11, 10), c.awsBoards ? White : Cyan);
        EXPECT_EQ(gfx.getPixel(470, 7), c.awsBoards ? White : Cyan);
        EXPECT_EQ(gfx.getPixel(470 - 6, 21), c.awsBoards ? Red : Cyan);
        // The line-speed board at x 320: a yellow ring, or a white disc in a red ring.
        EXPECT_EQ(gfx.getPixel(320 - 10, 7), c.laterBoards ? Red : Yellow);
        EXPECT_EQ(gfx.getPixel(320 - 8, 7), c.laterBoards ? White : Cyan);
    }
}

TEST_F(RouteStripTest, ACautionComingInSightPlacesTheStripOnTheSignal) {
    useEmptyRoute();
    state.trainPosition = 5.0;
    state.speedMphInt = 70;
    update();
    EXPECT_EQ(state.stripStart, 0);
    EXPECT_EQ(state.stripSpan, 8);
    // The signal step found a caution ahead; the view takes it up once the
    // signal is in sight and the strip follows in the same tick.
    state.restrictiveSignalAhead = true;
    state.linesideRedraw = true;
    state.signalAspect = 2;
    state.nextSignalIndex = 1;
    state.nextSignalPos = 5.8;
    updateLinesideView(game);
    update();
    EXPECT_EQ(state.stripSpan, 8); // out of sight: nothing yet
    state.trainPosition = 5.4;
    updateLinesideView(game);
    EXPECT_TRUE(state.signalRedraw);
    update();
    EXPECT_FALSE(state.signalRedraw);
    EXPECT_NEAR(state.stripStart, 4.9, 1e-9);
    EXPECT_EQ(state.stripSpan, 2.5);
    EXPECT_TRUE(state.traceActive);
}

TEST_F(RouteStripTest, PixelOffsetsStayWithinSixteenBits) {
    // The smallest span a saved game may hold and a distance across the
    // whole route: the screen x of the train marker must still fit its field.
    state.stripSpan = 0.01;
    const int px = toStripPixels(state, 900);
    EXPECT_GT(px, 0);
    EXPECT_LE(state.stripX + px, 32767);
}

// Pictures of the strip on its own, on a black screen.
class StripPictures : public RouteStripTest {
protected:
    void SetUp() override {
        RouteStripTest::SetUp();
        useRealRoute();
    }
};

TEST_F(StripPictures, StartOfARun) {
    update();
    EXPECT_EQ(state.stripStart, 0);
    EXPECT_EQ(state.stripSpan, 4);
    expectMatchesReference(gfx, "lineside/strip_start");
}

TEST_F(StripPictures, EightMilePageIn1990) {
    state.yearText = "1990";
    state.electricTraction = true;
    state.trainPosition = 17.3;
    state.speedMphInt = 90;
    update();
    EXPECT_EQ(state.stripStart, 16);
    expectMatchesReference(gfx, "lineside/strip_page8_1990");
}

TEST_F(StripPictures, ApproachToASlack) {
    state.trainPosition = 11.0;
    state.trainSpeed = 80;
    state.stopKind = 1;
    state.nextSlackPos = 12.0;
    state.slackEndPos = 12.3;
    state.approachSpeed = 40;
    update();
    EXPECT_TRUE(textOn(gfx, 620 - 8 * 49, 61, "Approaching temporary speed restriction to 40 mph",
                       Yellow, Black));
    expectMatchesReference(gfx, "lineside/strip_slack");
}

TEST_F(StripPictures, ApproachToAPermanentReductionInBothStyles) {
    // The first reduction after the 100 mph stretch, wherever the route has it.
    int i = 2;
    while (i < LineSpeedTable::capacity &&
           !(state.lineSpeedTable[i].speed < state.lineSpeedTable[i - 1].speed &&
             state.lineSpeedTable[i].position > 5))
        ++i;
    const LineSpeedEntry reduction = state.lineSpeedTable[i];
    state.nextLineSpeedPos = reduction.position;
    state.approachSpeed = reduction.speed;
    state.trainPosition = reduction.position - 1.5;
    state.trainSpeed = 90;
    state.stopKind = 2;
    update();
    FixedText<64> message("Approaching permanent speed restriction to ");
    message += intText(reduction.speed, 0).view();
    message += " mph";
    EXPECT_TRUE(
        textOn(gfx, 620 - 8 * static_cast<int>(message.size()), 61, message, Yellow, Black));
    expectMatchesReference(gfx, "lineside/strip_reduction_1980");
    state.yearText = "1990";
    state.lastStripStart = 900;
    update();
    expectMatchesReference(gfx, "lineside/strip_reduction_1990");
}

TEST_F(StripPictures, ApproachToAStationStop) {
    state.trainPosition = 26.0;
    state.trainSpeed = 60;
    state.stopKind = 3;
    state.stationLeadIn = 2.1;
    update();
    EXPECT_NEAR(state.stripStart, state.nextStopPos - 2.1, 1e-9);
    EXPECT_TRUE(textOn(gfx, 620 - 8 * 24, 61, "Approaching station stop", Yellow, Black));
    // The platform ends at the stopping point, 0.22 miles long.
    const int P = 20 + toStripPixels(state, state.nextStopPos - state.stripStart);
    EXPECT_EQ(gfx.getPixel(P, 25), LightGrey);
    EXPECT_EQ(gfx.getPixel(P - 52, 25), LightGrey);
    EXPECT_EQ(gfx.getPixel(P - 53, 25), Cyan);
    EXPECT_EQ(gfx.getPixel(P + 1, 25), Cyan);
    expectMatchesReference(gfx, "lineside/strip_station");
}

TEST_F(StripPictures, RestrictiveSignalWithTheSpeedTrace) {
    state.trainPosition = 14.0;
    state.trainSpeed = 85;
    state.speedMphInt = 85;
    state.restrictiveSignalAhead = true;
    state.signalRedraw = true;
    update();
    // The driver brakes for the caution: a tick of clock x2 at a time.
    for (int tick = 0; tick < 30; ++tick) {
        state.trainSpeed -= 1.5;
        state.speedMphInt = static_cast<Int16>(state.trainSpeed + 0.5);
        state.trainPosition += state.trainSpeed * 2 / 3600;
        update();
    }
    EXPECT_NEAR(state.stripStart, 13.5, 1e-9);
    expectMatchesReference(gfx, "lineside/strip_signal_trace");
}

TEST_F(StripPictures, EndOfTheRoute) {
    state.trainPosition = 75.5;
    state.speedMphInt = 60;
    update();
    EXPECT_EQ(state.stripStart, 72);
    EXPECT_EQ(state.stripSpan, 8);
    EXPECT_EQ(gfx.getPixel(20 + 320, 30), White);
    EXPECT_EQ(gfx.getPixel(20 + 324, 30), Cyan); // past the last station's square
    expectMatchesReference(gfx, "lineside/strip_route_end");
}

} // namespace
} // namespace vk::test
