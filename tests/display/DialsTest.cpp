/*
 * Checks the pixels of the brake and power needle dials and of the AWS dial. Drawing goes through
 * the game state: a step or AWS code is set, an update is called, and the matching last-shown
 * field decides whether anything is redrawn. The results are compared with reference images, with
 * a second game's page, or by counting draw calls.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "DisplayTestSupport.h"
#include "display/Dials.h"
#include "support/ReferenceImage.h"

namespace vk::test {
namespace {

using DialsTest = PanelTest;

// Compares the active pages byte for byte, so a single differing pixel makes it false.
bool samePage(const Surface& a, const Surface& b) {
    return std::memcmp(a.pixels(a.activePage()), b.pixels(b.activePage()),
                       Surface::Width * Surface::Height) == 0;
}

// Both needles at every step (the power dial shows the opposite step), as the
// player sees them after the faces are drawn.
TEST_F(DialsTest, FacesWithNeedlesAtEveryStep) {
    for (int step = 0; step <= 5; ++step) {
        SCOPED_TRACE(step);
        gfx.clearDevice();
        state.brakeStep = static_cast<Int16>(step);
        state.powerNotch = static_cast<Int16>(5 - step);
        // The remembered steps are made to differ from the new ones, so the later checks prove
        // that the call updated them.
        state.lastBrakeShown = static_cast<Int16>(step == 0 ? 1 : 0);
        state.lastPowerShown = static_cast<Int16>(5 - step == 0 ? 1 : 0);
        drawControllerDials(game);
        EXPECT_EQ(state.lastBrakeShown, step);
        EXPECT_EQ(state.lastPowerShown, 5 - step);
        expectMatchesReference(gfx, "display/dials_brake" + std::to_string(step));
    }
}

TEST_F(DialsTest, EachMoveErasesThePreviousNeedle) {
    drawControllerDials(game); // start values: brake 2, power 0
    updateNeedles(game);
    state.brakeStep = 3;
    updateNeedles(game);
    state.brakeStep = 4;
    updateNeedles(game);

    HeadlessPlatform otherPlatform;
    Game direct{otherPlatform};
    setStartValues(direct);
    drawControllerDials(direct);
    // This game moves its needle from 2 straight to 4, while the other went through 3, so equal
    // pages show that step 3 left no trace.
    direct.state.brakeStep = 4;
    updateNeedles(direct);
    EXPECT_TRUE(samePage(gfx, otherPlatform.surface()));
    // Only the step 4 needle is red on the brake dial.
    EXPECT_GT(countPixels(gfx, 480, 262, 498, 278, LightRed), 20);
    // A remnant of step 2 could appear in both games and pass the page comparison, so the rest of
    // the dial is searched for red as well.
    EXPECT_EQ(countPixels(gfx, 440, 240, 469, 269, LightRed), 0);
    EXPECT_EQ(countPixels(gfx, 471, 240, 500, 259, LightRed), 0);
}

TEST_F(DialsTest, SettingTheSameStepDrawsNothing) {
    drawControllerDials(game);
    const auto before = gfx.drawCount();
    updateNeedles(game);
    drawNeedle(game, 570, 270, 3, 3);
    EXPECT_EQ(gfx.drawCount(), before);
}

TEST_F(DialsTest, AwsDialShowsTheSunflowerOnlyWhenAcknowledged) {
    // The start values show state 1 as drawn; state 0 draws the plain dial.
    updateAwsDial(game);
    expectMatchesReference(gfx, "display/aws_plain");

    for (const Code8 aws : {Code8{1}, Code8{2}, Code8{3}, Code8{2}, Code8{0}}) {
        SCOPED_TRACE(int(aws));
        state.awsState = aws;
        updateAwsDial(game);
        EXPECT_EQ(state.lastAwsStateShown, aws);
        expectMatchesReference(gfx, aws == 2 ? "display/aws_acknowledged" : "display/aws_plain");
    }
}

TEST_F(DialsTest, AwsDialRedrawsOnlyOnAChange) {
    state.awsState = 2;
    updateAwsDial(game);
    const auto before = gfx.drawCount();
    updateAwsDial(game);
    EXPECT_EQ(gfx.drawCount(), before);
    EXPECT_EQ(gfx.color(), White);
}

} // namespace
} // namespace vk::test
