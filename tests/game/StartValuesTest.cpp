/*
 * Checks the state a run begins with and the table of train status texts. The StartValues tests
 * each build a TestGame, call setStartValues on it, and then read the result from the shared
 * SimState, from the random generator or from the drawing surface. Fields or pixels whose reset
 * matters are spoiled before the call, so that values already there cannot pass for a reset. The
 * TrainStatus test needs no game and looks codes up directly.
 */
#include <gtest/gtest.h>

#include "core/TrainStatus.h"
#include "game/StartValues.h"
#include "support/TestGame.h"

namespace vk {
namespace {

TEST(StartValues, ANewRunStandsHeldByItsBrakeAtARedSignal) {
    test::TestGame g({6, 30, 15, 42});
    SimState& s = g.state();
    // Both values differ from those expected below (100 and false), so a call that left either
    // field alone would fail.
    s.score = -5; // anything left over is replaced
    s.quitRequested = true;
    setStartValues(g.game);

    EXPECT_EQ(s.brakeStep, 2);
    EXPECT_EQ(s.powerNotch, 0);
    EXPECT_EQ(s.displayMode, 6);
    EXPECT_EQ(s.messageTimer, -1);
    EXPECT_EQ(s.signalAspect, 3);
    EXPECT_EQ(s.score, 100);
    EXPECT_EQ(s.scoreAtStart, 100);
    EXPECT_FALSE(s.quitRequested);
    EXPECT_EQ(s.clockRate, 2);
    EXPECT_EQ(s.tickDelay, 20);
    EXPECT_EQ(s.lastTickDelay, 20);
    EXPECT_EQ(s.simClock, 0); // tells a new run from a continued one
    EXPECT_EQ(s.timingText, "on time        ");
    EXPECT_EQ(s.yearText, "1980");
    EXPECT_EQ(s.minimumDwell, 30);
    EXPECT_DOUBLE_EQ(s.stationLeadIn, 2.1);
    EXPECT_DOUBLE_EQ(s.stationLeadInEnd, 1.0);
}

TEST(StartValues, CabLayoutAndDisplayCachesMakeTheFirstUpdateDraw) {
    test::TestGame g;
    SimState& s = g.state();
    setStartValues(g.game);

    const int layout[] = {s.stripX,     s.stripY,     s.dialsX,   s.dialsY,
                          s.panelX,     s.panelY,     s.viewX,    s.viewY,
                          s.trackInfoX, s.trackInfoY, s.graphTop, s.graphHeight,
                          s.clockX,     s.stripWidth, s.awsDialX, s.awsDialY};
    const int expected[] = {20,  30,  430, 230, 120, 150, 0,   150,
                            442, 150, 90,  50,  330, 600, 520, 210};
    // The arrays pair up by position, and the index is printed on failure. The bound comes from
    // expected, so a field added to layout alone would go unchecked.
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(layout[i], expected[i]) << i;

    // Each cache differs from the value it mirrors at the start of a run.
    EXPECT_NE(s.lastScoreShown, s.score);
    EXPECT_NE(s.lastClockRateShown, s.clockRate);
    EXPECT_NE(s.lastPowerShown, s.powerNotch);
    EXPECT_NE(s.lastBrakeShown, s.brakeStep);
    EXPECT_NE(s.lastAwsStateShown, s.awsState);
    EXPECT_NE(s.lastAspectShown, s.signalAspect);
    EXPECT_DOUBLE_EQ(s.lastMilepostPos, -10.0);
    EXPECT_EQ(s.lastGradientShown, 1234);
    EXPECT_EQ(s.lastLineSpeedShown, 126);
    EXPECT_EQ(s.lastLineShown, 99);
    EXPECT_DOUBLE_EQ(s.stripSpan, 4.0);
    EXPECT_DOUBLE_EQ(s.lastStripStart, -1.0);
    EXPECT_DOUBLE_EQ(s.lastStripSpan, 25.0);
    EXPECT_DOUBLE_EQ(s.traceScale, 1.0);
    EXPECT_TRUE(s.speedGraphOn);
}

TEST(StartValues, TheStartTimeFixesTheRandomDraws) {
    // A fresh game for each call keeps earlier draws from shifting the sequence; only the start
    // time varies.
    auto drawsFrom = [](TimeOfDay start) {
        test::TestGame g(start);
        setStartValues(g.game);
        std::array<int, 8> draws{};
        for (int& d : draws)
            d = g.game.random(1000);
        return draws;
    };
    EXPECT_EQ(drawsFrom({9, 15, 0, 0}), drawsFrom({9, 15, 0, 0}));
    EXPECT_NE(drawsFrom({9, 15, 0, 0}), drawsFrom({9, 15, 0, 1})); // a hundredth apart
    // Hundredths of a second since midnight: 1 h 2 min 3 s is 3723 s, times 100 plus 4 gives
    // 372304.
    EXPECT_EQ(seedFromTimeOfDay({1, 2, 3, 4}), 372304u);
}

TEST(StartValues, TheScreenIsCleared) {
    test::TestGame g;
    // Painted white first, since a surface that was black already would prove nothing.
    g.surface().setFillStyle(1, White);
    g.surface().bar(0, 0, 639, 349);
    setStartValues(g.game);
    EXPECT_EQ(g.surface().getPixel(320, 175), Black);
    // The last pixel the white bar covered, so clearing one row or column short shows up.
    EXPECT_EQ(g.surface().getPixel(639, 349), Black);
}

TEST(TrainStatus, TextsKeepTheirTrailingBlanksAndUnknownCodesShowNothing) {
    EXPECT_EQ(trainStatus(status::HighGenCurrent).text, "High gen. current  ");
    EXPECT_EQ(trainStatus(status::GearChange).text, "Gear change      ");
    EXPECT_EQ(trainStatus(status::RollingBack).colour, Yellow);
    EXPECT_EQ(trainStatus(status::HighSpeedTrip).colour, LightRed);
    EXPECT_EQ(trainStatus(status::EngineIdling).colour, White);
    // Codes without an entry, up to the largest 8-bit value, must give an empty text.
    EXPECT_TRUE(trainStatus(0).text.empty());
    EXPECT_TRUE(trainStatus(19).text.empty());
    EXPECT_TRUE(trainStatus(255).text.empty());
}

} // namespace
} // namespace vk
