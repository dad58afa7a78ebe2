/*
 * Checks how a locomotive's number, condition, type and masses are chosen for a service, and that
 * codes map to class names. Most tests build an Allocated, which runs route, service, allocation
 * and formation in that order on a seeded generator, then read the resulting state. Since
 * allocation draws from the game's generator, some tests replay the same draws on a second
 * generator to learn what to expect. Others sweep hundreds of seeds until each possible outcome
 * should have turned up.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "route/Allocation.h"
#include "route/RouteContent.h"
#include "route/Services.h"
#include "support/TestGame.h"

namespace vk {
namespace {

struct Allocated {
    Allocated(int service, int powerType, std::uint64_t seed, std::string_view typed = {}) {
        t.game.rng.seed(seed);
        buildRoute(t.game);
        loadService(s, service);
        s.locoNumber = typed;
        // Taken after the route is built, because buildRoute draws from the same generator; a
        // replay from this state therefore starts at allocation's own first draw.
        rngBefore = t.game.rng.state();
        allocateLoco(t.game, powerType);
        applyFormation(s);
    }
    test::TestGame t;
    // Refers into t, so t must stay declared above it. A copied Allocated would still refer to the
    // first one's game.
    SimState& s = t.game.state;
    std::uint64_t rngBefore = 0;
};

// The condition draw r as the generator gives it after the given state.
int conditionDraw(std::uint64_t rngState, int drawsBefore) {
    // Works on a generator of its own, so asking for the draw leaves the game's sequence
    // untouched. drawsBefore skips what allocation consumed earlier: 1 when a number was picked
    // from a list, 0 when it was typed.
    Random r;
    r.setState(rngState);
    for (int i = 0; i < drawsBefore; ++i)
        r.next();
    return r.random(10);
}

TEST(Allocation, ATypedNumberIsKeptAndTheConditionStillDrawn) {
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        Allocated a(1, 1, seed, "47401");
        EXPECT_EQ(a.s.locoNumber.view(), "47401");
        // Exactly one draw: the condition.
        Random expected;
        expected.setState(a.rngBefore);
        const int r = expected.random(10);
        // Equal states after a single draw prove that no number was drawn as well. The draw maps 0
        // to run-down, 1 to 3 to well-run, 4 to 6 to good and anything higher to ex-works.
        EXPECT_EQ(a.t.game.rng.state(), expected.state());
        const char* text = r == 0 ? "run-down" : r <= 3 ? "well-run" : r <= 6 ? "good" : "ex-works";
        EXPECT_EQ(a.s.conditionText.view(), text) << r;
    }
}

TEST(Allocation, ConditionFactorsMatchTheirTexts) {
    const std::pair<std::string, Real> expected[] = {
        {"run-down", 0.87}, {"well-run", 0.95}, {"good", 1.0}, {"ex-works", 1.05}};
    std::set<std::string> seen47, seenHst;
    for (std::uint64_t seed = 1; seed <= 400; ++seed) {
        for (int power : {1, 2}) {
            Allocated a(4, power, seed);
            const std::string text = a.s.conditionText.str();
            bool known = false;
            for (const auto& [t, f] : expected) {
                if (t == text) {
                    // Compared exactly, without a tolerance, so the allocation must store the same
                    // Real value as the table above.
                    EXPECT_EQ(a.s.locoCondition, f) << text;
                    known = true;
                }
            }
            EXPECT_TRUE(known) << text;
            (power == 1 ? seen47 : seenHst).insert(text);
            // An HST drawn 0 is reported good, never run-down.
            if (power == 2 && conditionDraw(a.rngBefore, 1) == 0) {
                // One draw is skipped because the HST's number is drawn before its condition.
                EXPECT_EQ(text, "good");
            }
        }
    }
    EXPECT_EQ(seen47.size(), 4u);
    EXPECT_EQ(seenHst, (std::set<std::string>{"well-run", "good", "ex-works"}));
}

TEST(Allocation, AllocatedNumbersComeFromTheLists) {
    const std::set<std::string> class47s{"47517", "47551", "47497", "47406",
                                         "47421", "47432", "47441", "47462"};
    std::set<std::string> seen47;
    std::set<int> hstTails;
    for (std::uint64_t seed = 1; seed <= 600; ++seed) {
        Allocated c47(1, 1, seed);
        EXPECT_TRUE(class47s.count(c47.s.locoNumber.str())) << c47.s.locoNumber.str();
        seen47.insert(c47.s.locoNumber.str());

        Allocated hst(4, 2, seed);
        const std::string n = hst.s.locoNumber.str();
        ASSERT_EQ(n.size(), 5u) << n;
        EXPECT_EQ(n.substr(0, 3), "430");
        hstTails.insert(std::stoi(n.substr(3)));
    }
    EXPECT_EQ(seen47, class47s);
    ASSERT_FALSE(hstTails.empty());
    EXPECT_EQ(*hstTails.begin(), 54);
    EXPECT_EQ(*hstTails.rbegin(), 98);
    // With 54 as the lowest and 98 as the highest, 98 - 54 + 1 = 45 distinct values means that
    // every number between them was drawn.
    EXPECT_EQ(hstTails.size(), 45u);
}

TEST(Allocation, MotivePowerAndItsDefaults) {
    Allocated c47(3, 1, 5);
    EXPECT_EQ(c47.s.locoType, 16);
    EXPECT_FALSE(c47.s.electricTraction);
    EXPECT_EQ(c47.s.locoMaxSpeed, 95);
    EXPECT_EQ(c47.s.locoMass, 121);

    Allocated hst(3, 2, 5);
    EXPECT_EQ(hst.s.locoType, 24);
    EXPECT_FALSE(hst.s.electricTraction);
    EXPECT_EQ(hst.s.locoMaxSpeed, 125);
    EXPECT_EQ(hst.s.locoMass, 90);
}

TEST(Allocation, FormationMasses) {
    struct Row {
        int service, power;
        int trailing, train, resistance, coaches, stock;
    };
    // For a Class 47 the train is the trailing mass plus the locomotive's 121: 200 + 121 = 321 and
    // 305 + 121 = 426. The HST rows do not follow from its 90 in that way, so they need figures of
    // their own.
    const Row rows[] = {
        {1, 1, 200, 321, 315, 5, 1}, // 5 coaches behind a Class 47
        {2, 1, 305, 426, 416, 8, 1}, // 8 coaches
        {3, 1, 305, 426, 416, 8, 0}, // service 3 keeps its Mk 1 stock
        {3, 2, 285, 425, 275, 8, 2}, // HST: fixed formation, Mk 3a
        {4, 2, 285, 425, 275, 8, 2},
    };
    for (const Row& r : rows) {
        Allocated a(r.service, r.power, 99);
        EXPECT_EQ(a.s.trailingMass, r.trailing) << r.service << "/" << r.power;
        EXPECT_EQ(a.s.trainMass, r.train) << r.service << "/" << r.power;
        EXPECT_EQ(a.s.resistanceMass, r.resistance) << r.service << "/" << r.power;
        EXPECT_EQ(a.s.coachCount, r.coaches) << r.service << "/" << r.power;
        EXPECT_EQ(a.s.stockType, r.stock) << r.service << "/" << r.power;
    }
}

TEST(Allocation, AnUnknownPowerTypeChangesNothing) {
    test::TestGame t;
    const auto before = t.game.rng.state();
    allocateLoco(t.game, 3);
    EXPECT_EQ(t.state().locoType, 0);
    EXPECT_TRUE(t.state().locoNumber.empty());
    // An unchanged state shows that the power type is rejected before anything is drawn, so later
    // random events are not shifted.
    EXPECT_EQ(t.game.rng.state(), before);
}

TEST(ClassList, NamesByCode) {
    const std::pair<int, std::string_view> rows[] = {
        {0, "Class 25"},
        {5, "Class 31"},
        {6, "Class 31"},
        {13, "2 x Class 42 (Warship)"},
        {16, "Class 47/0"},
        {22, "Class 55 (Deltic)"},
        {24, "HST (2 x Class 43)"},
        {28, "Class 91 (Electra)"},
        {31, "Heritage DMU"},
        {38, "Class 166 Thames Turbo"},
        // Codes without a class.
        {1, ""},
        {3, ""},
        {29, ""},
        {39, ""},
        {255, ""},
        {-1, ""},
    };
    // Codes 5 and 6 share a name, so a name cannot be turned back into one code. Gaps and codes
    // outside the list give an empty name.
    for (const auto& [code, name] : rows)
        EXPECT_EQ(locoClassName(code), name) << code;
}

} // namespace
} // namespace vk
