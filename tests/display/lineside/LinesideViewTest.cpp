#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "LinesideSupport.h"
#include "display/CabScreen.h"
#include "display/LinesideView.h"
#include "support/ReferenceImage.h"

namespace vk::test {
namespace {

// Distances to the signal for the far and near pictures: d 13 (s 1, u 2) and
// d 49 (s 4, u 5).
constexpr Real far = 0.45;
constexpr Real near = 0.0;

class LinesideViewTest : public CabFixture {
protected:
    void SetUp() override {
        CabFixture::SetUp();
        useEmptyRoute();
        state.trainPosition = 0.0; // distances exact as written
        state.nextSignalIndex = 5;
        state.nextSignalPos = far;
        state.nextLineSpeedIndex = 1;
        state.nextLineSpeedPos = 999.99;
        state.nextSlackIndex = 1;
        state.nextSlackPos = 999.99;
        state.slackEndPos = 0;
        // Both boards already shown once, so neither clears the other.
        state.lastLineSpeedIndex = 1;
        state.lastSlackIndex = 1;
    }

    // The view rebuilt for a signal at `distance` with this type, aspect and route.
    void showSignal(int type, int aspect, int route, Real distance) {
        state.nextSignalType = static_cast<Code8>(type);
        state.signalAspect = static_cast<Code8>(aspect);
        state.nextSignalRoute = static_cast<Code8>(route);
        state.nextSignalPos = state.trainPosition + distance;
        state.lastSignalIndexShown = 0;
        updateLinesideView(game);
    }

