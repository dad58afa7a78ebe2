/*
 * Checks the route tables that buildRoute fills, the cursors it sets on them and the temporary
 * slacks it imposes at random. The BuiltRoute tests share a fixture that builds the route afresh
 * from one fixed seed, and compare sizes, order, chosen rows and cursor movement. The RouteSlacks
 * tests instead pick a seed for the case they need, by repeating the builder's draws on a separate
 * generator. Tables are read from index 1, and the last counted row is a sentinel at tableEndPos.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "route/RouteContent.h"
#include "route/RouteTables.h"
#include "route/Services.h"
#include "support/TestGame.h"

namespace vk {
namespace {

class BuiltRoute : public ::testing::Test {
protected:
    void SetUp() override {
        // Only the slacks are known here to vary with the seed, so the fixture's tests avoid
        // asserting which of them are imposed.
        t.game.rng.seed(12345);
        buildRoute(t.game);
    }
    test::TestGame t;
    SimState& s = t.game.state;
};

TEST_F(BuiltRoute, EveryTableHasItsSizeAndEndsAtTheSentinel) {
    // The counts include the sentinel: 63 locations are 62 real ones plus the end row at index 63.
    EXPECT_EQ(s.locationCount, 63);
    EXPECT_EQ(s.gradientCount, 39);
    EXPECT_EQ(s.lineSpeedCount, 16);
    EXPECT_EQ(s.signalCount, 99);
    EXPECT_EQ(s.slackCount, 4);
    EXPECT_EQ(s.locationTable[63].position, tableEndPos);
    EXPECT_EQ(s.gradientTable[39].position, tableEndPos);
    EXPECT_EQ(s.lineSpeedTable[16].position, tableEndPos);
    EXPECT_EQ(s.lineSpeedTable[16].speed, 125);
    EXPECT_EQ(s.signalTable[99].position, tableEndPos);
    EXPECT_EQ(s.slackTable[4].position, tableEndPos);
    // Nothing beyond the sentinels.
    EXPECT_EQ(s.locationTable[64].position, 0);
    // A zero position marks a row that was not filled, so a table that ran one row too long would
    // show up here.
    EXPECT_EQ(s.gradientTable[40].position, 0);
    EXPECT_EQ(s.lineSpeedTable[17].position, 0);
    EXPECT_EQ(s.signalTable[100].position, 0);
    EXPECT_EQ(s.slackTable[5].position, 0);
}

TEST_F(BuiltRoute, EveryTableStandsInOrderOfPosition) {
    // Starts at 2 because rows count from 1 and each is compared with the one before. The
    // comparison is strict, so two rows at the same position fail. The slack table is left out: a
    // slack that is not imposed keeps position 0, which would break the order.
    for (int i = 2; i <= s.locationCount; ++i)
        EXPECT_LT(s.locationTable[i - 1].position, s.locationTable[i].position) << i;
    for (int i = 2; i <= s.gradientCount; ++i)
        EXPECT_LT(s.gradientTable[i - 1].position, s.gradientTable[i].position) << i;
    for (int i = 2; i <= s.lineSpeedCount; ++i)
        EXPECT_LT(s.lineSpeedTable[i - 1].position, s.lineSpeedTable[i].position) << i;
    for (int i = 2; i <= s.signalCount; ++i)
        EXPECT_LT(s.signalTable[i - 1].position, s.signalTable[i].position) << i;
}

TEST_F(BuiltRoute, LocationSpotChecks) {
    struct Row {
        int index;
        Real position;
        std::string_view name;
        Code8 kind;
        Real value;
    };
    // Positions and values are compared exactly. A neutral section's name is a single blank, not
    // an empty string, and row 63 is the sentinel.
    const Row rows[] = {
        {1, 0.00, "Kings Cross", LocationKind::StopStation, 0},
        {2, 0.18, "Leaving on Fast line", LocationKind::LineChange, 1.0},
        {3, 0.19, "Gasworks Tunnel", LocationKind::Tunnel, 0.30},
        {6, 1.41, "Holloway Bank", LocationKind::MinorLandmark, 0},
        {12, 5.10, " ", LocationKind::NeutralSection, 0},
        {21, 11.23, "Potters Bar Tunnel", LocationKind::Tunnel, 0.75},
        {29, 21.20, "Slow line ends", LocationKind::LineChange, 0},
        {30, 21.30, "Welwyn Viaduct", LocationKind::Viaduct, 0.26},
        {37, 27.48, "Stevenage", LocationKind::Station, 0},
        {42, 39.34, "East Road L C", LocationKind::LevelCrossing, 0},
        {48, 49.79, "Little Barford CEGB", LocationKind::Landmark, 0},
        {55, 68.88, "Holme Jn", LocationKind::LineChange, 0},
        {61, 76.03, "Crossing to Slow line", LocationKind::LineChange, 2.0},
        {62, 76.27, "Peterborough", LocationKind::Station, 0},
        {63, 999.99, " ", LocationKind::Landmark, 0},
    };
    for (const Row& r : rows) {
        const LocationEntry& e = s.locationTable[r.index];
        EXPECT_EQ(e.position, r.position) << r.index;
        EXPECT_EQ(e.name.view(), r.name) << r.index;
        EXPECT_EQ(e.kind, r.kind) << r.index;
        EXPECT_EQ(e.value, r.value) << r.index;
    }
}

TEST_F(BuiltRoute, GradientAndLineSpeedSpotChecks) {
    // The sign is part of the gradient, so rows of both signs are included, along with a zero.
    const std::pair<int, std::pair<Real, int>> gradients[] = {
        {1, {0.24, 107}},   {4, {3.40, -285}},   {6, {12.68, -342}}, {17, {41.28, -880}},
        {18, {43.19, 786}}, {25, {53.20, -579}}, {35, {75.39, 100}}, {38, {77.15, 0}},
    };
    for (const auto& [i, g] : gradients) {
        EXPECT_EQ(s.gradientTable[i].position, g.first) << i;
        EXPECT_EQ(s.gradientTable[i].gradient, g.second) << i;
    }
    const std::pair<int, std::pair<Real, int>> speeds[] = {
        {1, {0.24, 45}},   {3, {1.60, 80}},    {7, {23.73, 125}}, {8, {31.40, 40}},
        {9, {32.20, 125}}, {10, {55.40, 110}}, {14, {76.01, 30}}, {15, {76.46, 25}},
    };
    for (const auto& [i, v] : speeds) {
        EXPECT_EQ(s.lineSpeedTable[i].position, v.first) << i;
        EXPECT_EQ(s.lineSpeedTable[i].speed, v.second) << i;
    }
}

TEST_F(BuiltRoute, SignalSpotChecks) {
    struct Row {
        int index;
        Real position;
        int type, route, caution, cautionAfterCaution, worsen;
    };
    const Row rows[] = {
        {1, 0.01, 5, 0, 0, 0, 0},      {2, 0.72, 0, 0, 0, 0, 0},    {23, 14.45, 0, 0, 30, 0, 0},
        {24, 15.25, 0, 0, 0, 50, 30},  {26, 16.86, 0, 0, 0, 20, 0}, {43, 29.75, 0, 0, 10, 0, 0},
        {45, 31.21, 0, 0, 10, 99, 50}, {46, 31.93, 0, 0, 0, 0, 0},  {50, 35.28, 0, 0, 0, 0, 0},
        {89, 68.78, 0, 0, 0, 99, 99},  {95, 73.95, 0, 0, 99, 0, 0}, {97, 75.87, 0, 1, 50, 99, 99},
        {98, 76.30, 0, 2, 50, 0, 0},   {99, 999.99, 0, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        const SignalEntry& e = s.signalTable[r.index];
        EXPECT_EQ(e.position, r.position) << r.index;
        EXPECT_EQ(e.signalType, r.type) << r.index;
        EXPECT_EQ(e.routeIndicator, r.route) << r.index;
        EXPECT_EQ(e.cautionChance, r.caution) << r.index;
        EXPECT_EQ(e.cautionChanceAfterCaution, r.cautionAfterCaution) << r.index;
        EXPECT_EQ(e.worsenChance, r.worsen) << r.index;
    }
    // Fifteen signals differ from a plain always-clear colour light.
    int nonDefault = 0;
    for (int i = 1; i <= s.signalCount; ++i) {
        const SignalEntry& e = s.signalTable[i];
        // A signal with several settings counts once, and the all-zero sentinel in row 99 adds
        // nothing. Ten of the fifteen are among the rows above; the total guards the other five
        // and catches a setting put on a wrong signal.
        if (e.signalType || e.routeIndicator || e.cautionChance || e.cautionChanceAfterCaution ||
            e.worsenChance)
            ++nonDefault;
    }
    EXPECT_EQ(nonDefault, 15);
}

TEST_F(BuiltRoute, CursorsStartAtKingsCross) {
    // The train already stands at row 1, so the location cursor starts at row 2, while the
    // gradient, line speed and signal cursors start at row 1.
    EXPECT_EQ(s.nextLocationIndex, 2);
    EXPECT_EQ(s.nextLocationPos, 0.18);
    EXPECT_EQ(s.currentLocationName.view(), "Kings Cross");
    EXPECT_EQ(s.currentLocationEnd, 0.1);
    EXPECT_EQ(s.nextNeutralSectionPos, 5.1);
    EXPECT_EQ(s.nextGradientIndex, 1);
    // This is 0.14 beyond the 0.24 held in gradient row 1, whereas the line speed cursor below
    // equals its row's position.
    EXPECT_EQ(s.nextGradientPos, 0.38);
    EXPECT_EQ(s.currentGradient, 0);
    EXPECT_EQ(s.nextLineSpeedIndex, 1);
    EXPECT_EQ(s.nextLineSpeedPos, 0.24);
    EXPECT_EQ(s.nextLineSpeed, 45);
    // The limit in force before the first line speed row, which raises it to 45 at 0.24.
    EXPECT_EQ(s.lineSpeed, 15);
    EXPECT_EQ(s.nextSignalIndex, 1);
    EXPECT_EQ(s.nextSignalPos, 0.01);
    EXPECT_EQ(s.nextSignalType, 5);
    EXPECT_EQ(s.slacksPassed, 0);
    EXPECT_EQ(s.currentLine, 0);
}

TEST_F(BuiltRoute, NeutralSectionsFollowOneAnother) {
    // The search begins after the given index: row 12 is itself the neutral section at 5.10, yet
    // the answer is the following one at 13.18. Past the last section the result is tableEndPos.
    EXPECT_EQ(nextNeutralSection(s, 12), 13.18);
    EXPECT_EQ(nextNeutralSection(s, 23), 19.28);
    EXPECT_EQ(nextNeutralSection(s, 27), 32.50);
    EXPECT_EQ(nextNeutralSection(s, 39), 68.91);
    EXPECT_EQ(nextNeutralSection(s, 56), tableEndPos);
}

TEST_F(BuiltRoute, WalkingTheLocationsVisitsEveryOneInOrder) {
    int visited = 1; // Kings Cross, where the train stands
    while (s.nextLocationPos < tableEndPos) {
        // Catches both a skipped row and a cursor that does not move; in the second case it also
        // ends the loop, which would otherwise never reach the sentinel.
        ASSERT_EQ(s.nextLocationIndex, visited + 1);
        ++visited;
        advanceLocationCursor(s);
    }
    EXPECT_EQ(visited, 62);
    EXPECT_EQ(s.nextLocationIndex, 63);
}

TEST_F(BuiltRoute, LineChangesAlongTheRoute) {
    // Position and the line the train is on from there (1 fast, 2 slow, 0 unnamed).
    const std::pair<Real, int> expected[] = {
        {0.18, 1}, {21.20, 0}, {23.73, 1}, {68.88, 0}, {74.91, 1}, {76.03, 2},
    };
    std::size_t n = 0;
    for (int i = 1; i <= s.locationCount; ++i) {
        const LocationEntry& e = s.locationTable[i];
        if (e.kind != LocationKind::LineChange) continue;
        // Stops the test before an unexpected extra line change could read past the end of
        // expected; the check after the loop catches a missing one.
        ASSERT_LT(n, std::size(expected));
        EXPECT_EQ(e.position, expected[n].first);
        // The cast truncates, so 0.1 is added first to keep a value stored slightly low from
        // dropping to the line below: 1.99 would become 2.09 and give 2.
        EXPECT_EQ(static_cast<int>(e.value + 0.1), expected[n].second) << e.position;
        ++n;
    }
    EXPECT_EQ(n, std::size(expected));
}

// Which slacks a seed imposes, from the builder's three draws per entry.
std::array<bool, 3> imposedBy(std::uint64_t seed) {
    // This must mirror the builder draw for draw, and it relies on the slacks being the first
    // thing drawn after seeding. Otherwise findSeed would return seeds for the wrong case.
    Random r;
    r.seed(seed);
    std::array<bool, 3> imposed{};
    for (bool& b : imposed) {
        // A draw of 20 still imposes the slack and 21 does not. The two draws that follow are made
        // either way, so that the next entry starts at the right place in the sequence.
        b = r.random(100) <= 20;
        r.random(5);
        r.random(5);
    }
    return imposed;
}

// Tries seeds upwards from 1, so a given request always finds the same seed. The search has no
// limit: never ask for wantFirst without wantAny, since an imposed first slack means that some
// slack is imposed.
std::uint64_t findSeed(bool wantFirst, bool wantAny) {
    for (std::uint64_t seed = 1;; ++seed) {
        const auto imposed = imposedBy(seed);
        const bool any = imposed[0] || imposed[1] || imposed[2];
        if (imposed[0] == wantFirst && any == wantAny) return seed;
    }
}

TEST(RouteSlacks, WithNoSlackImposedTheCursorIsOnTheSentinel) {
    test::TestGame t;
    t.game.rng.seed(findSeed(false, false));
    buildRoute(t.game);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(t.state().slackTable[i].position, 0) << i;
    // The cursor has to pass over the three empty rows; left on one of them it would report a
    // slack at position 0.
    EXPECT_EQ(t.state().nextSlackIndex, 4);
    EXPECT_EQ(t.state().nextSlackPos, tableEndPos);
}

TEST(RouteSlacks, TheCursorStartsAtTheFirstImposedSlack) {
    test::TestGame t;
    t.game.rng.seed(findSeed(false, true));
    buildRoute(t.game);
    const SimState& s = t.state();
    // The seed only promises that slack 1 is absent and another is present, so the table tells
    // which to expect. If both 2 and 3 are imposed, the nearer one, 2, must win.
    const int expected = s.slackTable[2].position != 0 ? 2 : 3;
    EXPECT_EQ(s.nextSlackIndex, expected);
    EXPECT_EQ(s.nextSlackPos, expected == 2 ? 40.06 : 52.05);

    test::TestGame u;
    u.game.rng.seed(findSeed(true, true));
    buildRoute(u.game);
    EXPECT_EQ(u.state().nextSlackIndex, 1);
    EXPECT_EQ(u.state().nextSlackPos, 21.20);
    const SlackEntry& first = u.state().slackTable[1];
    EXPECT_GE(first.speed, 30);
    EXPECT_LE(first.speed, 70);
}

TEST(RouteSlacks, BuildingAgainRebuildsFromIndexOne) {
    test::TestGame t;
    buildRoute(t.game);
    // Loading a service alters the built tables, so the second build has to overwrite them. Had it
    // appended instead, the counts would have grown beyond 63, 99 and 4. No seed is needed, as
    // nothing checked here depends on which slacks are imposed.
    loadService(t.state(), 2);
    buildRoute(t.game);
    const SimState& s = t.state();
    EXPECT_EQ(s.locationCount, 63);
    EXPECT_EQ(s.signalCount, 99);
    EXPECT_EQ(s.slackCount, 4);
    // The service's changes are gone: a clean route for the next to adjust.
    EXPECT_EQ(s.locationTable[37].kind, LocationKind::Station);
    EXPECT_EQ(s.lineSpeedTable[8].position, 31.40);
}

} // namespace
} // namespace vk
