/*
 * Checks what the status panel draws and how its messages and status codes expire. A test sets
 * fields of the game state, calls an update and then looks at exact text, blank areas or reference
 * images at fixed screen positions. Redrawing depends on remembered values such as
 * lastDisplayModeShown and lastMilepostPos, so the tests set these to force a redraw or leave them
 * alone to prove that none happens. Messages and status codes age by one step per update, which
 * makes the number of update calls part of what is tested.
 */
#include <gtest/gtest.h>

#include <string>

#include "DisplayTestSupport.h"
#include "display/StatusPanel.h"
#include "support/ReferenceImage.h"

namespace vk::test {
namespace {

using StatusPanelTest = PanelTest;

// Every driver message once, on the panel of a run just started.
TEST_F(StatusPanelTest, EachDriverMessage) {
    state.timingText = "2 mins late    ";
    state.nextLineSpeed = 60;
    state.lineSpeedExcess = 12;
    state.delayText = "Delayed loading mail";
    for (int mode = 0; mode <= 15; ++mode) {
        SCOPED_TRACE(mode);
        gfx.clearDevice();
        // Clearing the screen does not touch the remembered values, so they are put back to the
        // same figures before each picture. Otherwise a block could count as already shown and be
        // missing from the image.
        state.lastMilepostPos = -10;
        state.lastTimingPosShown = 0;
        state.lastScoreShown = 0;
        state.lastClockRateShown = 1;
        state.displayMode = static_cast<Code8>(mode);
        // The remembered mode has to differ from the current one for the message to count as new:
        // mode 0 is paired with 1, the others with 0.
        state.lastDisplayModeShown = static_cast<Code8>(mode == 0 ? 1 : 0);
        drawPanelHeader(game);
        expectMatchesReference(gfx, "display/message" + std::to_string(mode));
    }
}

TEST_F(StatusPanelTest, MessageLinesAreDrawnExactly) {
    struct Case {
        Code8 mode;
        const char* line1;
        int colour1;
        const char* line2;
        int colour2;
    };
    state.nextLineSpeed = 60;
    state.lineSpeedExcess = 7;
    const Case cases[] = {
        {0, "1D13 04.09 Kings Cross - Leeds", White, "Running on time        ", White},
        {3, "Advance warning: reduction", Yellow, "of line speed to  60 mph", Yellow},
        {6, "1D13 due to depart 04:09:00", White, "Waiting for signal to clear", White},
        {9, "OFFICIAL REPRIMAND: You have", LightRed, "exceeded the line speed by   7 mph",
         LightRed},
        {10, "Held at red signal", White, "Control:\"Expect a short delay\"", White},
        {11, "1D13 04.09 Kings Cross - Leeds", White, "\"Right away\" from guard", LightGreen},
        {13, "Not far enough along platform", LightRed, "Pull forward to within 35 yards ",
         LightRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        state.displayMode = c.mode;
        // 99 matches none of the modes in the table, so the message is drawn as a new one.
        state.lastDisplayModeShown = 99;
        updateStatusPanel(game);
        EXPECT_TRUE(textAt(gfx, 120, 235, c.line1, c.colour1));
        EXPECT_TRUE(textAt(gfx, 120, 245, c.line2, c.colour2));
    }
    // The departure time is that of the last stop plus its dwell.
    state.currentStopIndex = 3;
    // Row 3 of the timetable has 04:31:00 and a dwell of 60 s, which gives 04:32:00. Mode 6 above
    // used row 1, whose dwell is 0, and so showed 04:09:00 unchanged.
    state.displayMode = 5;
    state.lastDisplayModeShown = 99;
    updateStatusPanel(game);
    EXPECT_TRUE(textAt(gfx, 120, 235, "1D13 due to depart 04:32:00", White));
    // An unknown code leaves both lines empty.
    state.displayMode = 77;
    updateStatusPanel(game);
    EXPECT_TRUE(allPixels(gfx, 120, 234, 420, 253, Black));
}

TEST_F(StatusPanelTest, StatusLineTextsColoursAndLabel) {
    struct Case {
        Code8 code;
        const char* text;
        int colour;
    };
    const Case cases[] = {
        {5, "High speed trip    ", LightRed}, {1, "Engine idling", White},
        {7, "Max. output current", Yellow},   {12, "AWS warning", Yellow},
        {16, "Gear change      ", White},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.code));
        state.statusCode = c.code;
        updateStatusPanel(game);
        EXPECT_TRUE(textAt(gfx, 120, 225, "Status:", White));
        EXPECT_TRUE(textAt(gfx, 200, 225, c.text, c.colour));
    }
    // A code without a text still gets the label. Its seven characters of 8 pixels end at x 176,
    // so the area checked from 180 on is where the text of the previous case stood and must have
    // been wiped.
    state.statusCode = 40; // label only
    updateStatusPanel(game);
    EXPECT_TRUE(textAt(gfx, 120, 225, "Status:", White));
    EXPECT_TRUE(allPixels(gfx, 180, 224, 420, 233, Black));
    state.statusCode = 0; // nothing at all
    updateStatusPanel(game);
    EXPECT_TRUE(allPixels(gfx, 120, 224, 420, 233, Black));
}

TEST_F(StatusPanelTest, StatusClearsFiveUpdatesAfterItWasDrawn) {
    state.statusCode = 12;
    updateStatusPanel(game); // drawn
    // The update that draws the status does not count towards its five: four more leave it
    // standing and the fifth sets the code to 0 and blanks the row.
    for (int update = 1; update <= 4; ++update) {
        updateStatusPanel(game);
        EXPECT_EQ(state.statusCode, 12) << update;
    }
    updateStatusPanel(game);
    EXPECT_EQ(state.statusCode, 0);
    EXPECT_TRUE(allPixels(gfx, 120, 224, 420, 233, Black));

    // Idling and rolling back stay while they are set.
    for (const Code8 lasting : {Code8{1}, Code8{9}}) {
        state.statusCode = lasting;
        // Twenty updates are well past the five after which an ordinary status is cleared.
        for (int update = 0; update < 20; ++update)
            updateStatusPanel(game);
        EXPECT_EQ(state.statusCode, lasting);
    }

    // A condition set again every tick is never cleared.
    for (int update = 0; update < 20; ++update) {
        state.statusCode = 3;
        updateStatusPanel(game);
    }
    EXPECT_EQ(state.statusCode, 3);
}

TEST_F(StatusPanelTest, MessageTimerHandsOverToTheQueuedMessage) {
    // A message whose writer set the timer to -1 stays.
    state.displayMode = 10;
    state.messageTimer = -1;
    for (int update = 0; update < 20; ++update)
        updateStatusPanel(game);
    EXPECT_EQ(state.displayMode, 10);

    // A timed message gives way to nextDisplayMode at the fifth update after it
    // was drawn; the queued message then stays.
    state.displayMode = 4;
    // With the timer at 0 the drawing update starts it at 5. The next four updates leave the
    // message in place, and the one after them makes the change.
    state.messageTimer = 0;
    state.nextDisplayMode = 7;
    updateStatusPanel(game);
    EXPECT_EQ(state.messageTimer, 5);
    for (int update = 1; update <= 4; ++update) {
        updateStatusPanel(game);
        EXPECT_EQ(state.displayMode, 4) << update;
    }
    updateStatusPanel(game);
    EXPECT_EQ(state.displayMode, 7);
    // The hand-over empties the queue and sets the timer to -1, the value that keeps a message
    // standing, so the queued message does not expire in its turn.
    EXPECT_EQ(state.nextDisplayMode, 0);
    EXPECT_EQ(state.messageTimer, -1);
    EXPECT_TRUE(textAt(gfx, 120, 245, "Line clear ahead", LightGreen));
    for (int update = 0; update < 10; ++update)
        updateStatusPanel(game);
    EXPECT_EQ(state.displayMode, 7);
}

// A message that stands while a figure in it changes shows the new figure,
// and its timer runs on as if nothing had been drawn.
TEST_F(StatusPanelTest, StandingMessageShowsItsChangedFigure) {
    struct Case {
        const char* what;
        Code8 mode;
        // A plain function pointer is enough because the lambdas capture nothing; each receives
        // the state it has to change.
        void (*change)(SimState&);
        const char* line2;
    };
    const Case cases[] = {
        {"reprimand at 30 mph under a 15 mph limit", 9, [](SimState& s) { s.lineSpeedExcess = 15; },
         "exceeded the line speed by  15 mph"},
        {"another timing point passed", 2, [](SimState& s) { s.timingText = "  0.3 min late "; },
         "Running   0.3 min late "},
        {"a second reduction warned", 3, [](SimState& s) { s.nextLineSpeed = 40; },
         "of line speed to  40 mph"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state.lineSpeedExcess = 9;
        state.timingText = "on time        ";
        state.nextLineSpeed = 60;
        state.displayMode = c.mode;
        state.messageTimer = 0;
        state.lastDisplayModeShown = 99;
        updateStatusPanel(game);
        // The later check for 4 means something only if the countdown really began at 5 here.
        ASSERT_EQ(state.messageTimer, 5);

        // The mode stays as it is, so the changed figure is the sole reason for the second line to
        // be drawn again.
        c.change(state);
        updateStatusPanel(game);
        EXPECT_TRUE(textAt(gfx, 120, 245, c.line2,
                           c.mode == 9 ? LightRed : (c.mode == 3 ? Yellow : White)));
        // One ordinary countdown step, 5 to 4. If the redraw were treated as a new message the
        // timer would be back at 5, and a figure that kept changing would hold the message on the
        // screen.
        EXPECT_EQ(state.messageTimer, 4);
    }
}

// The reprimand follows the excess while it is a reprimand's, and keeps the
// last such figure once the driver has slowed down below it.
TEST_F(StatusPanelTest, ReprimandKeepsTheLastReprimandedExcess) {
    state.displayMode = 9;
    state.lastDisplayModeShown = 99;
    // The drop from 15 to 12 is followed, so the figure is the latest one and not the highest.
    // Excesses of 4 and -3 leave 12 standing, and 9 is taken up again, which puts the limit for a
    // reprimand above 4 and no higher than 9.
    const std::pair<int, const char*> ticks[] = {{10, "  10"}, {15, "  15"}, {12, "  12"},
                                                 {4, "  12"},  {-3, "  12"}, {9, "   9"}};
    for (const auto& [excess, figure] : ticks) {
        state.lineSpeedExcess = static_cast<Int16>(excess);
        updateStatusPanel(game);
        EXPECT_TRUE(textAt(gfx, 120, 245,
                           std::string("exceeded the line speed by") + figure + " mph", LightRed))
            << excess;
    }
}

TEST_F(StatusPanelTest, MilepostBlockRedrawsOnMovementForwardOrANewTimingPoint) {
    state.trainPosition = 1.0;
    updateStatusPanel(game);
    EXPECT_TRUE(textAt(gfx, 442, 151, "MP   1.0", White));
    EXPECT_TRUE(textAt(gfx, 120, 165, "Kings Cross", LightCyan));
    // Both distances are rounded to whole miles: 1.0 from Kings Cross at 0.0, and 27.66 - 1.0 =
    // 26.66 to Stevenage, shown as 27.
    EXPECT_TRUE(textAt(gfx, 360, 180, "   1 m", White));
    EXPECT_TRUE(textAt(gfx, 360, 190, "  27 m", White));
    EXPECT_TRUE(textAt(gfx, 120, 180, "Distance from Kings Cross", White));
    EXPECT_TRUE(textAt(gfx, 120, 190, "         to   Stevenage", White));

    // Standing, creeping or rolling back: nothing new.
    for (const Real pos : {1.0, 1.02, 0.5}) {
        state.trainPosition = pos;
        updateStatusPanel(game);
        // The remembered position stays at the last one drawn, even after the creep to 1.02.
        // Movement is therefore measured from 1.0, and several small advances add up until a
        // redraw is due.
        EXPECT_EQ(state.lastMilepostPos, 1.0) << pos;
    }
    EXPECT_TRUE(textAt(gfx, 442, 151, "MP   1.0", White));

    // 0.04 miles beyond the last drawn position is enough for a redraw, where 0.02 was not.
    state.trainPosition = 1.04;
    updateStatusPanel(game);
    EXPECT_EQ(state.lastMilepostPos, 1.04);

    // The next timing point changes while the train stands.
    state.nextTimingIndex = 3;
    // The train is still at 1.04, so the redraw comes from the timing point alone. The rows then
    // show the 04:31:00 and the name of row 3, with its position of 27.66 rounded to 27.7.
    state.nextTimingPos = 27.66;
    state.currentLocationName = "Finsbury Park";
    updateStatusPanel(game);
    EXPECT_TRUE(textAt(gfx, 120, 165, "Finsbury Park", LightCyan));
    EXPECT_TRUE(textAt(gfx, 120, 275, "Next timing point due at 04:31:00", White));
    EXPECT_TRUE(textAt(gfx, 120, 285, "  MP 27.7  Stevenage", White));
}

TEST_F(StatusPanelTest, LineNames) {
    struct Case {
        Int16 line;
        const char* name;
    };
    // The shorter names are padded with blanks to the 11 characters of the longest.
    const Case cases[] = {{1, "Fast line  "}, {4, "Relief line"}, {6, "Loop line  "}};
    for (const Case& c : cases) {
        state.currentLine = c.line;
        // Puts the last drawn position far back, so that the block with the line name is redrawn
        // although the train has not moved.
        state.lastMilepostPos = -10;
        updateStatusPanel(game);
        EXPECT_TRUE(textAt(gfx, 533, 151, c.name, LightCyan)) << c.line;
    }
    state.currentLine = 0;
    state.lastMilepostPos = -10;
    updateStatusPanel(game);
    EXPECT_TRUE(allPixels(gfx, 532, 150, 639, 159, Black));
}

TEST_F(StatusPanelTest, AfterTheLastTimingPointItsRowsStayEmpty) {
    // Draws the rows for Finsbury Park first, so that the next update has something to erase.
    updateStatusPanel(game);
    // One past the three timing points of the service.
    state.nextTimingIndex = 4;
    state.nextTimingPos = 999.99;
    updateStatusPanel(game);
    EXPECT_TRUE(allPixels(gfx, 120, 274, 384, 293, Black));
}

TEST_F(StatusPanelTest, ApproachDistanceOnlyWithin2Point2MilesAndNotWhileHeld) {
    // The kind of stop selects the target: 3 the next station stop, 2 the next line speed change,
    // 1 the next slack. Here 27.5 - 26.5 is one mile, or 1760 yards.
    state.stopKind = 3;
    state.nextStopPos = 27.5;
    state.trainPosition = 26.5;
    updateStatusPanel(game);
    EXPECT_TRUE(textAt(gfx, 120, 255, "1760 yards to station stop", Yellow));

    state.stopKind = 1;
    // A quarter of a mile is 440 yards; the station stop is still a mile ahead but is not the one
    // shown.
    state.nextSlackPos = state.trainPosition + 0.25;
    updateStatusPanel(game);
    EXPECT_TRUE(textAt(gfx, 120, 255, " 440 yards to permanent way slack", Yellow));

    state.stopKind = 3;
    state.trainPosition = 27.5 - 2.3;
    updateStatusPanel(game);
    EXPECT_TRUE(allPixels(gfx, 120, 254, 400, 263, Black));

    state.trainPosition = 26.5;
    // The distance is one mile again and would be shown, but the message for being held at a red
    // signal suppresses it.
    state.displayMode = 10;
    updateStatusPanel(game);
    EXPECT_TRUE(allPixels(gfx, 120, 254, 400, 263, Black));
}

// The distance shows from just inside 2.2 miles of the target up to the
// target itself, for each kind of stop.
TEST_F(StatusPanelTest, ApproachDistanceWindowEdges) {
    struct Case {
        Code8 stopKind;
        Real ahead;        // miles from the train to the target
        const char* shown; // nullptr: nothing
    };
    // Yards are cut off, not rounded: 2.19 * 1760 = 3854.4 gives 3854, and 0.001 * 1760 = 1.76
    // gives 1. Both ends of the window are excluded, so 2.2 miles and 0 show nothing.
    for (const Case& c : {Case{3, 2.19, "3854 yards to station stop"}, Case{3, 2.2, nullptr},
                          Case{2, 2.19, "3854 yards to speed restriction"}, Case{2, 2.2, nullptr},
                          Case{1, 2.19, "3854 yards to permanent way slack"}, Case{1, 2.2, nullptr},
                          Case{3, 0.001, "   1 yards to station stop"}, Case{3, 0, nullptr}}) {
        SCOPED_TRACE(std::to_string(c.stopKind) + " at " + std::to_string(c.ahead));
        state.stopKind = c.stopKind;
        state.trainPosition = 0.5;
        const Real target = state.trainPosition + c.ahead;
        // With the three targets at one place, the kind of stop changes just the wording and not
        // the distance.
        state.nextStopPos = state.nextLineSpeedPos = state.nextSlackPos = target;
        updateStatusPanel(game);
        if (c.shown != nullptr) {
            EXPECT_TRUE(textAt(gfx, 120, 255, c.shown, Yellow));
        } else {
            EXPECT_TRUE(allPixels(gfx, 120, 254, 400, 263, Black));
        }
    }
}

TEST_F(StatusPanelTest, SignalAndNeutralSectionDistances) {
    // These positions are exact in binary, so no yard is lost when the fraction is cut off: 0.625
    // - 0.125 is half a mile, or 880 yards.
    state.trainPosition = 0.125;
    state.nextSignalPos = 0.625;
    updateStatusPanel(game);
    EXPECT_TRUE(textAt(gfx, 5, 265, "  880 yards", Yellow));
    EXPECT_TRUE(textAt(gfx, 13, 275, "to signal", Yellow));

    // A neutral section only matters on electric traction.
    state.nextNeutralSectionPos = 0.375;
    updateStatusPanel(game);
    EXPECT_FALSE(state.nearNeutralSection);
    EXPECT_TRUE(allPixels(gfx, 120, 264, 384, 273, Black));

    // Nothing but the traction changes here. The section lies 0.375 - 0.125 = 0.25 miles ahead,
    // which is 440 yards.
    state.electricTraction = true;
    updateStatusPanel(game);
    EXPECT_TRUE(state.nearNeutralSection);
    EXPECT_TRUE(textAt(gfx, 120, 265, " 440 yards to neutral section", Yellow));

    // Past the section at 0.375 the flag must drop as well as the text.
    state.trainPosition = 0.4;
    updateStatusPanel(game);
    EXPECT_FALSE(state.nearNeutralSection);
    EXPECT_TRUE(allPixels(gfx, 120, 264, 384, 273, Black));
}

TEST_F(StatusPanelTest, PointsLostOrGained) {
    updateStatusPanel(game); // score 100 = scoreAtStart
    EXPECT_TRUE(textAt(gfx, 221, 298, "Points gained:", Yellow));
    EXPECT_TRUE(textAt(gfx, 341, 298, "   0", Yellow));
    // The difference from the starting score picks the wording and is shown without its sign: 95 -
    // 100 gives 5 lost. No difference counts as gained. The shorter label is padded to the length
    // of the longer one, so it covers the old letters.
    state.score = 95;
    updateStatusPanel(game);
    EXPECT_TRUE(textAt(gfx, 221, 298, "Points lost:  ", Yellow));
    EXPECT_TRUE(textAt(gfx, 341, 298, "   5", Yellow));
    state.score = 112;
    updateStatusPanel(game);
    EXPECT_TRUE(textAt(gfx, 221, 298, "Points gained:", Yellow));
    EXPECT_TRUE(textAt(gfx, 341, 298, "  12", Yellow));
}

TEST_F(StatusPanelTest, SpeedReadoutAtDoubleSize) {
    state.speedMphInt = 87;
    updateStatusPanel(game);
    EXPECT_TRUE(textAt(gfx, 288, 205, "   87", White, 2));
    // The text size belongs to the surface, so it has to be back at 1 or the text drawn next would
    // be doubled too.
    EXPECT_EQ(gfx.textSize(), 1);
    EXPECT_EQ(state.lastSpeedShown, 87);
}

TEST_F(StatusPanelTest, ButtonsOnlyWithAMouse) {
    drawPanelHeader(game);
    EXPECT_TRUE(allPixels(gfx, 580, 194, 636, 225, Black));
    // The same header is drawn again, so the mouse alone accounts for the brown corners of the
    // button area.
    state.mousePresent = true;
    drawPanelHeader(game);
    EXPECT_EQ(gfx.getPixel(580, 194), Brown);
    EXPECT_EQ(gfx.getPixel(636, 225), Brown);
    EXPECT_EQ(gfx.fillColor(), Black);
}

TEST_F(StatusPanelTest, LineSpeedAndGradient) {
    struct Case {
        Int16 gradient;
        const char* text;
    };
    // The sign gives the direction, positive up and negative down, and 0 has its own wording
    // because there is no ratio to show.
    const Case cases[] = {
        {0, "Gradient: Level"}, {200, "Gradient: 1 in 200 up"}, {-330, "Gradient: 1 in 330 down"}};
    for (const Case& c : cases) {
        state.currentGradient = c.gradient;
        updateLineSpeedAndGradient(game);
        EXPECT_TRUE(textAt(gfx, 442, 171, c.text, White)) << c.gradient;
        EXPECT_EQ(state.lastGradientShown, c.gradient);
    }
    state.lineSpeed = 75;
    updateLineSpeedAndGradient(game);
    EXPECT_TRUE(textAt(gfx, 442, 161, "Line speed:  75 mph", White));
    // Speed and gradient are both as last drawn, so a further update must make no draw call.
    const auto before = gfx.drawCount();
    updateLineSpeedAndGradient(game);
    EXPECT_EQ(gfx.drawCount(), before);
}

} // namespace
} // namespace vk::test
