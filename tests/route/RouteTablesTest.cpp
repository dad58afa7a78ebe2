/*
 * Fills the route tables through their add functions, checks what is stored, refused and drawn at
 * random, then walks the cursors over small hand-made tables. Entries count from 1, entry 0 is a
 * spare, a position of 0 marks a disabled entry in most tables, and an entry at tableEndPos closes
 * a table as its sentinel. Adding slack needs a whole game because it draws from the game's
 * generator; the other functions work on a bare SimState.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "route/RouteTables.h"
#include "support/TestGame.h"

namespace vk {
namespace {

// The 28 characters include spaces, so the cut falls inside "beyond" and leaves "be". An overlong
// name is shortened, not refused: the call still returns true.
TEST(RouteTableBuilders, LocationNameIsCutTo28Characters) {
    SimState s;
    ASSERT_TRUE(addLocation(s, 1.5, "A very long location name beyond the limit", 3, 0.25));
    EXPECT_EQ(s.locationCount, 1);
    EXPECT_EQ(s.locationTable[1].name.view(), "A very long location name be");
    EXPECT_EQ(s.locationTable[1].kind, 3);
    EXPECT_DOUBLE_EQ(s.locationTable[1].value, 0.25);
}

TEST(RouteTableBuilders, AFullTableRefusesTheEntryAndKeepsItsCount) {
    SimState s;
    for (int i = 1; i <= LocationTable::capacity; ++i)
        ASSERT_TRUE(addLocation(s, i, "x", 0, 0));
    for (int i = 1; i <= SignalTable::capacity; ++i)
        ASSERT_TRUE(addSignal(s, i, 0, 0, 0, 0, 0));
    for (int i = 1; i <= LineSpeedTable::capacity; ++i)
        ASSERT_TRUE(addLineSpeed(s, i, 50));
    for (int i = 1; i <= GradientTable::capacity; ++i)
        ASSERT_TRUE(addGradient(s, i, 100));

    // Each refused call carries values unlike those used for filling, such as speed 10 against 50,
    // so a write over the last entry or into entry 0 would show below.
    EXPECT_FALSE(addLocation(s, 500, "overflow", 1, 0));
    EXPECT_FALSE(addSignal(s, 500, 1, 1, 1, 1, 1));
    EXPECT_FALSE(addLineSpeed(s, 500, 10));
    EXPECT_FALSE(addGradient(s, 500, -5));
    EXPECT_EQ(s.locationCount, 150);
    EXPECT_EQ(s.signalCount, 300);
    EXPECT_EQ(s.lineSpeedCount, 120);
    EXPECT_EQ(s.gradientCount, 300);
    // The last entries are intact and nothing went to the spare entry 0.
    EXPECT_EQ(s.locationTable[150].position, 150);
    EXPECT_EQ(s.locationTable[150].name.view(), "x");
    EXPECT_EQ(s.signalTable[300].signalType, 0);
    EXPECT_EQ(s.lineSpeedTable[120].speed, 50);
    EXPECT_EQ(s.gradientTable[300].gradient, 100);
    EXPECT_EQ(s.locationTable[0].position, 0);
    EXPECT_TRUE(s.locationTable[0].name.empty());
    EXPECT_EQ(s.signalTable[0].position, 0);
    EXPECT_EQ(s.lineSpeedTable[0].speed, 0);
    EXPECT_EQ(s.gradientTable[0].gradient, 0);
}

TEST(RouteTableBuilders, AFullSlackTableDrawsNothing) {
    test::TestGame t;
    for (int i = 1; i <= SlackTable::capacity; ++i)
        ASSERT_TRUE(addSlack(t.game, 950, 50));
    // Taken after the filling, because each accepted slack draws numbers itself. A refusal that
    // drew first would shift every later random result of the same seed.
    const auto rngBefore = t.game.rng.state();
    EXPECT_FALSE(addSlack(t.game, 960, 50));
    EXPECT_EQ(t.state().slackCount, 20);
    EXPECT_EQ(t.game.rng.state(), rngBefore);
}

TEST(RouteTableBuilders, AnIndexOutsideATableNeverReachesPastIt) {
    SimState s;
    s.slackTable[21].position = 5; // lands on the spare entry 0
    // Both stray indices, one past the end and one negative, reach the same spare entry, which is
    // why the 7 written here can be read back through index 0.
    s.slackTable[-3].speed = 7;
    EXPECT_EQ(s.slackTable[20].position, 0);
    EXPECT_EQ(&s.slackTable[21], &s.slackTable[0]);
    EXPECT_EQ(s.slackTable[0].speed, 7);
}

// Slack draws: one for imposing, one for the speed, one for the length.
struct SlackDraws {
    int imposed, speedStep, lengthStep;
};

// Replays the draws on a separate generator with the same seed. The order and ranges must match
// those of addSlack, or each later value is predicted from the wrong draw.
SlackDraws predictDraws(std::uint64_t seed) {
    Random r;
    r.seed(seed);
    SlackDraws d{};
    d.imposed = r.random(100);
    d.speedStep = r.random(5);
    d.lengthStep = r.random(5);
    return d;
}

TEST(SlackBuilder, ImposesSpeedAndLengthFromItsThreeDraws) {
    std::set<int> speeds;
    std::set<int> tenthsOfMiles;
    int imposed = 0;
    for (std::uint64_t seed = 1; seed <= 2000; ++seed) {
        // A new game for each seed keeps the slack in entry 1 and makes its draws the first three
        // after seeding.
        test::TestGame t;
        t.game.rng.seed(seed);
        ASSERT_TRUE(addSlack(t.game, 21.20, 50));
        const SlackEntry& e = t.state().slackTable[1];
        const SlackDraws d = predictDraws(seed);
        // Draws 0 to 20 impose the slack, which is 21 values of 100. Otherwise only the position
        // becomes 0; speed and length are still filled in.
        EXPECT_EQ(e.position, d.imposed <= 20 ? 21.20 : 0.0) << seed;
        EXPECT_EQ(e.speed, 30 + 10 * d.speedStep);
        EXPECT_NEAR(e.length, 0.1 + 0.1 * d.lengthStep, 1e-12);
        speeds.insert(e.speed);
        // Adding a half before the cast rounds to the nearest tenth. Without it a length stored
        // just under 0.3 would be cut to 2 instead of 3.
        tenthsOfMiles.insert(static_cast<int>(e.length * 10 + 0.5));
        if (e.position != 0) ++imposed;
    }
    EXPECT_EQ(speeds, (std::set<int>{30, 40, 50, 60, 70}));
    EXPECT_EQ(tenthsOfMiles, (std::set<int>{1, 2, 3, 4, 5}));
    // 21 in 100: about 420 of 2000.
    EXPECT_GT(imposed, 340);
    // The bounds lie 80 either side of the expected 420, more than four standard deviations (about
    // 18 each), and the fixed seeds make the count the same on each run.
    EXPECT_LT(imposed, 500);
}

TEST(SlackBuilder, TakesThreeDrawsWhateverTheOutcome) {
    for (Real position : {21.20, 899.99, 900.0, tableEndPos}) {
        for (std::uint64_t seed = 1; seed <= 50; ++seed) {
            test::TestGame t;
            t.game.rng.seed(seed);
            // Only the number of draws is compared, not their results. Using range 5 for all three
            // relies on a draw moving the state equally whatever its range.
            Random expected;
            expected.seed(seed);
            for (int i = 0; i < 3; ++i)
                expected.random(5);
            addSlack(t.game, position, 40);
            EXPECT_EQ(t.game.rng.state(), expected.state()) << position << " " << seed;
        }
    }
}

TEST(SlackBuilder, AnEntryAt900MilesOrBeyondIsNeverDisabled) {
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        test::TestGame t;
        t.game.rng.seed(seed);
        // This entry lies below the limit and may be dropped, so it is not checked. It only pushes
        // the other two to entries 2 and 3.
        addSlack(t.game, 899.99, 50);
        addSlack(t.game, 900.0, 50);
        addSlack(t.game, tableEndPos, 125);
        EXPECT_EQ(t.state().slackTable[2].position, 900.0);
        EXPECT_EQ(t.state().slackTable[3].position, tableEndPos);
    }
}

// A small line speed table: 10 at 1.0, disabled, 30 at 3.0, disabled, sentinel.
SimState lineSpeedFixture() {
    SimState s;
    addLineSpeed(s, 1.0, 10);
    addLineSpeed(s, 0, 20);
    addLineSpeed(s, 3.0, 30);
    addLineSpeed(s, 0, 40);
    addLineSpeed(s, tableEndPos, 125);
    // The cursor starts on entry 1, so the first advance looks from entry 2 onwards.
    s.nextLineSpeedIndex = 1;
    s.nextLineSpeedPos = 1.0;
    return s;
}

TEST(CursorWalk, SkipsDisabledEntriesAndStopsOnTheSentinel) {
    SimState s = lineSpeedFixture();
    advanceLineSpeedCursor(s);
    EXPECT_EQ(s.nextLineSpeedIndex, 3);
    EXPECT_EQ(s.nextLineSpeedPos, 3.0);
    EXPECT_EQ(s.nextLineSpeed, 30);
    // The disabled entry just before the sentinel is skipped.
    advanceLineSpeedCursor(s);
    EXPECT_EQ(s.nextLineSpeedIndex, 5);
    EXPECT_EQ(s.nextLineSpeedPos, tableEndPos);
    EXPECT_EQ(s.nextLineSpeed, 125);
    // No cursor passes the sentinel.
    advanceLineSpeedCursor(s);
    EXPECT_EQ(s.nextLineSpeedIndex, 5);
}

TEST(CursorWalk, GradientCursorDoesNotSkip) {
    SimState s;
    addGradient(s, 1.0, 100);
    addGradient(s, 0, -200); // never happens on the route; shows the walk takes it anyway
    addGradient(s, tableEndPos, 0);
    s.nextGradientIndex = 1;
    // Moves exactly one entry, from 1 to 2: a gradient position of 0 is not read as disabled.
    advanceGradientCursor(s);
    EXPECT_EQ(s.nextGradientIndex, 2);
    EXPECT_EQ(s.nextGradientPos, 0);
}

TEST(CursorWalk, SignalCursorTakesTypeAndRouteIndicator) {
    SimState s;
    addSignal(s, 0.5, 5, 0, 0, 0, 0);
    addSignal(s, 0, 0, 0, 0, 0, 0);
    // Type 7 and route indicator 2 differ from each other and from the three chances, so a
    // mixed-up field would show.
    addSignal(s, 1.5, 7, 2, 10, 20, 30);
    addSignal(s, tableEndPos, 0, 0, 0, 0, 0);
    s.nextSignalIndex = 1;
    advanceSignalCursor(s);
    EXPECT_EQ(s.nextSignalIndex, 3);
    EXPECT_EQ(s.nextSignalPos, 1.5);
    EXPECT_EQ(s.nextSignalType, 7);
    EXPECT_EQ(s.nextSignalRoute, 2);
}

TEST(CursorWalk, WithEverySlackDroppedTheSlackCursorSettlesOnTheSentinel) {
    SimState s;
    // Written directly, since addSlack would leave it to chance which entries are dropped. The
    // count must then be set by hand as well.
    s.slackTable[1] = {0, 40, 0.2};
    s.slackTable[2] = {0, 30, 0.1};
    s.slackTable[3] = {tableEndPos, 125, 0.3};
    s.slackCount = 3;
    s.nextSlackIndex = 1;
    // Settling looks at the current entry first and moves on only if that is disabled, whereas
    // advancing leaves the current entry in any case.
    settleSlackCursor(s);
    EXPECT_EQ(s.nextSlackIndex, 3);
    EXPECT_EQ(s.nextSlackPos, tableEndPos);
    // An imposed first slack keeps the cursor where it is.
    s.slackTable[1].position = 21.2;
    s.nextSlackIndex = 1;
    settleSlackCursor(s);
    EXPECT_EQ(s.nextSlackIndex, 1);
    EXPECT_EQ(s.nextSlackPos, 21.2);
}

TEST(CursorWalk, LocationOneIsValidAtZeroButNoOtherEntryIs) {
    SimState s;
    addLocation(s, 0, "Terminus", LocationKind::StopStation, 0);
    addLocation(s, 0, "Removed", LocationKind::Station, 0);
    addLocation(s, 2.0, "Halt", LocationKind::Station, 0);
    addLocation(s, tableEndPos, " ", LocationKind::Landmark, 0);
    // Position 0 is a real place for entry 1, the start of the route; for entry 2 the same value
    // means removed.
    EXPECT_TRUE(locationEnabled(s, 1));
    EXPECT_FALSE(locationEnabled(s, 2));
    EXPECT_TRUE(locationEnabled(s, 3));
    EXPECT_FALSE(locationEnabled(s, 0));
    EXPECT_FALSE(locationEnabled(s, 151));
    s.nextLocationIndex = 1;
    advanceLocationCursor(s);
    EXPECT_EQ(s.nextLocationIndex, 3);
    EXPECT_EQ(s.nextLocationPos, 2.0);
}

TEST(NeutralSectionLookup, FindsTheNextOneBeforeTheLastEntry) {
    SimState s;
    addLocation(s, 0, "Start", LocationKind::StopStation, 0);          // 1
    addLocation(s, 1.0, " ", LocationKind::NeutralSection, 0);         // 2
    addLocation(s, 2.0, "Station", LocationKind::Station, 0);          // 3
    addLocation(s, 3.0, " ", LocationKind::NeutralSection, 0);         // 4
    addLocation(s, tableEndPos, " ", LocationKind::NeutralSection, 0); // 5
    EXPECT_EQ(nextNeutralSection(s, 1), 1.0);
    // Entry 2 is itself a neutral section at 1.0, yet the answer is 3.0: the search starts after
    // the given index.
    EXPECT_EQ(nextNeutralSection(s, 2), 3.0);
    // The last entry (the sentinel) is never taken, even when its kind is 12.
    EXPECT_EQ(nextNeutralSection(s, 4), tableEndPos);
}

} // namespace
} // namespace vk