    // The board area rebuilt with the line-speed board at `lineSpeedDistance`
    // and the slack `slackDistance` ahead; the signal is out of sight.
    void showBoards(Real lineSpeedDistance, Real slackDistance, Real slackEnd = 0) {
        state.nextSignalPos = state.trainPosition + 3;
        state.nextLineSpeedPos = state.trainPosition + lineSpeedDistance;
        state.nextSlackPos = state.trainPosition + slackDistance;
        state.slackEndPos = slackEnd;
        state.lastSignalIndexShown = 0;
        updateLinesideView(game);
    }
};

TEST_F(LinesideViewTest, NearnessFromTheDistance) {
    struct Case {
        Real distance;
        int d;
    };
    const Case cases[] = {{0.0, 49}, {0.45, 13}, {0.5, 9}, {0.6, 1},
                          {0.61, 1}, {0.62, 0},  {1.0, 0}, {5.0, 0}};
    for (const Case& c : cases) {
        state.nextSignalPos = state.trainPosition + c.distance;
        EXPECT_EQ(signalDistanceStep(state), c.d) << c.distance;
    }
}

TEST_F(LinesideViewTest, HeadAndLampsGrowAsTheTrainApproaches) {
    // 0.45 miles: a head 5 pixels wide (x 58-62) with lamps of radius 1;
    // base line 229, post height 8, so the red lamp is centred at (60, 220).
    showSignal(0, 3, 0, far);
    EXPECT_EQ(countPixels(gfx, 50, 207, 70, 207, Black), 5);
    EXPECT_EQ(gfx.getPixel(58, 207), Black);
    EXPECT_EQ(gfx.getPixel(63, 207), LightGrey);
    EXPECT_EQ(countPixels(gfx, 50, 220, 70, 220, LightRed), 3);
    // At the signal: 11 pixels wide (x 55-65), lamps of radius 4; base line
    // 244, post height 32, red lamp centred at (60, 211).
    showSignal(0, 3, 0, near);
    EXPECT_EQ(countPixels(gfx, 40, 177, 80, 177, Black), 11);
    EXPECT_EQ(gfx.getPixel(55, 177), Black);
    EXPECT_EQ(gfx.getPixel(66, 177), LightGrey);
    EXPECT_EQ(countPixels(gfx, 40, 211, 80, 211, LightRed), 9);
    // Beyond half a mile only the grey panel is left.
    showSignal(0, 3, 0, 0.55);
    EXPECT_EQ(countPixels(gfx, 0, 145, 80, 260, LightGrey), 81 * 116);
}

TEST_F(LinesideViewTest, AspectsLightTheirLamps) {
    // Lamp n of a near picture is centred at (60, 211 - 10 (n - 1)); a ring
    // shows its colour at x 56 and black at the centre.
    struct Case {
        int type;
        int aspect;
        int lamp[4];  // colours at the centres of lamps 1 to 4 (-1: no such lamp)
        int ringEdge; // colour at the left edge of lamp 2, when it is a ring
    };
    const int K = Black, R = LightRed, G = LightGreen, Y = Yellow, none = -1;
    const Case cases[] = {
        {0, 0, {K, K, G, K}, none},
        {0, 1, {K, Y, K, Y}, none},
        {0, 2, {K, Y, K, K}, none},
        {0, 3, {R, K, K, K}, none},
        {1, 1, {K, K, K, K}, Y},
        {1, 2, {K, K, K, K}, Y},
        {1, 3, {R, K, K, K}, none},
        {3, 1, {Y, K, Y, none}, none},
        {3, 3, {K, K, K, none}, none},
        {4, 0, {K, G, K, none}, none},
        {5, 1, {K, Y, K, none}, none},
        {6, 2, {K, K, K, none}, Y},
        {7, 0, {K, K, G, none}, none},
        {8, 3, {R, K, none, none}, none},
        {9, 0, {K, G, none, none}, none},
        {10, 1, {Y, K, none, none}, none},
        {11, 3, {K, K, none, none}, none},
        {12, 2, {K, Y, none, none}, none},
        {13, 3, {R, K, none, none}, none},
        {14, 3, {R, none, none, none}, none},
        {14, 0, {K, none, none, none}, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.aspect));
        showSignal(c.type, c.aspect, 0, near);
        for (int n = 1; n <= 4; ++n) {
            if (c.lamp[n - 1] == none) continue;
            EXPECT_EQ(gfx.getPixel(60, 211 - 10 * (n - 1)), c.lamp[n - 1]) << "lamp " << n;
        }
        if (c.ringEdge != none) {
            EXPECT_EQ(gfx.getPixel(56, 201), c.ringEdge); // lamp 2
        }
    }
}

TEST_F(LinesideViewTest, JunctionIndicatorAtTheTwoLargestSizes) {
    // Right-hand indicator of a four-lamp head: left of x 66 is the head, the
    // indicator reaches out to x 80; count what it puts right of the head.
    struct Case {
        Real distance;
        int type;
        int route;
        int aspect;
        bool drawn;
        int lit;
    };
    const Case cases[] = {
        {0.255, 0, 2, 0, false, 0}, // s 2
        {0.18, 0, 2, 0, true, 5},   // s 3
        {near, 0, 2, 0, true, 5},   // s 4
        {near, 0, 2, 3, true, 0},   // red: the indicator is dark
        {near, 0, 3, 0, false, 0},  // route 3 has no indicator
        {near, 14, 2, 0, false, 0}, // nor has type 14
        {near, 8, 1, 1, true, 5},   // leaning left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        showSignal(c.type, c.aspect, c.route, c.distance);
        const int d = signalDistanceStep(state);
        const int u = d / 10 + 1;
        // The region beside the head on the indicator's side.
        const int x1 = c.route == 1 ? 0 : 60 + u + 1;
        const int x2 = c.route == 1 ? 60 - u - 1 : 80;
        const int black = countPixels(gfx, x1, 145, x2, 260, Black);
        const int white = countPixels(gfx, 0, 145, 80, 260, White);
        EXPECT_EQ(black > 0, c.drawn);
        EXPECT_EQ(white, c.lit);
    }
}

TEST_F(LinesideViewTest, SemaphoreArmsAtCaution) {
    // Types 25 to 28 at aspect 2: the stop arm (pivot (61,170)) is cleared,
    // the distant arm (pivot (61,185)) stays horizontal, x 45-61, y 185-189.
    for (int type = 25; type <= 28; ++type) {
        SCOPED_TRACE(type);
        showSignal(type, 2, 0, near);
        EXPECT_EQ(countPixels(gfx, 54, 185, 61, 189, Yellow), 8 * 5);
        EXPECT_LT(countPixels(gfx, 46, 170, 61, 174, Red), 16);
        showSignal(type, 3, 0, near);
        EXPECT_GE(countPixels(gfx, 46, 170, 61, 174, Red), 4 * 15);
    }
}

TEST_F(LinesideViewTest, RebuiltOnlyWhenIndexSizeOrAspectChanges) {
    showSignal(0, 0, 0, far);
    std::uint64_t drawn = gfx.drawCount();
    updateLinesideView(game);
    EXPECT_EQ(gfx.drawCount(), drawn);
    // A few yards nearer the post grows: rebuilt.
    state.trainPosition += 0.02;
    updateLinesideView(game);
    EXPECT_GT(gfx.drawCount(), drawn);
    EXPECT_EQ(state.lastSignalSize, (2 * signalDistanceStep(state)) / 3);

    // An aspect change out of sight rebuilds the panel every tick, and is
    // taken up, with the request to place the strip anew, once in sight.
    showSignal(0, 0, 0, 0.58);
    state.signalAspect = 2;
    state.linesideRedraw = true;
    for (int tick = 0; tick < 3; ++tick) {
        drawn = gfx.drawCount();
        updateLinesideView(game);
        EXPECT_GT(gfx.drawCount(), drawn);
        EXPECT_EQ(state.lastAspectShown, 0);
        EXPECT_TRUE(state.linesideRedraw);
        EXPECT_FALSE(state.signalRedraw);
    }
    state.trainPosition += 0.1;
    updateLinesideView(game);
    EXPECT_EQ(state.lastAspectShown, 2);
    EXPECT_FALSE(state.linesideRedraw);
    EXPECT_TRUE(state.signalRedraw);
    drawn = gfx.drawCount();
    updateLinesideView(game);
    EXPECT_EQ(gfx.drawCount(), drawn);
    // Far from any signal the panel stays still.
    showSignal(0, 2, 0, 2.0);
    drawn = gfx.drawCount();
    state.trainPosition += 0.3;
    updateLinesideView(game);
    EXPECT_EQ(gfx.drawCount(), drawn);
}

TEST_F(LinesideViewTest, LineSpeedBoardSizesAndStyles) {
    state.lineSpeedTable[1] = {12.0, 75};
    state.lineSpeedTable[2] = {999.99, 125};
    struct Case {
        Real distance;
        const char* year;
        int ringColour; // at the left edge of the ring, 3 sz to the left of 35
        bool figures;   // only at sizes 4 and 5
    };
    const Case cases[] = {
        {0.44, "1980", Yellow, false}, {0.2, "1980", Yellow, false}, {0.08, "1980", Yellow, true},
        {0.005, "1980", Yellow, true}, {0.2, "1990", Red, false},    {0.005, "1990", Red, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.year) + " " + std::to_string(c.distance));
        state.yearText = c.year;
        showBoards(c.distance, 50);
        const int sz = state.lastLineSpeedBoardSize;
        EXPECT_EQ(gfx.getPixel(35 - 3 * sz, 230), c.ringColour);
        if (c.figures) {
            const int figureColour = c.ringColour == Yellow ? Yellow : Black;
            EXPECT_TRUE(textOn(gfx, 27, 226, "75", figureColour,
                               c.ringColour == Yellow ? LightGrey : White));
        } else {
            EXPECT_EQ(gfx.getPixel(35, 230), c.ringColour == Yellow ? LightGrey : White);
        }
    }
    // The table's end is more than 200 miles ahead: no board.
    state.nextLineSpeedIndex = 2;
    showBoards(989.99, 50);
    EXPECT_EQ(state.lastLineSpeedBoardSize, 0);
    EXPECT_EQ(countPixels(gfx, 0, 145, 80, 260, LightGrey), 81 * 116);
}

