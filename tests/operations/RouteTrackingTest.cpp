/*
 * Feeds hand-placed positions to the line-speed, slack, location and gradient steps and checks the
 * state each one leaves, without the tick loop. A test adds its table entries, calls endTables()
 * to append the sentinels and set the cursors, then alternates moveTo() with the step it is about.
 * The steps keep their progress in the shared state (cursors, stopKind, displayMode,
 * nextLineSpeed), so positions have to be visited in increasing order. Where a rule depends on
 * distance, the test walks in small steps and records the first position at which the effect
 * shows.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "OperationsFixture.h"
#include "operations/LineOperations.h"
#include "support/ParamName.h"

namespace vk::test {
namespace {

using RouteTracking = OperationsTest;

// The train runs at a steady speed from 17 to 20.2 miles towards a line-speed
// reduction at milepost 20, a hundredth of a mile per tick.
struct ReductionCase {
    Int16 newSpeed;
    Real mph;
    Real warningAt;  // first position with the advance warning, -1 never
    Real approachAt; // first position with stopKind 2, -1 never
    Real awsAt;      // first position with the AWS horn, -1 never
};

// GoogleTest finds this overload by argument-dependent lookup and uses it in failure messages in
// place of a byte dump, so it has to stay in the same namespace as the type.
void PrintTo(const ReductionCase& c, std::ostream* os) {
    *os << "to " << c.newSpeed << " at " << c.mph << " mph";
}

class LineSpeedReduction : public OperationsTest,
                           public ::testing::WithParamInterface<ReductionCase> {};

TEST_P(LineSpeedReduction, WarningApproachMagnetAndChangeComeAtTheirMileposts) {
    const ReductionCase c = GetParam();
    addLineSpeed(s, 20.0, c.newSpeed);
    endTables();
    // The magnet rows depend on this value: 0.67 of 100 is 67, so a drop to 60 sounds the horn and
    // a drop to 70 does not.
    s.lineSpeed = 100;

    Real warningAt = -1, approachAt = -1, awsAt = -1, changeAt = -1;
    // Counting whole hundredths and dividing gives each milepost without accumulated rounding,
    // which is why the results can be compared to within 1e-9.
    for (int i = 1700; i <= 2020; ++i) {
        const Real pos = i / 100.0;
        moveTo(pos, c.mph);
        lineSpeedSteps(game);
        // Each block latches only the first position at which its effect is seen. A variable still
        // at -1 after the walk means the effect did not occur, which is how the table writes
        // "never".
        if (warningAt < 0 && s.displayMode == 3) {
            warningAt = pos;
            EXPECT_EQ(s.nextLineSpeed, c.newSpeed);
            EXPECT_EQ(s.approachSpeed, c.newSpeed);
        }
        if (approachAt < 0 && s.stopKind == 2) {
            approachAt = pos;
            EXPECT_NE(s.displayMode, 3) << "the approach replaces the warning";
        }
        // The magnet lies 1.4 miles before the reduction, at 18.6, so the first step beyond it is
        // 18.61.
        if (awsAt < 0 && s.awsState == 1) {
            awsAt = pos;
            EXPECT_DOUBLE_EQ(s.awsMagnetPos, 18.6);
        }
        // The new limit applies only past the milepost: 20.00 still has the old one and 20.01 the
        // new. The cursor then rests on entry 2, the sentinel, whose speed is 125.
        if (changeAt < 0 && s.lineSpeed == c.newSpeed) {
            changeAt = pos;
            EXPECT_EQ(s.stopKind, 0);
            EXPECT_EQ(s.lastLineSpeedIndex, 1);
            EXPECT_EQ(s.nextLineSpeedIndex, 2);
            EXPECT_EQ(s.nextLineSpeed, 125);
        }
    }
    EXPECT_NEAR(warningAt, c.warningAt, 1e-9);
    EXPECT_NEAR(approachAt, c.approachAt, 1e-9);
    EXPECT_NEAR(awsAt, c.awsAt, 1e-9);
    EXPECT_NEAR(changeAt, 20.01, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, LineSpeedReduction,
    ::testing::Values(ReductionCase{60, 90, 17.51, 17.91, 18.61},
                      // 70 is not below 0.67 of 100: no magnet
                      ReductionCase{70, 90, 17.51, 17.91, -1},
                      // at or below the new limit less 20 mph: no warning, no approach
                      ReductionCase{60, 35, -1, -1, 18.61}, ReductionCase{60, 40, -1, -1, 18.61},
                      ReductionCase{60, 45, 17.51, 17.91, 18.61}),
    [](const auto& info) {
        // GoogleTest needs distinct names within a suite. Four rows share the new speed 60 and two
        // share 90 mph, so the name takes both numbers.
        return caseParamName("To", info.param.newSpeed, "At", info.param.mph, "Mph");
    });

// Both steps write stopKind and nextLineSpeed. The permanent reduction has the prior claim, and
// the slack has to wait until it is passed.
TEST_F(RouteTracking, SlackIsNotAnnouncedWhileAPermanentReductionIsApproached) {
    addLineSpeed(s, 20.0, 60);
    addSlackEntry(21.0, 40, 0.2);
    endTables();
    s.lineSpeed = 100;

    for (int i = 1700; i <= 2000; ++i) {
        moveTo(i / 100.0, 90);
        lineSpeedSteps(game);
        slackSteps(game);
        // From 18.5 the slack is less than 2.5 miles ahead, near enough that a slack on its own
        // would be announced (the next test sees that at 2.4 miles). ASSERT ends the walk at the
        // first bad position.
        if (s.trainPosition > 18.5) {
            ASSERT_EQ(s.stopKind, 2) << "at " << s.trainPosition;
            ASSERT_NE(s.nextLineSpeed, 40) << "no slack warning at " << s.trainPosition;
        }
    }
    EXPECT_EQ(s.slacksPassed, 0);

    // Once the reduction is passed the slack, now 0.99 miles ahead, is taken up.
    moveTo(20.01, 60);
    // Passing the reduction sets stopKind back to 0, so the slack step that follows can begin its
    // approach in the same tick.
    lineSpeedSteps(game);
    slackSteps(game);
    EXPECT_EQ(s.lineSpeed, 60);
    EXPECT_EQ(s.stopKind, 1);
    EXPECT_EQ(s.slacksPassed, 1);
    EXPECT_EQ(s.nextLineSpeed, 40);
}

TEST_F(RouteTracking, SlackFromWarningToEnd) {
    // This distant permanent limit supplies the 125 that nextLineSpeed has to return to inside the
    // slack. lineSpeedSteps() is not called here, so the changes in the rows come from
    // slackSteps() alone.
    addLineSpeed(s, 50.0, 125);
    addSlackEntry(30.0, 40, 0.3);
    endTables();
    s.lineSpeed = 110;
    s.nextLineSpeed = 125;

    struct Expect {
        Real pos;
        Code8 displayMode, stopKind, awsState;
        Int16 lineSpeed, nextLineSpeed, slacksPassed;
    };
    // Positions are visited in order; each row is the state after that tick.
    const std::vector<Expect> rows = {
        {27.4, 0, 0, 0, 110, 125, 0},
        {27.6, 3, 0, 0, 110, 40, 0},  // advance warning, whatever the line speed
        {28.7, 0, 1, 0, 110, 40, 1},  // approach counts the slack
        {29.1, 0, 1, 1, 110, 40, 1},  // magnet 1.0 mile before the start
        {30.05, 4, 1, 1, 40, 125, 1}, // in the slack; the permanent limit is next again
        {30.3, 4, 1, 1, 40, 125, 1},
        {30.31, 0, 0, 1, 110, 125, 1}, // clear of it: the line speed comes back
    };
    // The slack covers 30.0 to 30.3, with its far end still inside. The line speed returns at
    // 30.31, although the train is 0.1 miles long, so its length is not added. awsState stays 1
    // because nothing here acknowledges the horn.
    for (const Expect& e : rows) {
        moveTo(e.pos, 60);
        slackSteps(game);
        SCOPED_TRACE(e.pos);
        EXPECT_EQ(s.displayMode, e.displayMode);
        EXPECT_EQ(s.stopKind, e.stopKind);
        EXPECT_EQ(s.awsState, e.awsState);
        EXPECT_EQ(s.lineSpeed, e.lineSpeed);
        EXPECT_EQ(s.nextLineSpeed, e.nextLineSpeed);
        EXPECT_EQ(s.slacksPassed, e.slacksPassed);
    }
    EXPECT_EQ(s.lastSlackIndex, 1);
    EXPECT_EQ(s.lineSpeedBeforeSlack, 110);
    EXPECT_EQ(s.messageTimer, -1);
    EXPECT_DOUBLE_EQ(s.nextSlackPos, tableEndPos);
}

// Entering a slack normally sets displayMode 4, as the test above shows. A reprimand must survive
// that, while the limit itself still drops to 40.
TEST_F(RouteTracking, ReprimandIsNotReplacedOnEnteringASlack) {
    addSlackEntry(30.0, 40, 0.3);
    endTables();
    s.lineSpeed = 110;
    moveTo(28.7, 60);
    slackSteps(game);
    ASSERT_EQ(s.stopKind, 1);
    s.displayMode = 9; // official reprimand for speeding, set by the tick's checks
    moveTo(30.05, 60);
    slackSteps(game);
    EXPECT_EQ(s.displayMode, 9);
    EXPECT_EQ(s.lineSpeed, 40);
}

// How long a passed location's name stays up.
struct NameCase {
    const char* what;
    Code8 kind;
    Real value;
    Real trainLength;
    // The location's position plus the greater of value and trainLength: 1.0 + 0.3 = 1.3 for the
    // long tunnel, but 1.0 + 0.14 = 1.14 for the short one, whose 0.05 is less than the train.
    Real shownUntil; // position from which the name is gone
    bool tunnel;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.what;
}

class LocationName : public OperationsTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(LocationName, ShownUntilTheTrainOrTheStructureIsPassed) {
    const NameCase c = GetParam();
    addLocation(s, 1.0, c.what, c.kind, c.value);
    endTables();
    s.trainLength = c.trainLength;

    Real goneAt = -1;
    bool sawTunnel = false;
    // The walk goes in thousandths of a mile and ends as soon as the name has gone.
    for (int i = 960; i <= 1400 && goneAt < 0; ++i) {
        moveTo(i / 1000.0, 40);
        locationStep(game);
        if (i == 971) {
            EXPECT_EQ(s.currentLocationName.view(), c.what) << "named 0.03 miles before";
            EXPECT_DOUBLE_EQ(s.currentLocationEnd, c.shownUntil);
        }
        sawTunnel = sawTunnel || s.inTunnel;
        // An end of 0 means no name is up, which is also so before the name first appears, hence
        // the test only after step 971.
        if (i > 971 && s.currentLocationEnd == 0) goneAt = s.trainPosition;
    }
    EXPECT_NEAR(goneAt, c.shownUntil, 0.0011); // within one step of the walk
    EXPECT_EQ(s.currentLocationName.view(), noLocationName);
    EXPECT_FALSE(s.inTunnel);
    EXPECT_EQ(sawTunnel, c.tunnel);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LocationName,
    ::testing::Values(NameCase{"Long Tunnel", LocationKind::Tunnel, 0.3, 0.14, 1.3, true},
                      NameCase{"Short Tunnel", LocationKind::Tunnel, 0.05, 0.14, 1.14, true},
                      NameCase{"Junction", LocationKind::Landmark, 0, 0.09, 1.09, false},
                      NameCase{"Viaduct", LocationKind::Viaduct, 0.26, 0.11, 1.26, false}),
    [](const auto& info) { return caseParamName(info.param.what); });

// At 5.02 both entries are already behind the train, yet each call takes just one, so the first
// name is not skipped.
TEST_F(RouteTracking, TwoCloseLocationsAreTakenOnTwoTicks) {
    addLocation(s, 5.00, "First", LocationKind::Landmark, 0);
    addLocation(s, 5.01, "Second", LocationKind::Station, 0);
    endTables();
    moveTo(5.02, 80);
    locationStep(game);
    EXPECT_EQ(s.currentLocationName.view(), "First");
    EXPECT_EQ(s.nextLocationIndex, 2);
    locationStep(game);
    EXPECT_EQ(s.currentLocationName.view(), "Second");
    EXPECT_EQ(s.nextLocationIndex, 3);
}

TEST_F(RouteTracking, LocationKindsActOnAwsLinesAndNeutralSections) {
    addLocation(s, 1.0, "Tunnel", LocationKind::Tunnel, 0.5);
    addLocation(s, 1.1, "No AWS", LocationKind::AwsGapStart, 0);
    // The value shows how the line number is rounded: 3.95 + 0.1 = 4.05 gives 4, where cutting
    // 3.95 itself would give 3.
    addLocation(s, 1.2, "Up Relief", LocationKind::LineChange, 3.95);
    addLocation(s, 2.0, " ", LocationKind::NeutralSection, 0);
    addLocation(s, 2.5, "AWS again", LocationKind::AwsGapEnd, 0);
    addLocation(s, 3.0, " ", LocationKind::NeutralSection, 0);
    endTables();
    // Starting from an acknowledged warning shows that the gap overrides it with 3 (isolated), and
    // that the gap's end resets to 0 and does not bring the 2 back.
    s.awsState = 2;
    s.awsMagnetPos = 0.5;
    s.trainLength = 0.1;

    moveTo(1.0, 50);
    locationStep(game);
    EXPECT_TRUE(s.inTunnel);
    EXPECT_DOUBLE_EQ(s.currentLocationEnd, 1.5);

    moveTo(1.1, 50);
    locationStep(game);
    EXPECT_EQ(s.awsState, 3);
    EXPECT_DOUBLE_EQ(s.awsMagnetPos, 0.5);
    EXPECT_DOUBLE_EQ(s.currentLocationEnd, 1.5) << "an AWS boundary keeps the last end";
    EXPECT_TRUE(s.inTunnel);

    moveTo(1.2, 50);
    locationStep(game);
    EXPECT_EQ(s.currentLine, 4) << "whole part of value + 0.1";
    EXPECT_DOUBLE_EQ(s.currentLocationEnd, 1.3);
    EXPECT_TRUE(s.inTunnel) << "a line change leaves the tunnel flag alone";

    // Power through a neutral section costs points only with electric traction.
    s.powerNotch = 3;
    const Int16 before = s.score;
    moveTo(2.0, 50);
    locationStep(game);
    // Passing one neutral section looks ahead for the next, at 3.0. After the last one the
    // position becomes tableEndPos.
    EXPECT_DOUBLE_EQ(s.nextNeutralSectionPos, 3.0);
    EXPECT_EQ(s.score, before);
    EXPECT_EQ(s.currentLocationName.view(), " ");

    moveTo(2.5, 50);
    locationStep(game);
    EXPECT_EQ(s.awsState, 0);

    // The power notch is still 3 from the section at 2.0, so traction alone accounts for the 5
    // points lost here.
    s.electricTraction = true;
    moveTo(3.0, 50);
    locationStep(game);
    EXPECT_DOUBLE_EQ(s.nextNeutralSectionPos, tableEndPos);
    EXPECT_EQ(s.displayMode, 14);
    EXPECT_EQ(s.messageTimer, 5);
    EXPECT_EQ(s.score, before - 5);
}

TEST_F(RouteTracking, GradientTakesEffectPastItsPosition) {
    addGradient(s, 0.24, 107);
    addGradient(s, 1.60, 0);
    addGradient(s, 2.41, -445);
    endTables();
    struct Row {
        Real pos;
        Int16 gradient;
    };
    // A gradient applies past its position, not on it: 0.24 still reads 0 and 0.25 reads 107. No
    // row passes more than one entry, so one step per row is enough, and at 500 the cursor must
    // not run beyond the sentinel.
    for (const Row r : {Row{0.24, 0}, Row{0.25, 107}, Row{1.60, 107}, Row{1.61, 0}, Row{2.50, -445},
                        Row{500.0, -445}}) {
        moveTo(r.pos, 30);
        gradientStep(s);
        EXPECT_EQ(s.currentGradient, r.gradient) << r.pos;
    }
    EXPECT_EQ(s.nextGradientIndex, 4) << "stays on the sentinel";
}

} // namespace
} // namespace vk::test
