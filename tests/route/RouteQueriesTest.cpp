/*
 * Checks the lookups along the route, by mile and by table index, against a route built from a
 * fixed seed, and the table walk beneath such lookups against a bare state. The fixture builds the
 * route once per test, and the queries read that same state, so a test can overwrite slacks or
 * timetable entries and ask again at once. Tables are filled from index 1, which leaves 0 free to
 * mean that nothing lies ahead.
 */
#include <gtest/gtest.h>

#include <vector>

#include "route/RouteContent.h"
#include "route/RouteQueries.h"
#include "route/RouteTables.h"
#include "support/TestGame.h"

namespace vk {
namespace {

class Queries : public ::testing::Test {
protected:
    // The seed has to come before the build, which draws random numbers; otherwise the tables
    // could differ from run to run.
    void SetUp() override {
        t.game.rng.seed(12345);
        buildRoute(t.game);
    }
    // The order of these members matters: s refers into t and q is built from s, and members are
    // initialised in the order they are declared.
    test::TestGame t;
    SimState& s = t.game.state;
    RouteQueries q{s};
};

TEST_F(Queries, LimitsGradientsAndSignalsAtAMile) {
    const struct {
        Real mile;
        int lineSpeed;
        Int16 gradient;
        int nextSignal; // index
        int nextBoard;  // index
    } cases[] = {
        {0.0, 15, 0, 1, 1},       {0.24, 45, 0, 2, 2},     {0.30, 45, 107, 2, 2},
        {30.0, 125, -200, 44, 8}, {31.5, 40, -200, 46, 9}, {76.40, 30, 270, 0, 15},
        {76.46, 25, 270, 0, 0},   {500.0, 25, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mile);
        EXPECT_EQ(q.lineSpeedAt(c.mile), c.lineSpeed);
        EXPECT_EQ(q.nextSignalAfter(c.mile), c.nextSignal);
        EXPECT_EQ(q.nextLineSpeedAfter(c.mile), c.nextBoard);
        EXPECT_EQ(q.gradientAt(c.mile), c.gradient);
    }
    // Every gradient in force is the table's last change passed.
    for (int i = 2; i < s.gradientCount; ++i) {
        // A gradient takes force just past its position: exactly there the previous one still
        // holds and this entry still counts as next. The loop starts at 2 because it looks back at
        // entry i - 1.
        const GradientEntry& e = s.gradientTable[i];
        EXPECT_EQ(q.gradientAt(e.position + 1e-6), e.gradient) << "change " << i;
        EXPECT_EQ(q.gradientAt(e.position), s.gradientTable[i - 1].gradient) << "change " << i;
        EXPECT_EQ(q.nextGradientAfter(e.position), i);
    }
    EXPECT_EQ(q.signalAfter(1), 2);
    EXPECT_EQ(q.signalAfter(97), 98);
    EXPECT_EQ(q.signalAfter(98), 0) << "the sentinel is not a signal";
    EXPECT_EQ(q.signalType(97), s.signalTable[97].signalType);
}

TEST_F(Queries, SlacksAndStopsFromTheDaysTables) {
    // Impose one slack by hand: 20 mph for 0.3 miles at 40.06.
    s.slackTable[1].position = 0;
    // In force from 40.06 to 40.36, so 40.0 lies before it, 40.1 inside and 40.4 beyond, where the
    // line speed applies again.
    s.slackTable[2] = {40.06, 20, 0.3};
    s.slackTable[3].position = 0;
    EXPECT_EQ(q.slackSpeedAt(40.0), 0);
    EXPECT_EQ(q.slackSpeedAt(40.1), 20);
    EXPECT_EQ(q.limitAt(40.1), 20);
    EXPECT_EQ(q.limitAt(40.4), q.lineSpeedAt(40.4));
    EXPECT_EQ(q.nextSlackAfter(0), 2) << "a slack not imposed today is passed over";
    EXPECT_EQ(q.nextSlackAfter(40.06), 0);

    s.timingPointCount = 3;
    s.timetable[1] = {0, 1, 0, TimingPointKind::Stop, 0};
    s.timetable[2] = {27.47, 0, 0, TimingPointKind::Pass, 0};
    s.timetable[3] = {76.26, 0, 0, TimingPointKind::Stop, 60};
    // Entry 1 is at mile 0 itself, not after it, and entry 2 is only passed, which leaves entry 3.
    EXPECT_EQ(q.nextStopAfter(0), 3);
    EXPECT_EQ(q.nextStopAfter(76.26), 0);
}

TEST(WalkTable, PassesDisabledEntriesAndStopsAtTheSentinelOrTheEnd) {
    SimState s;
    s.signalTable[1] = {0, 0, 0, 0, 0, 0};
    s.signalTable[2] = {1.0, 0, 0, 0, 0, 0};
    s.signalTable[3] = {0, 0, 0, 0, 0, 0};
    s.signalTable[4] = {2.0, 0, 0, 0, 0, 0};
    s.signalTable[5] = {tableEndPos, 0, 0, 0, 0, 0};
    s.signalTable[6] = {3.0, 0, 0, 0, 0, 0};
    std::vector<int> seen;
    // The visitors here return true throughout, so only the table's own contents end the walk.
    // Entry 3 is skipped for its zero position, and entry 6 lies behind the sentinel.
    walkTable(s.signalTable, true, [&](int i, const SignalEntry&) {
        seen.push_back(i);
        return true;
    });
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 4})) << "entry 1 is kept when asked";
    seen.clear();
    // Starts at index 3, which is disabled, so the first entry seen is 4.
    walkTable(s.signalTable, 3, false, [&](int i, const SignalEntry&) {
        seen.push_back(i);
        return true;
    });
    EXPECT_EQ(seen, (std::vector<int>{4}));

    // A damaged table without its sentinel: the walk ends at the capacity.
    for (int i = 1; i <= SignalTable::capacity; ++i)
        s.signalTable[i].position = i;
    int count = 0;
    // The comma expression counts the entry and then returns true to go on.
    walkTable(s.signalTable, false, [&](int, const SignalEntry&) { return ++count, true; });
    EXPECT_EQ(count, SignalTable::capacity);
}

} // namespace
} // namespace vk