// The board that shows for the slack at distance D (and the slack's end).
TEST_F(LinesideViewTest, SlackBoardFollowsTheTrainThroughTheSlack) {
    state.approachSpeed = 20;
    struct Case {
        const char* what;
        Real slackAhead;
        Real slackEndAhead; // 0: not in a slack
        int yellow;         // pixels of the warning board's yellow bar
        int board;          // pixels of the blue board with its lamps and letters
    };
    const Case cases[] = {
        {"far off", 1.5, 0, 0, 0},
        {"inside a slack, cursor moved on", 5.0, 0.3, 0, 25},    // termination, sz 2
        {"warning board", 1.0, 0, 13 * 3 - 2, 9 * 5 + 2},        // sz 2, two lamp pixels
        {"warning board not yet in sight", 1.3, 0, 0, 0},        // sz 0
        {"speed board", 0.3, 0, 0, 9 * 7},                       // sz 2
        {"speed board not yet in sight", 0.7, 0, 0, 0},          // sz 0
        {"at the slack: termination board", 0.0, 0.3, 0, 25},    // sz 2
        {"termination board close by", -0.1, 0.005, 0, 11 * 11}, // sz 5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        showBoards(500, c.slackAhead,
                   c.slackEndAhead == 0 ? 0 : state.trainPosition + c.slackEndAhead);
        EXPECT_EQ(countPixels(gfx, 0, 145, 80, 260, Yellow), c.yellow);
        EXPECT_EQ(countPixels(gfx, 0, 145, 80, 260, Blue) +
                      countPixels(gfx, 0, 145, 80, 260, White),
                  c.board);
    }
}

TEST_F(LinesideViewTest, NoBoardsInATunnel) {
    state.inTunnel = true;
    state.lineSpeedTable[1] = {10.1, 75};
    state.approachSpeed = 40;
    showBoards(0.1, 0.3);
    // The slack board's area is cleared in black, nothing drawn on it.
    EXPECT_EQ(countPixels(gfx, 20, 200, 50, 260, Black), 31 * 61);
    EXPECT_EQ(countPixels(gfx, 0, 145, 19, 260, LightGrey), 20 * 116);
    // With the signal near the start of the route (at 0.6 miles or less) the
    // boards' area is not cleared.
    state.trainPosition = 0.1;
    state.nextSignalPos = 0.5;
    state.nextLineSpeedPos = 0.2;
    state.nextSlackPos = 0.4;
    state.lastSignalIndexShown = 0;
    updateLinesideView(game);
    EXPECT_GT(state.lastSlackBoardSize, 0);
    EXPECT_EQ(countPixels(gfx, 20, 200, 50, 260, LightGrey), 31 * 61);
    // Out of the tunnel the boards come back.
    state.inTunnel = false;
    state.trainPosition = 0.0;
    showBoards(0.1, 0.3);
    EXPECT_GT(countPixels(gfx, 20, 200, 50, 260, Blue), 0);
}

