/*
 * Exercises the passing of signals, the holding and release of red ones, and the AWS magnets,
 * calling each routine directly on a table of two signals. Passing tests stand the train just
 * beyond entry 1, and the aspect that results belongs to entry 2; tests of a red signal ahead set
 * the cursor to entry 2 by hand. Random draws are either foreseen on a copy of the game's
 * generator or settled by extreme chances such as 0 and 100. The routines act on the aspect,
 * message and AWS state they find, so loops must restore these before every call.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "OperationsFixture.h"
#include "operations/LineOperations.h"
#include "operations/Signals.h"
#include "support/ParamName.h"

namespace vk::test {
namespace {

using Signals = OperationsTest;

// Two signals: the one being passed at 1.0 and the next at 2.0.
void twoSignals(SimState& s, Code8 nextType, Int16 caution, Int16 cautionAfterCaution, Int16 worsen,
                Code8 route = 0) {
    // The passed signal's own chances can be 0, because the draw made in passing uses those of the
    // signal ahead.
    addSignal(s, 1.0, 0, 0, 0, 0, 0);
    // The table takes the route before the three chances, while this helper takes it last so that
    // it can be left out.
    addSignal(s, 2.0, nextType, route, caution, cautionAfterCaution, worsen);
}

// Puts the train just past signal 1 showing the given aspect.
void atFirstSignal(SimState& s, Code8 aspect) {
    // Restores what a pass changes, so that the same signal can be passed thousands of times in
    // one test.
    s.nextSignalIndex = 1;
    s.nextSignalPos = 1.0;
    s.nextSignalType = 0;
    s.nextSignalRoute = 0;
    s.signalAspect = aspect;
    s.trainPosition = 1.001;
    s.awsMagnetPos = 1.0; // its magnet has acted
    s.restrictiveSignalAhead = false;
    // Cleared so that a test can tell whether the pass itself asked for a redraw.
    s.linesideRedraw = false;
}

// After a clear signal the next one is restrictive exactly when the chance v,
// raised for a train off its time, beats the draw K = random(100).
struct LatenessCase {
    Real lateness;
    Int16 cautionChance;
    // The chance expected after the raise for lateness, in percent.
    int v;
};

class CautionAfterClear : public OperationsTest,
                          public ::testing::WithParamInterface<LatenessCase> {};

TEST_P(CautionAfterClear, ChanceIsRaisedForATrainOffItsTime) {
    const LatenessCase c = GetParam();
    twoSignals(s, 0, c.cautionChance, 0, 0);
    endTables();
    s.lateness = c.lateness;
    int restrictive = 0;
    // With 4000 trials the standard deviation of the share is below 0.008, so the 0.03 allowed
    // further down is more than three of them. The fixture's fixed seed also makes every run draw
    // the same numbers.
    const int trials = 4000;
    for (int i = 0; i < trials; ++i) {
        atFirstSignal(s, 0);
        // A copy of the generator yields the number the game is about to draw without using it up.
        // This relies on the lateness draw being the first one passingSignal() makes.
        Random peek = game.rng;
        const int k = peek.random(100);
        passingSignal(game);
        ASSERT_EQ(s.nextSignalIndex, 2);
        // The comparison is strict: with K from 0 to 99, a chance of 30 wins for K 0 to 29,
        // exactly 30 in 100, and a chance of 0 can never win.
        ASSERT_EQ(s.restrictiveSignalAhead, c.v > k) << "K " << k;
        ASSERT_EQ(s.signalAspect, c.v > k ? 1 : 0);
        restrictive += s.restrictiveSignalAhead ? 1 : 0;
    }
    EXPECT_NEAR(restrictive / double(trials), c.v / 100.0, 0.03);
}

// A chance of 30 stays 30 from -2.5 to 5, becomes 40 as far as -5 and 10, and 70 beyond those. A
// higher chance is not lowered, so 80 stays 80, and a signal with chance 0 stays clear however
// late the train is.
INSTANTIATE_TEST_SUITE_P(
    Lateness, CautionAfterClear,
    ::testing::Values(LatenessCase{2, 30, 30}, LatenessCase{-3, 30, 40}, LatenessCase{6, 30, 40},
                      LatenessCase{11, 30, 70}, LatenessCase{-6, 30, 70}, LatenessCase{5, 30, 30},
                      LatenessCase{10.5, 30, 70}, LatenessCase{11, 80, 80}, LatenessCase{11, 0, 0},
                      // The bands' edges belong to the milder band.
                      LatenessCase{10, 30, 40}, LatenessCase{-5, 30, 40},
                      LatenessCase{-2.5, 30, 30}),
    [](const auto& info) {
        const LatenessCase& c = info.param;
        return caseParamName("Late", c.lateness, "Chance", c.cautionChance, "Draw", c.v);
    });

TEST_F(Signals, ExpectedCautionIsNotASignalCheck) {
    struct Row {
        Int16 caution;
        Real lateness;
        bool counted;
    };
    for (const Row r : {Row{99, 0, false}, Row{30, 11, true}, Row{70, 0, true}}) {
        // s refers to the game's own state, so this wipes the tables and the fixture's defaults as
        // well. SetUp() has to follow to restore the defaults and reseed the generator, and then
        // the tables are built again.
        s = SimState{};
        OperationsTest::SetUp();
        twoSignals(s, 0, r.caution, 0, 0);
        endTables();
        s.lateness = r.lateness;
        // Pass until a restrictive aspect comes up.
        for (int tries = 0; tries < 100 && !s.restrictiveSignalAhead; ++tries) {
            atFirstSignal(s, 0);
            // Zeroed on every try, so the count read afterwards belongs to the pass that turned
            // restrictive and not to the clear ones before it.
            s.signalChecks = 0;
            passingSignal(game);
        }
        ASSERT_TRUE(s.restrictiveSignalAhead);
        EXPECT_EQ(s.signalChecks, r.counted ? 1 : 0) << r.caution;
        EXPECT_TRUE(s.linesideRedraw);
    }
}

// What a restrictive draw shows, by the aspect passed and the type of the
// next signal. Chances of 100 make every draw restrictive and worse.
struct AspectCase {
    // Aspects are coded 0 clear, 1 double yellow, 2 single yellow and 3 red.
    Code8 passed;
    Code8 type;
    // Decides whether the aspect gets worse after a caution. With 0 a double yellow is followed by
    // another, with 100 by a single yellow.
    Int16 worsen;
    Code8 shows;
};

class RestrictiveAspect : public OperationsTest,
                          public ::testing::WithParamInterface<AspectCase> {};

TEST_P(RestrictiveAspect, FollowsThePassedAspectAndTheHeadType) {
    const AspectCase c = GetParam();
    twoSignals(s, c.type, 100, 100, c.worsen);
    endTables();
    // The repeats show that the outcome follows from the rules and not from a lucky draw.
    for (int i = 0; i < 50; ++i) {
        atFirstSignal(s, c.passed);
        passingSignal(game);
        ASSERT_EQ(s.signalAspect, c.shows);
        ASSERT_TRUE(s.restrictiveSignalAhead);
        // atFirstSignal() set the type to 0, so this shows that the pass loaded it from entry 2.
        ASSERT_EQ(s.nextSignalType, c.type);
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, RestrictiveAspect,
                         ::testing::Values(AspectCase{0, 0, 0, 1},  // after clear: double yellow
                                           AspectCase{0, 10, 0, 2}, // type 10 always single yellow
                                           AspectCase{0, 5, 0, 2},  // no double yellow
                                           AspectCase{0, 3, 0,
                                                      1}, // never red, double yellow allowed
                                           AspectCase{1, 0, 0, 1},   // not worse: same as before
                                           AspectCase{1, 0, 100, 2}, // worse
                                           AspectCase{2, 0, 100, 3}, // single yellow then red
                                           AspectCase{2, 3, 100, 2}, // type 3 never red
                                           AspectCase{2, 17, 0, 2}), // always single yellow
                         [](const auto& info) {
                             const AspectCase& c = info.param;
                             return caseParamName("Passed", int(c.passed), "Type", int(c.type),
                                                  "Worsen", c.worsen);
                         });

TEST_F(Signals, ClearAfterACautionSaysLineClearOnlyWhenNear) {
    struct Row {
        Code8 passed;
        Real nextAt;
        bool lineClear;
        bool redraw;
    };
    // With all chances 0 the next signal is clear. "Line clear" appears when it is half a mile on
    // but not when it is a whole mile, and after a clear signal there is nothing new to show or
    // redraw.
    for (const Row r :
         {Row{2, 1.5, true, true}, Row{1, 2.0, false, true}, Row{0, 1.5, false, false}}) {
        s = SimState{};
        OperationsTest::SetUp();
        addSignal(s, 1.0, 0, 0, 0, 0, 0);
        addSignal(s, r.nextAt, 0, 0, 0, 0, 0);
        endTables();
        atFirstSignal(s, r.passed);
        // Set after atFirstSignal(), which clears it, so that the pass has something to reset.
        s.restrictiveSignalAhead = true;
        s.displayMode = 0;
        passingSignal(game);
        EXPECT_EQ(s.signalAspect, 0);
        EXPECT_FALSE(s.restrictiveSignalAhead);
        EXPECT_EQ(s.linesideRedraw, r.redraw);
        EXPECT_EQ(s.displayMode, r.lineClear ? 7 : 0) << int(r.passed) << " " << r.nextAt;
        if (r.lineClear) {
            EXPECT_EQ(s.messageTimer, 5);
        }
    }
}

TEST_F(Signals, PassingARedSignalIsAMajorBreach) {
    twoSignals(s, 0, 0, 0, 0);
    endTables();
    atFirstSignal(s, 3);
    // The breach ends the program by an exception. breachReasonOf() queues the key for the breach
    // screen, catches the exit and reads the reason from the state; a normal return counts as a
    // failure.
    EXPECT_EQ(breachReasonOf([&] { passingSignal(game); }), "Over-running a signal at danger");
}

TEST_F(Signals, StoppingShortOfARedSignal) {
    twoSignals(s, 0, 0, 0, 0);
    endTables();
    // The train is now approaching entry 2, so the cursor is moved there without passing signal 1.
    s.nextSignalIndex = 2;
    s.nextSignalPos = 2.0;
    s.signalAspect = 3;

    // 40 yards short: pull forward, 3 points, not again while the message stands.
    moveTo(2.0 - 40 / 1760.0, 0);
    s.displayMode = 0;
    const Int16 before = s.score;
    stoppedAtRedSignal(game);
    EXPECT_EQ(s.displayMode, 12);
    EXPECT_EQ(s.messageTimer, 10);
    EXPECT_EQ(s.score, before - 3);
    // The message put up by the first call, mode 12, is what holds back a second penalty.
    stoppedAtRedSignal(game);
    EXPECT_EQ(s.score, before - 3);
    s.displayMode = 0; // the panel replaced the message
    stoppedAtRedSignal(game);
    EXPECT_EQ(s.score, before - 6);

    // 30 yards short: held for 5 to 49 seconds, no points.
    std::set<int> waits;
    // 400 draws give about nine for each of the 45 possible waits, enough for all of them to turn
    // up with the fixed seed.
    for (int i = 0; i < 400; ++i) {
        moveTo(2.0 - 30 / 1760.0, 0);
        // Without this only the first round would draw a wait, since stoppedAtRedSignal() does
        // nothing while mode 10 is showing.
        s.displayMode = 0;
        stoppedAtRedSignal(game);
        ASSERT_EQ(s.displayMode, 10);
        ASSERT_EQ(s.messageTimer, -1);
        waits.insert(s.redSignalWait);
    }
    EXPECT_EQ(s.score, before - 6);
    ASSERT_FALSE(waits.empty());
    EXPECT_EQ(*waits.begin(), 5);
    EXPECT_EQ(*waits.rbegin(), 49);
    // 5 to 49 inclusive is 45 values, so together with the two ends this shows that every whole
    // second occurs.
    EXPECT_EQ(waits.size(), 45u);
}

TEST_F(Signals, StoppedAtRedSignalWaitsOnlyInTheRightMessages) {
    twoSignals(s, 0, 0, 0, 0);
    endTables();
    s.nextSignalIndex = 2;
    s.nextSignalPos = 2.0;
    s.signalAspect = 3;
    moveTo(2.0 - 30 / 1760.0, 0);
    // In these modes the call must change nothing. A drawn wait is at least 5, so a redSignalWait
    // still at 0 shows that none was drawn.
    for (Code8 mode : {2, 5, 6, 10, 12}) {
        s.displayMode = mode;
        s.redSignalWait = 0;
        stoppedAtRedSignal(game);
        EXPECT_EQ(s.displayMode, mode);
        EXPECT_EQ(s.redSignalWait, 0);
    }
    // Mode 7, the line-clear message, is not among those that block, so the wait begins and
    // replaces it.
    s.displayMode = 7;
    moveTo(2.0 - 30 / 1760.0, 0.4); // still rounds to 0 mph
    stoppedAtRedSignal(game);
    EXPECT_EQ(s.displayMode, 10);
}

TEST_F(Signals, HeldSignalClearsWhenTheWaitIsOver) {
    struct Row {
        Code8 type;
        Int16 caution;
        Code8 clearsTo;
    };
    // Type 0 steps to caution, type 1 does not.
    for (const Row r : {Row{0, 50, 2}, Row{0, 49, 0}, Row{1, 80, 0}, Row{0, 0, 0}}) {
        s = SimState{};
        OperationsTest::SetUp();
        twoSignals(s, r.type, r.caution, 0, 0);
        endTables();
        s.nextSignalIndex = 2;
        s.nextSignalPos = 2.0;
        s.nextSignalType = r.type;
        s.signalAspect = 3;
        s.restrictiveSignalAhead = true;
        s.displayMode = 10;
        s.redSignalWait = 7;
        // Every call takes the clock rate off the wait, so 7 runs 4, 1, -2 and the signal clears
        // on the third call.
        s.effectiveClockRate = 3;
        heldAtRedSignal(game); // 4 left
        heldAtRedSignal(game); // 1 left
        EXPECT_EQ(s.signalAspect, 3);
        EXPECT_EQ(s.displayMode, 10);
        heldAtRedSignal(game);
        EXPECT_EQ(s.signalAspect, r.clearsTo) << int(r.type) << " " << r.caution;
        // The flag drops even in the row that clears to single yellow, unlike a release on
        // approach, where a yellow keeps it set.
        EXPECT_FALSE(s.restrictiveSignalAhead);
        EXPECT_TRUE(s.signalRedraw);
        EXPECT_EQ(s.displayMode, 7);
        EXPECT_EQ(s.messageTimer, 5);
    }
}

TEST_F(Signals, RedSignalClearsOnApproachOnlyInsideTheWindow) {
    twoSignals(s, 0, 0, 0, 0);
    endTables();
    s.nextSignalIndex = 2;
    s.nextSignalPos = 2.0;
    // Outside 0.4 to 0.2 miles before it nothing changes, even with the
    // surest chance.
    s.signalTable[2].worsenChance = -1;
    // 1.6 and 1.8 are the edges of the window and count as outside. With worsenChance at -1 any
    // draw would clear the signal, so only the position can be holding it.
    for (Real pos : {1.55, 1.6, 1.8, 1.85}) {
        s.signalAspect = 3;
        moveTo(pos, 30);
        approachingRedSignal(game);
        EXPECT_EQ(s.signalAspect, 3) << pos;
    }
    // Inside it the signal clears when worsenChance < K1, to single yellow
    // when K2 > 75, else to green.
    int toYellow = 0, toGreen = 0;
    // The signal clears for K1 above w: with 0 nearly always, with 50 for 51 to 99, and with 99
    // never.
    for (Int16 w : {0, 50, 99}) {
        s.signalTable[2].worsenChance = w;
        for (int i = 0; i < 500; ++i) {
            s.signalAspect = 3;
            s.displayMode = 0;
            moveTo(1.7, 30);
            // The two draws must be taken in the game's order, first the one that decides whether
            // the signal clears, then the one that picks the aspect.
            Random peek = game.rng;
            const int k1 = peek.random(100);
            const int k2 = peek.random(100);
            approachingRedSignal(game);
            if (w < k1) {
                ASSERT_EQ(s.signalAspect, k2 > 75 ? 2 : 0);
                ASSERT_EQ(s.restrictiveSignalAhead, k2 > 75);
                ASSERT_EQ(s.displayMode, k2 > 75 ? 8 : 7);
                ASSERT_TRUE(s.signalRedraw);
                (k2 > 75 ? toYellow : toGreen) += 1;
            } else {
                ASSERT_EQ(s.signalAspect, 3);
            }
        }
    }
    EXPECT_GT(toYellow, 0);
    // K2 is above 75 for only 24 of its 100 values, so green has to come up more often than
    // yellow.
    EXPECT_GT(toGreen, toYellow);
}

TEST_F(Signals, RedSignalAtTheNextStopIsLeftToTheStation) {
    // The route indicator and the caution chance of 60 would let the junction rule release this
    // signal, so only the stop at the same position keeps it red.
    twoSignals(s, 0, 60, 0, 0, 1);
    endTables();
    s.nextSignalIndex = 2;
    s.nextSignalPos = 2.0;
    s.nextSignalRoute = 1;
    s.nextStopPos = 2.0;
    s.simClock = 1000;
    s.departureTime = 0;
    const Int16 before = s.score;
    // Both distances are within 0.17 miles of the signal, where a junction release could act. A
    // red signal elsewhere would also hold the train at 30 yards.
    for (Real yards : {30, 100}) {
        s.signalAspect = 3;
        s.displayMode = 0;
        moveTo(2.0 - yards / 1760.0, 0);
        stoppedAtRedSignal(game);
        junctionApproachRelease(game);
        EXPECT_EQ(s.displayMode, 0);
        EXPECT_EQ(s.signalAspect, 3);
    }
    EXPECT_EQ(s.score, before);
}

TEST_F(Signals, JunctionSignalIsReleasedOnApproach) {
    struct Row {
        Code8 type;
        Int16 caution;
        Code8 aspect;
        bool restrictive;
    };
    // The caution chance picks the aspect: 60 gives single yellow, 30 double yellow and 10 green.
    // The flag is set in all three, even for the green. A type that does not step to caution, or a
    // chance of 0, gives a plain clear signal.
    for (const Row r : {Row{0, 60, 2, true}, Row{0, 30, 1, true}, Row{0, 10, 0, true},
                        Row{1, 60, 0, false}, Row{0, 0, 0, false}}) {
        s = SimState{};
        OperationsTest::SetUp();
        twoSignals(s, r.type, r.caution, 0, 0, 2);
        endTables();
        s.nextSignalIndex = 2;
        s.nextSignalPos = 2.0;
        s.nextSignalType = r.type;
        s.nextSignalRoute = 2;
        s.signalAspect = 3;
        s.simClock = 1000;
        s.departureTime = 0;
        // 2.0 - 1.82 is 0.18 miles, just too far; 1.84 leaves 0.16 and is within reach.
        moveTo(1.82, 40);
        junctionApproachRelease(game);
        EXPECT_EQ(s.signalAspect, 3) << "not yet 0.17 miles from it";
        moveTo(1.84, 40);
        junctionApproachRelease(game);
        SCOPED_TRACE(std::to_string(r.type) + " " + std::to_string(r.caution));
        EXPECT_EQ(s.signalAspect, r.aspect);
        EXPECT_EQ(s.restrictiveSignalAhead, r.restrictive);
        EXPECT_TRUE(s.signalRedraw);
        // The line-clear message belongs to the unrestricted release; the others leave the display
        // alone.
        EXPECT_EQ(s.displayMode, r.restrictive ? 0 : 7);
    }

    // Not before a pending departure, not without a route indicator.
    s.signalAspect = 3;
    // The train still stands at 1.84 with route 2 from the last row, so the departure alone blocks
    // the release here. Below, with the departure cleared, the missing route does.
    s.departureTime = 2000;
    junctionApproachRelease(game);
    EXPECT_EQ(s.signalAspect, 3);
    s.departureTime = 0;
    s.nextSignalRoute = 0;
    junctionApproachRelease(game);
    EXPECT_EQ(s.signalAspect, 3);
}

// The AWS column, the aspect-rule column and the steps-to-caution column of
// every signal type, against the list the game's signalling follows.
TEST_F(Signals, EveryTypeHasItsMagnetAspectRuleAndCautionStep) {
    const std::set<int> noMagnet{2, 4, 7, 9, 11, 14, 15, 16, 18, 20, 21, 22, 23, 24, 26, 28};
    const std::set<int> stepsToCaution{0, 2, 3, 4, 5, 7, 12, 13, 14, 25, 26, 27, 28};
    const std::set<int> neverRed{3, 4};
    const std::set<int> noDoubleYellow{5, 6, 7, 12, 13, 25, 26, 27, 28};
    const std::set<int> alwaysCaution{10, 11, 17, 18, 19, 20};
    // Chances of 100 make each draw restrictive and worse, so the type alone decides what is
    // shown.
    twoSignals(s, 0, 100, 100, 100);
    endTables();
    for (int type = 0; type < signalTypeCount; ++type) {
        SCOPED_TRACE(type);
        // The type is written to the table too, because passing signal 1 loads nextSignalType from
        // this entry.
        s.signalTable[2].signalType = static_cast<Code8>(type);

        // A warning magnet before the signal.
        s.nextSignalType = static_cast<Code8>(type);
        s.awsState = 0;
        s.awsMagnetPos = 0;
        // 1.88 is where the magnet of the signal at 2.0 lies, 0.12 miles before it.
        awsWarning(game, 1.88);
        EXPECT_EQ(s.awsState, noMagnet.count(type) ? 0 : 1);

        // After a clear signal and after a single yellow.
        atFirstSignal(s, 0);
        passingSignal(game);
        // The conditional binds looser than ||, so either set gives single yellow and the
        // remaining types give double yellow.
        const Code8 afterClear = alwaysCaution.count(type) || noDoubleYellow.count(type) ? 2 : 1;
        EXPECT_EQ(s.signalAspect, afterClear);
        atFirstSignal(s, 2);
        passingSignal(game);
        // After a single yellow the draw would bring red, and only the types in these two sets
        // stay at yellow.
        const Code8 afterYellow = alwaysCaution.count(type) || neverRed.count(type) ? 2 : 3;
        EXPECT_EQ(s.signalAspect, afterYellow);

        // Held at it with a caution chance of 60.
        s.signalAspect = 3;
        s.displayMode = 10;
        // With no wait left a single call clears the signal. The pass above has already put the
        // cursor on entry 2.
        s.redSignalWait = 0;
        heldAtRedSignal(game);
        EXPECT_EQ(s.signalAspect, stepsToCaution.count(type) ? 2 : 0);
    }
    // A type no head has (a damaged saved game) behaves as a plain signal.
    EXPECT_TRUE(signalTypeProperties(200).awsMagnet);
    EXPECT_EQ(signalTypeProperties(-1).rule, AspectRule::Unchanged);
}

TEST_F(Signals, MagnetOfTheNextSignal) {
    twoSignals(s, 0, 0, 0, 0);
    endTables();
    s.nextSignalIndex = 2;
    s.nextSignalPos = 2.0;
    // The fixture switches the sound off, and the bell checked at the end would otherwise not
    // reach the tone log.
    s.beepOn = true;

    // Restrictive: the horn starts, once.
    s.signalAspect = 2;
    moveTo(1.87, 60);
    nextSignalMagnet(game);
    EXPECT_EQ(s.awsState, 0) << "not yet past 1.88";
    moveTo(1.89, 60);
    nextSignalMagnet(game);
    EXPECT_EQ(s.awsState, 1);
    EXPECT_DOUBLE_EQ(s.awsMagnetPos, 1.88);
    s.awsState = 2; // acknowledged
    // The recorded magnet position marks this magnet as used, so the acknowledged state stands.
    // Below, the position goes back to 0 so that the same magnet can act again.
    nextSignalMagnet(game);
    EXPECT_EQ(s.awsState, 2) << "a magnet acts once";
    EXPECT_TRUE(tg.platform.toneLog().empty()) << "a warning makes no sound itself";

    // Clear: the bell, and the acknowledged warning is cancelled.
    s.awsMagnetPos = 0;
    s.signalAspect = 0;
    nextSignalMagnet(game);
    EXPECT_EQ(s.awsState, 0);
    std::vector<int> bell;
    for (const ToneEvent& e : tg.platform.toneLog())
        if (e.hz > 0) bell.push_back(e.hz);
    // Entries of 0 Hz were left out above, so this compares just the pitches of the bell, in
    // order.
    EXPECT_EQ(bell, (std::vector<int>{2000, 1900, 2000, 1900, 2000}));
}

TEST_F(Signals, ClearMagnetLeavesARestrictionsWarningStanding) {
    twoSignals(s, 0, 0, 0, 0);
    endTables();
    s.beepOn = true;
    struct Row {
        Code8 stopKind;
        Code8 awsBefore;
        Code8 type;
        Code8 awsAfter;
        bool moved;
    };
    for (const Row r : {Row{1, 2, 0, 2, false},   // slack being approached
                        Row{2, 1, 0, 1, false},   // permanent reduction approached
                        Row{3, 2, 0, 0, true},    // a station approach does not hold it
                        Row{0, 3, 0, 3, false},   // isolated
                        Row{0, 0, 2, 0, false},   // no magnet and nothing to cancel
                        Row{0, 2, 2, 0, true}}) { // no magnet, but a warning to cancel
        // Emptied for every row, or the bell from an earlier one would count as sounding here.
        tg.platform.clearToneLog();
        s.stopKind = r.stopKind;
        s.awsState = r.awsBefore;
        s.nextSignalType = r.type;
        s.awsMagnetPos = 0.5;
        awsClear(game, 1.88);
        SCOPED_TRACE(std::to_string(r.stopKind) + " " + std::to_string(r.awsBefore));
        EXPECT_EQ(s.awsState, r.awsAfter);
        EXPECT_DOUBLE_EQ(s.awsMagnetPos, r.moved ? 1.88 : 0.5);
        // The bell and the recorded position go together: a magnet that does not act leaves 0.5 in
        // place and makes no sound.
        EXPECT_EQ(tg.platform.toneLog().empty(), !r.moved);
    }
}

TEST_F(Signals, WarningMagnetRules) {
    twoSignals(s, 0, 0, 0, 0);
    addSlackEntry(5.0, 40, 0.2);
    endTables();
    struct Row {
        Code8 type;
        Code8 awsBefore;
        Code8 awsAfter;
    };
    for (const Row r : {Row{0, 2, 1},               // sounds again over an acknowledged one
                        Row{0, 0, 1}, Row{2, 0, 0}, // no magnet where the next signal has none
                        Row{0, 3, 3}}) {            // isolated
        // The slack's magnet follows the type of the next signal too: type 2 has no magnet, so the
        // slack gives no horn either.
        s.nextSignalType = r.type;
        s.awsState = r.awsBefore;
        s.awsMagnetPos = 0;
        // slackSteps() moves through the slack by these cursors and stopKind, so every row begins
        // again with the approach already under way.
        s.nextSlackIndex = 1;
        s.nextSlackPos = 5.0;
        s.stopKind = 1;
        moveTo(4.01, 60); // past the slack's magnet
        slackSteps(game);
        EXPECT_EQ(s.awsState, r.awsAfter) << int(r.type) << " " << int(r.awsBefore);
        // The slack's magnet lies a mile before its start, at 4.0. The position is recorded only
        // when the horn starts; otherwise it stays 0.
        EXPECT_DOUBLE_EQ(s.awsMagnetPos, r.awsAfter == 1 ? 4.0 : 0.0);
    }
}

} // namespace
} // namespace vk::test
