#include <gtest/gtest.h>

#include "backends/headless/HeadlessPlatform.h"
#include "platform/input/MouseDriver.h"
#include "platform/input/PcKeyboard.h"

namespace vk {
namespace {

TEST(PcKeyboard, SixteenKeysKeptInOrderAndTheNextLost) {
    PcKeyboard kb;
    for (int k = 0; k < PcKeyboard::BufferSize; ++k)
        EXPECT_TRUE(kb.push('a' + k));
    EXPECT_TRUE(kb.full());
    EXPECT_FALSE(kb.push('!'));
    for (int k = 0; k < PcKeyboard::BufferSize; ++k)
        EXPECT_EQ(kb.pop(), 'a' + k);
    EXPECT_EQ(kb.count(), 0);
    // The ring wraps: keys pushed after pops keep their order.
    for (int k = 0; k < 20; ++k) {
        kb.push(k);
        EXPECT_EQ(kb.pop(), k);
    }
    kb.push('x');
    kb.push('y');
    kb.dropNewest();
    kb.push('Q');
    EXPECT_EQ(kb.pop(), 'x');
    EXPECT_EQ(kb.pop(), 'Q');
}

TEST(PcKeyboard, TypematicWaitsHalfASecondThenRepeatsWithoutABurstAfterAStall) {
    PcKeyboard kb;
    kb.hold('8', 1000);
    EXPECT_FALSE(kb.typematic(1499));
    EXPECT_TRUE(kb.typematic(1500));
    EXPECT_FALSE(kb.typematic(1591));
    EXPECT_TRUE(kb.typematic(1592));
    EXPECT_EQ(kb.count(), 2);
    // A stall of seconds gives one repeat, and the next a period after it.
    EXPECT_TRUE(kb.typematic(5000));
    EXPECT_FALSE(kb.typematic(5091));
    EXPECT_DOUBLE_EQ(kb.nextRepeatMs(), 5092);
    EXPECT_EQ(kb.count(), 3);
    kb.release();
    EXPECT_FALSE(kb.typematic(9000));
    // A key held before its character is known repeats once it is learnt.
    kb.hold(0, 0);
    EXPECT_FALSE(kb.typematic(600));
    kb.learnHeldKey('w');
    kb.learnHeldKey('z'); // the first character stays
    EXPECT_TRUE(kb.typematic(600));
    while (kb.count() > 1)
        kb.pop();
    EXPECT_EQ(kb.pop(), 'w');
}

TEST(MouseDriver, CounterShowsAtZeroAndIsBoundedBothWays) {
    MouseDriver m;
    EXPECT_FALSE(m.cursorShown());
    m.show();
    m.show();
    EXPECT_EQ(m.counter(), 0); // never past 0
    m.hide();
    m.hide();
    m.show();
    EXPECT_EQ(m.counter(), -1);
    for (int i = 0; i < 40000; ++i)
        m.hide();
    EXPECT_EQ(m.counter(), -32768);
}

TEST(MouseDriver, PressesAreCountedUntilAskedForAndTheResetForgetsThem) {
    MouseDriver m;
    m.press(10, 20);
    m.press(30, 40);
    MousePresses p = m.take();
    EXPECT_EQ(p.count, 2);
    EXPECT_EQ(p.x, 30);
    EXPECT_EQ(p.y, 40);
    p = m.take();
    EXPECT_EQ(p.count, 0);
    EXPECT_EQ(p.x, 30); // the last press ever
    m.show();
    m.press(50, 60);
    m.reset();
    EXPECT_FALSE(m.cursorShown());
    EXPECT_EQ(m.take().count, 0);
}

// The game resets the driver once, at start-up, and then reads clicks for its
// dialogs. A scripted click is made when it is due and the game asks, so a
// click a script gives from the start still reaches the first prompt.
TEST(MouseDriver, AScriptedClickDueAtTheStartSurvivesTheGamesReset) {
    HeadlessPlatform p;
    p.pushClick(100, 50);
    EXPECT_TRUE(p.mouseReset());
    const MousePresses m = p.mousePresses();
    EXPECT_EQ(m.count, 1);
    EXPECT_EQ(m.x, 100);
    EXPECT_EQ(m.y, 50);
}

} // namespace
} // namespace vk