// Composite pictures: the view's region around the signal copied cell by
// cell onto one sheet, with the type numbers above the columns.
class SignalSheets : public LinesideViewTest {
protected:
    void SetUp() override {
        LinesideViewTest::SetUp();
        sheet->setFillStyle(1, Black);
        sheet->bar(0, 0, Surface::MaxX, Surface::MaxY);
        sheet->setColor(White);
    }

    void copyCell(int x1, int y1, int x2, int y2, int toX, int toY) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                sheet->putPixel(toX + x - x1, toY + y - y1, gfx.getPixel(x, y));
    }

    void header(int x, int type) { sheet->outTextXY(x, 0, std::to_string(type)); }

    std::unique_ptr<Surface> sheet = std::make_unique<Surface>();
};

TEST_F(SignalSheets, EveryTypeFar) {
    // Rows: aspects 0 to 3, then aspect 0 on route 1 and on route 2.
    const int rows[][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {0, 2}};
    for (int type = 0; type <= 28; ++type) {
        header(type * 22, type);
        for (int r = 0; r < 6; ++r) {
            showSignal(type, rows[r][0], rows[r][1], far);
            copyCell(49, 194, 70, 233, type * 22, 10 + r * 42);
        }
    }
    expectMatchesReference(*sheet, "lineside/signals_far");
}

TEST_F(SignalSheets, ColourLightsNear) {
    for (int type = 0; type <= 14; ++type) {
        header(type * 42, type);
        for (int aspect = 0; aspect <= 3; ++aspect) {
            showSignal(type, aspect, 0, near);
            copyCell(40, 174, 80, 250, type * 42, 10 + aspect * 80);
        }
    }
    expectMatchesReference(*sheet, "lineside/colour_lights_near");
}

TEST_F(SignalSheets, JunctionIndicatorsNear) {
    // One type of each head size, on route 1 and 2, clear and at danger.
    const int types[] = {0, 3, 5, 8, 10, 12, 14};
    int column = 0;
    for (int type : types) {
        for (int route = 1; route <= 2; ++route, ++column) {
            header(column * 42, type);
            for (int row = 0; row < 2; ++row) {
                showSignal(type, row == 0 ? 0 : 3, route, near);
                copyCell(40, 150, 80, 250, column * 42, 10 + row * 104);
            }
        }
    }
    expectMatchesReference(*sheet, "lineside/junction_indicators_near");
}

TEST_F(SignalSheets, SemaphoresNear) {
    // Rows: clear on route 1, caution on route 2, danger.
    const int rows[][2] = {{0, 1}, {2, 2}, {3, 0}};
    for (int type = 15; type <= 28; ++type) {
        const int column = type - 15;
        header(column * 45, type);
        for (int r = 0; r < 3; ++r) {
            showSignal(type, rows[r][0], rows[r][1], near);
            copyCell(22, 154, 66, 250, column * 45, 10 + r * 100);
        }
    }
    expectMatchesReference(*sheet, "lineside/semaphores_near");
}

TEST_F(SignalSheets, BoardsAtEachSize) {
    // Rows: the line-speed board in 1980 and 1990, the slack's warning, speed
    // and termination boards; columns: sizes 1 to 5.
    state.lineSpeedTable[1] = {12.0, 75};
    state.approachSpeed = 40;
    const Real distance[] = {0.44, 0.32, 0.2, 0.08, 0.005};
    for (int sz = 1; sz <= 5; ++sz) {
        const Real e = distance[sz - 1];
        const int x = (sz - 1) * 40;
        sheet->outTextXY(x, 0, std::to_string(sz));
        state.yearText = "1980";
        showBoards(e, 50);
        copyCell(18, 212, 52, 248, x, 10);
        state.yearText = "1990";
        showBoards(e, 50);
        copyCell(18, 212, 52, 248, x, 50);
        showBoards(500, 0.7 + e + 1e-9);
        copyCell(18, 212, 52, 248, x, 90);
        showBoards(500, e);
        copyCell(18, 212, 52, 248, x, 130);
        showBoards(500, -0.05, state.trainPosition + e);
        copyCell(18, 212, 52, 248, x, 170);
        EXPECT_EQ(state.lastSlackBoardSize, sz);
    }
    expectMatchesReference(*sheet, "lineside/boards");
}

} // namespace
} // namespace vk::test
