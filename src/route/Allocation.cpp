/*
 * Gives the train its motive power and works out its masses. allocateLoco sets the type and its
 * defaults, finds a number if none is set and draws a condition that scales the tractive effort.
 * applyFormation then reads the type, the locomotive's mass and the coach count, so these must be
 * in the state before it is called. The class names are a separate lookup by code.
 */
#include "route/Allocation.h"

#include <array>

#include "core/StateCodes.h"
#include "core/TextFormat.h"
#include "dynamics/Class47.h"
#include "dynamics/Hst.h"

namespace vk {

namespace {

// Class names by code; an empty name is a code without a class.
constexpr std::array<std::string_view, 39> classNames{
    "Class 25",               // 0
    "",                       // 1
    "Class 26",               // 2
    "",                       // 3
    "Class 27",               // 4
    "Class 31",               // 5
    "Class 31",               // 6
    "Class 33 (Crompton)",    // 7
    "Class 35 (Hymek)",       // 8
    "Class 37/4",             // 9
    "Class 37/4",             // 10
    "Class 40",               // 11
    "Class 42 (Warship)",     // 12
    "2 x Class 42 (Warship)", // 13
    "Class 45/0 (Peak)",      // 14
    "Class 45/1 (Peak)",      // 15
    "Class 47/0",             // 16
    "Class 47/4",             // 17
    "Class 47/7",             // 18
    "Class 47/8",             // 19
    "Class 50 (Warship)",     // 20
    "Class 52 (Western)",     // 21
    "Class 55 (Deltic)",      // 22
    "Class 55 (Deltic)",      // 23
    "HST (2 x Class 43)",     // 24
    "Class 86/2",             // 25
    "Class 87",               // 26
    "Class 90",               // 27
    "Class 91 (Electra)",     // 28
    "",                       // 29
    "Heritage DMU",           // 30
    "Heritage DMU",           // 31
    "Class 150 Sprinter",     // 32
    "Class 155 Sprinter",     // 33
    "Class 156 Sprinter",     // 34
    "Class 158 Sprinter",     // 35
    "Class 159 Sprinter",     // 36
    "Class 165 Thames Turbo", // 37
    "Class 166 Thames Turbo", // 38
};

// The Class 47s the depot sends out for these diagrams.
constexpr std::array<std::string_view, 8> class47Numbers{
    "47517", "47551", "47497", "47406", "47421", "47432", "47441", "47462",
};

struct Condition {
    std::string_view text;
    Real factor; // multiplies the tractive effort
};

// One row for each value of a draw of ten, so repeated rows are the weights: one run-down, three
// each of the others.
constexpr std::array<Condition, 10> conditions{{
    {"run-down", 0.87},
    {"well-run", 0.95},
    {"well-run", 0.95},
    {"well-run", 0.95},
    {"good", 1.0},
    {"good", 1.0},
    {"good", 1.0},
    {"ex-works", 1.05},
    {"ex-works", 1.05},
    {"ex-works", 1.05},
}};

} // namespace

void pickClass47Number(Game& game) {
    // The draw serves as a number counted from 1, with 0 standing for 8: a draw of 1 gives 47517
    // and a draw of 0 gives 47462.
    int k = game.random(8);
    if (k == 0) k = 8;
    game.state.locoNumber = class47Numbers[static_cast<std::size_t>(k - 1)];
}

void makeHstNumber(Game& game) {
    // Draws of 0 to 44 give 54 to 98, so the numbers run from 43054 to 43098.
    const int n = 54 + game.random(45);
    FixedText<6> number = "430";
    number += twoDigitText(n);
    game.state.locoNumber = number;
}

void allocateLoco(Game& game, int powerType) {
    SimState& state = game.state;
    if (powerType == 1) {
        state.locoType = class47Code;
        state.electricTraction = false;
        setClass47Defaults(state);
        if (state.locoNumber.empty()) pickClass47Number(game);
    } else if (powerType == 2) {
        state.locoType = hstCode;
        state.electricTraction = false;
        setHstDefaults(state);
        if (state.locoNumber.empty()) makeHstNumber(game);
    } else {
        // Leaves before the condition is drawn, so an unknown type uses no random number either.
        return;
    }

    int r = game.random(10);
    // Row 5 is "good", which therefore comes up four times in ten for an HST.
    if (state.locoType == hstCode && r == 0) r = 5; // an HST is never run-down
    const Condition& c = conditions[static_cast<std::size_t>(r)];
    state.conditionText = c.text;
    state.locoCondition = c.factor;
}

void applyFormation(SimState& state) {
    // An HST runs as a fixed set: the coach count already in the state is overwritten, not read.
    if (state.locoType == hstCode) {
        state.trainMass = 425;
        state.trailingMass = 285;
        state.resistanceMass = 275;
        state.coachCount = 8;
        state.stockType = stock::Mk3a;
        return;
    }
    const int n = state.coachCount;
    // Eight coaches give 305 trailing, and the resistance mass is then 10 below the train mass
    // (10.5 cut to 10). With no coaches the cut goes from -1.5 to -1, so it is 1 above.
    const int trailing = 35 * n + 25;
    const int train = state.locoMass + trailing;
    // Whole part of 1.5 (n - 1), truncated toward zero as a real would be.
    const int lighter = static_cast<int>(1.5 * (n - 1));
    state.trailingMass = static_cast<Int16>(trailing);
    state.trainMass = static_cast<Int16>(train);
    state.resistanceMass = static_cast<Int16>(train - lighter);
}

std::string_view locoClassName(int code) {
    // A code outside the table gets the same empty answer as a gap such as 1 or 29.
    if (code < 0 || code >= static_cast<int>(classNames.size())) return {};
    return classNames[static_cast<std::size_t>(code)];
}

} // namespace vk
