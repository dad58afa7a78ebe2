/*
 * Checks how clicks queued in the headless platform become answers in the game state. Tests push
 * clicks at coordinates, clickWaiting folds them into one pending click in the state, and hitTest
 * looks that click up among the regions of one group, giving its id or 0 for a miss. The pending
 * click survives repeated polls until hitTest or clearClick drops it. Further tests cover the
 * layout and limit of the region table, the counting of pointer shows and hides, and a machine
 * without a mouse.
 */
#include "ShellFixture.h"

namespace vk::test {
namespace {

class MouseTest : public ShellTest {
protected:
    // The click has to be polled before it is tested, since hitTest works on the pending click in
    // the state and not on the platform's queue. A miss consumes it too, so each call starts with
    // nothing left from the one before.
    int clickAndTest(int x, int y, int group) {
        tg.pushClick(x, y);
        EXPECT_TRUE(clickWaiting(game()));
        int id = hitTest(game(), group);
        EXPECT_FALSE(state().clickPending) << "a hit test always consumes the click";
        return id;
    }
};

TEST_F(MouseTest, RegionBoundsAreInclusive) {
    struct Case {
        int x, y, group, id;
    };
    const Case cases[] = {
        // Service line 1 is (100, 75) 520 x 8: columns 100..619, rows 75..82.
        {100, 75, 1, 1},
        {619, 82, 1, 1},
        {99, 75, 1, 0},
        {620, 82, 1, 0},
        {100, 83, 1, 0}, // the gap before line 2 starts at row 85
        {100, 85, 1, 2},
        {619, 112, 1, 4},
        {619, 113, 1, 0},
        // Power lines.
        {100, 155, 2, 1},
        {619, 172, 2, 2},
        // Cab: the brake halves end at 468 and start at 470.
        {430, 238, 3, 1},
        {468, 297, 3, 1},
        {469, 260, 3, 0},
        {470, 260, 3, 2},
        {508, 297, 3, 2},
        {468, 298, 3, 0},
        {500, 190, 3, 7},
        {539, 229, 3, 7},
        {638, 159, 3, 10},
        {639, 159, 3, 0},
        {379, 254, 3, 11},
        // The same point belongs only to its own group.
        {110, 78, 3, 0},
        {304, 320, 4, 1},
        {327, 327, 4, 1},
        {328, 327, 4, 0},
        {336, 320, 4, 2},
        {351, 327, 4, 2},
        {352, 327, 4, 0},
        {344, 320, 5, 1},
        {376, 320, 5, 2},
        {304, 320, 5, 0},
        {224, 320, 6, 1},
        {256, 320, 6, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clickAndTest(c.x, c.y, c.group), c.id)
            << "click (" << c.x << ", " << c.y << ") in group " << c.group;
}

TEST_F(MouseTest, TableHoldsTheTwentyThreeRegionsInGroupOrder) {
    EXPECT_EQ(state().hotSpotCount, 23);
    // Slot 0 is a filler, as groups and regions both count from 1. A group's size is last - first
    // + 1, so group 3 has 17 - 7 + 1 = 11 regions.
    const int first[] = {0, 1, 5, 7, 18, 20, 22};
    const int last[] = {0, 4, 6, 17, 19, 21, 23};
    for (int g = 1; g <= 6; ++g) {
        EXPECT_EQ(state().firstRegion[g], first[g]) << "group " << g;
        EXPECT_EQ(state().lastRegion[g], last[g]) << "group " << g;
        for (int i = first[g]; i <= last[g]; ++i)
            EXPECT_EQ(state().hotSpots[i].group, g);
    }
    // Group 3 starts at index 7, so its region 8 sits at 7 + 8 - 1 = 14.
    const HotSpot& clock = state().hotSpots[14]; // "Clock" is region 8 of the cab
    EXPECT_EQ(clock.id, 8);
    EXPECT_EQ(clock.left, 5);
    EXPECT_EQ(clock.right, 44);
    EXPECT_EQ(clock.bottom, 297);
}

TEST_F(MouseTest, GroupsWithoutRegionsGiveNothingAndConsumeTheClick) {
    // The report asks for group 7, which has no regions; a click anywhere
    // (even on a service line) must not count there or read past the table.
    for (int group : {7, 0, -1, 40, 1000}) {
        EXPECT_EQ(clickAndTest(110, 78, group), 0) << "group " << group;
    }
}

TEST_F(MouseTest, SeveralPressesBetweenPollsAreOneClickAtTheLast) {
    tg.pushClick(110, 78);  // service 1
    tg.pushClick(110, 98);  // service 3
    tg.pushClick(110, 108); // service 4, the last press
    ASSERT_TRUE(clickWaiting(game()));
    EXPECT_EQ(state().clickX, 110);
    EXPECT_EQ(state().clickY, 108);
    EXPECT_EQ(hitTest(game(), 1), 4);
    EXPECT_FALSE(clickWaiting(game())) << "the other presses were folded into that click";
}

TEST_F(MouseTest, PendingClickStaysUntilConsumed) {
    tg.pushClick(110, 78);
    ASSERT_TRUE(clickWaiting(game()));
    // The queue is empty by now; the answer comes from the click kept in the state, which polling
    // does not consume.
    EXPECT_TRUE(clickWaiting(game()));
    clearClick(state());
    EXPECT_FALSE(clickWaiting(game()));
}

TEST_F(MouseTest, DetectionPlacesThePointerAndShowHideFollowTheCounter) {
    EXPECT_TRUE(state().mousePresent);
    EXPECT_EQ(tg.platform.mouseX(), 320);
    EXPECT_EQ(tg.platform.mouseY(), 8);
    EXPECT_FALSE(tg.platform.mouseVisible());
    showMouse(game());
    EXPECT_TRUE(tg.platform.mouseVisible());
    hideMouse(game());
    hideMouse(game());
    showMouse(game());
    EXPECT_FALSE(tg.platform.mouseVisible()) << "two hides need two shows";
}

TEST_F(MouseTest, FullTableRefusesFurtherRegions) {
    // Entries start at index 1, so a full table counts HotSpotCapacity - 1. Without a limit the
    // loop would reach 23 + 30 = 53, so a capacity above 54 would need more rounds to fill.
    for (int i = 0; i < 30; ++i)
        addHotSpot(state(), 0, 0, 10, 10, 6, 9);
    EXPECT_EQ(state().hotSpotCount, HotSpotCapacity - 1);
}

class NoMouseTest : public NoMouseShellTest {};

TEST_F(NoMouseTest, NothingIsEverPendingAndThePointerIsLeftAlone) {
    EXPECT_FALSE(state().mousePresent);
    const int counter = tg.platform.mouseCounter();
    showMouse(game());
    showMouse(game());
    EXPECT_EQ(tg.platform.mouseCounter(), counter);
    tg.pushClick(110, 78);
    EXPECT_FALSE(clickWaiting(game()));
    EXPECT_FALSE(state().clickPending);
}

} // namespace
} // namespace vk::test
