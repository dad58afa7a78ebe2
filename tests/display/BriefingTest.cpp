/*
 * Checks the briefing page shown before a run, by text at fixed pixel positions and by reference
 * images. SetUp fills the state for one service, each test alters what it is about, and show()
 * draws the page and lets it finish on a queued key.
 */
#include <gtest/gtest.h>

#include "DisplayTestSupport.h"
#include "display/Briefing.h"
#include "support/ReferenceImage.h"

namespace vk::test {
namespace {

// Service 1 with a Class 47: the slack table holds three entries (none
// imposed) and its end sentinel.
class BriefingTest : public PanelTest {
protected:
    void SetUp() override {
        // The base set-up runs first, so the values below are laid over it and not overwritten by
        // it.
        PanelTest::SetUp();
        state.programTitle = "Velkrane: Kings Cross - Peterborough";
        state.conditionText = "good";
        state.locoType = 16;
        state.bookedLocoType = 16;
        state.coachCount = 5;
        state.trainMass = 321;
        state.stockType = 1;
        // An entry at position 0 is a slack not imposed and gets no line. Giving it a position, as
        // later tests do, makes it appear.
        state.slackTable[1] = {0, 40, 0.2};
        state.slackTable[2] = {0, 60, 0.3};
        state.slackTable[3] = {0, 80, 0.1};
        state.slackTable[4] = {999.99, 50, 0.1};
        // The count includes the sentinel at 999.99, so three real entries make four.
        state.slackCount = 4;
    }

    void show() {
        // The key is queued first because the briefing waits for one; the empty queue afterwards
        // shows it was taken.
        platform.pushKey(' ');
        showBriefing(game);
        EXPECT_EQ(platform.queuedKeys(), 0u); // waited for the key
    }
};

TEST_F(BriefingTest, NoSlacks) {
    show();
    EXPECT_TRUE(textAt(gfx, 20, 100, "Locomotive: 47401  max speed  95 mph", White));
    EXPECT_TRUE(textAt(gfx, 20, 115,
                       "The Motive Power Department report 47401 to be in good condition.", White));
    EXPECT_TRUE(textAt(gfx, 20, 130, "Duty:       1D13     04.09 Kings Cross - Leeds", White));
    EXPECT_TRUE(
        textAt(gfx, 20, 140, "Load:  5 coaches; for   321 tonnes; rostered for Class 47/0", White));
    EXPECT_EQ(state.bookedClassName.view(), "Class 47/0");
    EXPECT_TRUE(textAt(gfx, 20, 155, "Special notices ", Yellow));
    EXPECT_TRUE(textAt(gfx, 20, 170, "No permanent way work today", White));
    EXPECT_TRUE(textAt(gfx, 20, 190, "Train formed of Mk 2 stock - limited to  95 mph", LightRed));
    expectMatchesReference(gfx, "display/briefing_no_slack");
}

// Each slack takes a line of 10 pixels from y 170, and the stock line follows: 190 with none, 190
// + 3 x 10 = 220 with three.
TEST_F(BriefingTest, ThreeSlacksMoveTheStockLineDown) {
    state.slackTable[1].position = 21.2;
    state.slackTable[2].position = 40.85;
    state.slackTable[3].position = 70.0;
    show();
    EXPECT_TRUE(textAt(gfx, 20, 170, "Permanent way slack to  40 mph at MP   21.2", White));
    // 40.85 is shown with one decimal and its half goes up, giving 40.9.
    EXPECT_TRUE(textAt(gfx, 20, 180, "Permanent way slack to  60 mph at MP   40.9", White));
    EXPECT_TRUE(textAt(gfx, 20, 190, "Permanent way slack to  80 mph at MP   70.0", White));
    EXPECT_TRUE(
        allPixels(gfx, 0, 200, 639, 219, Black)); // neither the sentinel nor "No permanent way"
    EXPECT_TRUE(textAt(gfx, 20, 220, "Train formed of Mk 2 stock - limited to  95 mph", LightRed));
    expectMatchesReference(gfx, "display/briefing_three_slacks");
}

TEST_F(BriefingTest, HstShowsNoStockLine) {
    state.locoNumber = "43067";
    state.maxSpeedText = "125";
    state.locoType = 24;
    state.bookedLocoType = 24;
    state.coachCount = 8;
    state.trainMass = 425;
    state.stockType = 2;
    state.slackTable[2].position = 40.85;
    state.headcode = "1N00";
    state.serviceTitle = "06.50 Kings Cross - Newcastle";
    show();
    EXPECT_TRUE(textAt(gfx, 20, 140,
                       "Load:  8 coaches; for   425 tonnes; rostered for HST (2 x Class 43)",
                       White));
    // With one slack at y 170, everything from 181 down to 318 must stay empty, including the
    // place of the stock line.
    EXPECT_TRUE(allPixels(gfx, 0, 181, 639, 318, Black));
    expectMatchesReference(gfx, "display/briefing_hst");
}

TEST_F(BriefingTest, StockLines) {
    struct Case {
        Code8 stock;
        Code8 loco;
        const char* line; // nullptr: no line
    };
    const Case cases[] = {
        {0, 16, "Train formed of Mk 1 stock - limited to  95 mph"},
        {2, 16, "Train formed of Mk 3a stock"},
        {3, 24, "Train formed of Mk 4 stock"},
        {9, 16, nullptr},
    };
    // The page is drawn again for each case on the same surface. The case without a line comes
    // last, so it also shows that the earlier line at y 190 has gone.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.stock));
        state.stockType = c.stock;
        state.locoType = c.loco;
        show();
        if (c.line)
            EXPECT_TRUE(textAt(gfx, 20, 190, c.line, LightRed));
        else
            EXPECT_TRUE(allPixels(gfx, 0, 181, 639, 318, Black));
    }
}

// Type 29 yields no class name, so the text already stored is kept and not blanked.
TEST_F(BriefingTest, UnnamedClassLeavesTheRosteredTextAlone) {
    state.bookedClassName = "Class 47/0";
    state.bookedLocoType = 29;
    show();
    EXPECT_EQ(state.bookedClassName.view(), "Class 47/0");
}

TEST_F(BriefingTest, ASlackCountBeyondTheTableIsHarmless) {
    // The count is far larger than the entries filled in; the page must still come up and report
    // no slacks, as all three positions are 0.
    state.slackCount = 30000;
    show();
    EXPECT_TRUE(textAt(gfx, 20, 170, "No permanent way work today", White));
}

} // namespace
} // namespace vk::test
