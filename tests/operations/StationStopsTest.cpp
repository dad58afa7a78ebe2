/*
 * Drives the station side of a simulated run from hand-set states: passing a timing point,
 * approaching and reaching a stop, then waiting for the signal and the guard before leaving. A
 * fixture builds a small timetable in the shared state s; each test sets clock, position and speed
 * there, calls a step function and reads s back. The steps build on what earlier ones left in s,
 * so a test of arriving at the middle stop first runs approachingMiddle to move the timing index
 * on and begin the approach. Positions are in miles, clock values in seconds after midnight and
 * lateness in minutes.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "OperationsFixture.h"
#include "operations/StationStops.h"
#include "support/ParamName.h"

namespace vk::test {
namespace {

constexpr Real yards = 1.0 / 1760;
constexpr Real tenAm = 36000;

// A service of five timing points: the origin at 0, a timed pass at 5 (2 min
// allowance), an allowance entry at 7 (3 min), a stop at 10 booked 10:10:00
// for 120 s, and the last stop further on.
class StationStops : public OperationsTest {
protected:
    void SetUp() override {
        OperationsTest::SetUp();
        build(20.0);
    }

    // The gap between the stop at 10 and lastStopPos decides the lead-in chosen on arrival there,
    // so tests of close stops pass 12.4 or 12.5. The last field of a timetable row is minutes of
    // allowance for Pass and Allowance rows but seconds of dwell for Stop rows.
    void build(Real lastStopPos) {
        addLocation(s, 0.0, "Origin", LocationKind::StopStation, 0);
        addLocation(s, 5.0, "Passing", LocationKind::TimedStation, 0);
        addLocation(s, 7.0, "Junction", LocationKind::Landmark, 0);
        addLocation(s, 10.0, "Middle", LocationKind::StopStation, 0);
        addLocation(s, lastStopPos, "Terminus", LocationKind::StopStation, 0);
        endTables();
        s.timetable[1] = {0.0, 1, tenAm, TimingPointKind::Stop, 0};
        s.timetable[2] = {5.0, 2, tenAm + 300, TimingPointKind::Pass, 2};
        s.timetable[3] = {7.0, 3, tenAm + 420, TimingPointKind::Allowance, 3};
        s.timetable[4] = {10.0, 4, tenAm + 600, TimingPointKind::Stop, 120};
        s.timetable[5] = {lastStopPos, 5, tenAm + 1200, TimingPointKind::Stop, 150};
        s.timingPointCount = 5;
        // The next timing point is entry 2 while the next stop is entry 4, because entries 2 and 3
        // are not stops. Each index must agree with the position stored beside it.
        s.currentStopIndex = 1;
        s.nextTimingIndex = 2;
        s.nextTimingPos = 5.0;
        s.nextStopIndex = 4;
        s.nextStopPos = 10.0;
        s.score = 100;
        s.locoCondition = 1.0;
        s.effectiveClockRate = 1;
    }

    // Past the timing point at 5 and the allowance entry, running into the stop at 10.
    void approachingMiddle() {
        // The order of the two moves matters: the step at 5.01 takes entry 2 and the allowance of
        // entry 3, leaving entry 4 next, and 8.5 is 1.5 miles short of the stop, between the marks
        // at 2.1 and 1.0 miles, so the second step begins the approach.
        s.simClock = tenAm + 590;
        moveTo(5.01, 60);
        stationSteps(game);
        moveTo(8.5, 40);
        stationSteps(game);
        // A failed ASSERT returns from this helper alone; the calling test still runs on.
        ASSERT_EQ(s.stopKind, 3);
    }

    // Stops at the given position and answers the inspector's report.
    void stopAt(Real position) {
        // The key has to be queued before the step, because the report waits for it inside
        // stationSteps.
        tg.pushKey('C');
        moveTo(position, 0);
        stationSteps(game);
    }

    // The status panel replacing a timed-out message with the queued one.
    void panelTimesOut() {
        // The queued mode must be copied before it is cleared. After an arrival it is 5 or 6, the
        // wait for "Right away" or for the signal.
        s.displayMode = s.nextDisplayMode;
        s.nextDisplayMode = 0;
        s.messageTimer = -1;
    }
};

TEST_F(StationStops, PassingPointAddsItsAllowanceAndTheAllowanceEntries) {
    s.simClock = tenAm + 330;
    moveTo(5.0, 60);
    stationSteps(game);
    EXPECT_EQ(s.nextTimingIndex, 2) << "reached only when passed";
    moveTo(5.01, 60);
    stationSteps(game);
    // Passed at 10:05:30 against a booked 10:05:00, so 30 s gives 0.5 minutes.
    EXPECT_DOUBLE_EQ(s.lateness, 0.5);
    EXPECT_EQ(s.displayMode, 2);
    EXPECT_EQ(s.messageTimer, 5);
    // 2 minutes from entry 2 plus 3 from entry 3. The allowance entry is used up in the same step,
    // which is why the next index jumps from 2 to 4.
    EXPECT_DOUBLE_EQ(s.allowance, 5);
    EXPECT_EQ(s.nextTimingIndex, 4);
    EXPECT_DOUBLE_EQ(s.nextTimingPos, 10.0);
}

TEST_F(StationStops, ApproachStartsBetweenItsLeadInMarks) {
    struct Row {
        Real pos;
        Code8 stopKind;
    };
    s.stopKind = 2; // a speed restriction's approach is taken over
    // The mark at 10 - 2.1 = 7.9 is itself still outside. stopKind carries over from row to row,
    // so the row at 9.5 shows that an approach already begun is kept inside the last mile.
    for (const Row r : {Row{7.9, 2}, Row{7.91, 3}, Row{9.5, 3}}) {
        moveTo(r.pos, 60);
        approachToStop(game);
        EXPECT_EQ(s.stopKind, r.stopKind) << r.pos;
    }
    s.stopKind = 0;
    moveTo(9.01, 60);
    approachToStop(game);
    EXPECT_EQ(s.stopKind, 0) << "not started within a mile of the stop";
}

// Limits on both values are probed: 0.019 miles is about 33 yards and arrives, 0.021 is about 37
// and does not, while 0.4 mph still counts as standing and 1 mph does not, even 10 yards from the
// stop.
struct ArrivalCase {
    Real shortBy; // miles before the stop position
    Real mph;
    bool arrives;
};

class Arrival : public StationStops, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(Arrival, IsRecordedOnlyWhenStandingWithin35Yards) {
    const ArrivalCase c = GetParam();
    approachingMiddle();
    s.simClock = tenAm + 600 + 90; // a minute and a half late
    s.signalChecks = 1;
    // A case that does not arrive gives no report, so it needs no key.
    if (c.arrives) tg.pushKey('C');
    moveTo(10.0 - c.shortBy, c.mph);
    reachingTimingPoint(game);
    if (!c.arrives) {
        EXPECT_EQ(s.nextTimingIndex, 4);
        EXPECT_EQ(s.currentStopIndex, 1);
        return;
    }
    EXPECT_DOUBLE_EQ(s.lateness, 1.5);
    EXPECT_EQ(s.displayMode, 2);
    EXPECT_EQ(s.currentStopIndex, 4);
    EXPECT_EQ(s.stopKind, 0);
    EXPECT_EQ(s.signalChecks, 0) << "the inspector's report has been given";
    EXPECT_FALSE(s.stopReached);
    EXPECT_FALSE(s.quitRequested);
    EXPECT_EQ(s.nextTimingIndex, 5);
    EXPECT_EQ(s.nextStopIndex, 5);
    EXPECT_DOUBLE_EQ(s.nextStopPos, 20.0);
    EXPECT_DOUBLE_EQ(s.allowance, 0);
    EXPECT_DOUBLE_EQ(s.stationLeadIn, 2.1);
    EXPECT_DOUBLE_EQ(s.stationLeadInEnd, 1.0);
    // 10:10:00 plus 120 s is 10:12:00. Arriving at 10:11:30 and standing the 30 s minimum gives
    // the same time, so a later arrival in this test would change the expected value.
    EXPECT_DOUBLE_EQ(s.departureTime, tenAm + 720) << "booked time plus dwell";
    // The extra delay is drawn at random on arrival, so only its range can be checked.
    EXPECT_GE(s.extraDelay, 0);
    EXPECT_LT(s.extraDelay, 120);
}

INSTANTIATE_TEST_SUITE_P(Positions, Arrival,
                         ::testing::Values(ArrivalCase{20 * yards, 0, true},
                                           ArrivalCase{0, 0, true}, ArrivalCase{0.019, 0.4, true},
                                           ArrivalCase{0.021, 0, false},
                                           ArrivalCase{10 * yards, 1, false}),
                         [](const auto& info) {
                             const ArrivalCase& c = info.param;
                             return caseParamName("Yards", c.shortBy / yards, "Mph", c.mph);
                         });

TEST_F(StationStops, StoppingShortFourTicksCostsTwelvePoints) {
    approachingMiddle();
    // Standing short is charged again on every tick, 3 points each time: 4 x 3 takes the score
    // from 100 to 88. 100 yards is about 0.057 miles, well inside the judged band.
    for (int tick = 0; tick < 4; ++tick) {
        moveTo(10.0 - 100 * yards, 0);
        stationSteps(game);
        EXPECT_EQ(s.displayMode, 13);
        EXPECT_EQ(s.messageTimer, 10);
    }
    EXPECT_EQ(s.score, 88);

    // Further back than 0.2 miles nothing is judged.
    moveTo(10.0 - 0.25, 0);
    stationSteps(game);
    EXPECT_EQ(s.score, 88);

    // Then pulling up to 20 yards short is an arrival, without points.
    s.simClock = tenAm + 600;
    stopAt(10.0 - 20 * yards);
    EXPECT_EQ(s.currentStopIndex, 4);
    EXPECT_EQ(s.score, 88);
}

struct OverrunCase {
    Real mph;
    const char* reason;
};

class Overrun : public StationStops, public ::testing::WithParamInterface<OverrunCase> {};

// The speed past the stop selects the reason: up to and including 20 mph it is an overrun, above
// that an omitted stop. Position 10.001 is less than two yards beyond.
TEST_P(Overrun, RunningPastTheStopEndsTheRun) {
    approachingMiddle();
    moveTo(10.001, GetParam().mph);
    EXPECT_EQ(breachReasonOf([&] { stationSteps(game); }), GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(Speeds, Overrun,
                         ::testing::Values(OverrunCase{15, "Overrunning platform"},
                                           OverrunCase{20, "Overrunning platform"},
                                           OverrunCase{20.01, "Omitting scheduled stop"},
                                           OverrunCase{30, "Omitting scheduled stop"}),
                         [](const auto& info) { return caseParamName("Mph", info.param.mph); });

TEST_F(StationStops, ArrivalQueuesTheDepartureMessageByTheSignal) {
    for (Code8 aspect : {3, 2}) {
        s = SimState{};
        OperationsTest::SetUp();
        build(20.0);
        approachingMiddle();
        s.signalAspect = aspect;
        s.simClock = tenAm + 600;
        stopAt(10.0);
        // The arrival message is on display first, so the departure mode waits in nextDisplayMode:
        // 6 when the signal is at aspect 3, otherwise 5.
        EXPECT_EQ(s.nextDisplayMode, aspect == 3 ? 6 : 5);
    }
}

TEST_F(StationStops, LateTrainStandsOnlyTheMinimumDwell) {
    approachingMiddle();
    s.simClock = tenAm + 600 + 600; // ten minutes late
    stopAt(10.0);
    // Arrival at 10:20:00 is already past the booked departure at 10:12:00, so the 30 s minimum
    // decides and gives 10:20:30.
    EXPECT_DOUBLE_EQ(s.departureTime, s.simClock + 30);
    // Clears the random delay drawn by the arrival, which would otherwise move the moment of
    // "Right away" from run to run.
    s.extraDelay = 0;
    s.signalAspect = 0;
    panelTimesOut();
    ASSERT_EQ(s.displayMode, 5);

    const Real arrived = s.simClock;
    while (s.displayMode == 5) {
        clockAndDeparture(game);
        ASSERT_LT(s.simClock, arrived + 200);
    }
    EXPECT_EQ(s.displayMode, 11);
    EXPECT_EQ(s.messageTimer, 10);
    // The clock must be past departureTime, not merely equal to it, so at one second a call the
    // message comes at 31 s.
    EXPECT_DOUBLE_EQ(s.simClock, arrived + 31);
    EXPECT_DOUBLE_EQ(s.departureTime, 0);
    // Against the booked departure at 10:12:00, not the later departureTime.
    EXPECT_NEAR(s.departureLateness, 8.5, 0.02);
    // 10:20:31 less 10:12:00 is 511 s, or 8.517 minutes, which is why the check above allows 0.02.
    EXPECT_DOUBLE_EQ(s.lateness, s.departureLateness);
}

struct DelayCase {
    Real extraDelay;
    Real shownAfter;     // seconds after departureTime, -1 never
    Real rightAwayAfter; // seconds after departureTime
};

class ExtraDelay : public StationStops, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(ExtraDelay, ShownOnlyAboveThirtySecondsAndRightAwayAfterIt) {
    const DelayCase c = GetParam();
    const Real due = tenAm + 720;
    s.currentStopIndex = 4;
    s.departureTime = due;
    s.extraDelay = c.extraDelay;
    s.displayMode = 5;
    s.simClock = due - 10;
    Real shownAt = -1, rightAwayAt = -1;
    // The longest case gives "Right away" 120 s after due, so the 200 s limit ends the loop only
    // if it is not given; rightAwayAt then stays -1 and the comparison below fails.
    while (rightAwayAt < 0 && s.simClock < due + 200) {
        clockAndDeparture(game);
        // Only the first sighting is kept, since mode 15 stays up over many ticks until "Right
        // away" replaces it.
        if (shownAt < 0 && s.displayMode == 15) {
            shownAt = s.simClock - due;
            EXPECT_EQ(s.messageTimer, -1);
            EXPECT_TRUE(s.delayText.view().starts_with("Delayed "));
        }
        if (s.displayMode == 11) rightAwayAt = s.simClock - due;
    }
    EXPECT_DOUBLE_EQ(shownAt, c.shownAfter);
    EXPECT_DOUBLE_EQ(rightAwayAt, c.rightAwayAfter);
}

INSTANTIATE_TEST_SUITE_P(Seconds, ExtraDelay,
                         ::testing::Values(DelayCase{0, -1, 1}, DelayCase{25, -1, 26},
                                           DelayCase{30, -1, 31}, DelayCase{31, 1, 32},
                                           DelayCase{119, 1, 120}),
                         [](const auto& info) {
                             return caseParamName("Seconds", info.param.extraDelay);
                         });

TEST_F(StationStops, StartingSignalClears45SecondsBeforeTheBookedDeparture) {
    s.displayMode = 6;
    s.signalAspect = 3;
    s.restrictiveSignalAhead = true;
    s.departureTime = tenAm;
    s.simClock = tenAm - 120;
    while (s.displayMode == 6)
        clockAndDeparture(game);
    // The signal clears once less than 45 s remain, so the first whole second that qualifies is 44
    // s before departure.
    EXPECT_DOUBLE_EQ(s.simClock, tenAm - 44);
    EXPECT_EQ(s.displayMode, 5);
    EXPECT_EQ(s.messageTimer, -1);
    EXPECT_EQ(s.signalAspect, 0);
    EXPECT_TRUE(s.signalRedraw);
    EXPECT_FALSE(s.restrictiveSignalAhead);
    while (s.displayMode == 5)
        clockAndDeparture(game);
    EXPECT_EQ(s.displayMode, 11);
    EXPECT_DOUBLE_EQ(s.simClock, tenAm + 1);
    EXPECT_NEAR(s.departureLateness, 1 / 60.0, 1e-9);

    // A signal already clear is taken at once.
    s.displayMode = 6;
    s.signalAspect = 0;
    s.departureTime = tenAm;
    s.simClock = tenAm - 600;
    departureSteps(game);
    EXPECT_EQ(s.displayMode, 5);
}

struct StartCase {
    Code8 mode;
    Real mph;
    const char* reason;
};

class MovingOff : public StationStops, public ::testing::WithParamInterface<StartCase> {};

TEST_P(MovingOff, TooEarlyIsAMajorBreach) {
    const StartCase c = GetParam();
    s.displayMode = c.mode;
    s.signalAspect = 3;
    s.departureTime = tenAm;
    s.extraDelay = 40;
    s.simClock = tenAm - 300;
    moveTo(0.0001, c.mph);
    EXPECT_EQ(breachReasonOf([&] { departureSteps(game); }), c.reason);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, MovingOff,
    ::testing::Values(StartCase{6, 0.01, "Starting before signal has cleared"},
                      StartCase{5, 0.01, "Starting before guard has given \"Right away\""},
                      StartCase{15, 2, "Starting before guard has given \"Right away\""}),
    [](const auto& info) {
        return caseParamName("Mode", int(info.param.mode), "Mph", info.param.mph);
    });

TEST_F(StationStops, StandingStillNeverBreaches) {
    s.departureTime = tenAm;
    s.simClock = tenAm - 300;
    for (Code8 mode : {6, 5, 15}) {
        s.displayMode = mode;
        moveTo(0, 0);
        departureSteps(game);
        // Just some message has to remain, because a wait may properly move on to another mode, as
        // 6 does to 5 when the signal is clear.
        EXPECT_NE(s.displayMode, 0);
    }
}

TEST_F(StationStops, CloseStopsHaveAShortLeadIn) {
    s = SimState{};
    OperationsTest::SetUp();
    build(12.4);
    approachingMiddle();
    s.simClock = tenAm + 600;
    stopAt(10.0);
    EXPECT_DOUBLE_EQ(s.stationLeadIn, 0.9);
    EXPECT_DOUBLE_EQ(s.stationLeadInEnd, 0.5);
    Real firstApproach = -1;
    // Counting in whole hundredths avoids summing rounding errors. The stop at 12.4 less the
    // lead-in of 0.9 puts the mark at 11.5, which is outside, so 11.51 is the first position to
    // begin.
    for (int i = 1001; i < 1230 && firstApproach < 0; ++i) {
        moveTo(i / 100.0, 40);
        approachToStop(game);
        if (s.stopKind == 3) firstApproach = s.trainPosition;
    }
    EXPECT_NEAR(firstApproach, 11.51, 1e-9);
}

// Up to 2.5 miles to the next stop counts as close; the lead-in shortens.
TEST_F(StationStops, LeadInFollowsTheDistanceToTheNextStop) {
    struct Case {
        Real nextStop;
        Real leadIn, leadInEnd;
    };
    // Measured from the stop at 10, 12.5 is exactly 2.5 miles and still close, while 12.51 gets
    // the long lead-in.
    for (const Case& c : {Case{12.5, 0.9, 0.5}, Case{12.51, 2.1, 1.0}, Case{20.0, 2.1, 1.0}}) {
        SCOPED_TRACE(c.nextStop);
        s = SimState{};
        OperationsTest::SetUp();
        build(c.nextStop);
        approachingMiddle();
        s.simClock = tenAm + 600;
        stopAt(10.0);
        EXPECT_DOUBLE_EQ(s.stationLeadIn, c.leadIn);
        EXPECT_DOUBLE_EQ(s.stationLeadInEnd, c.leadInEnd);
    }
}

// Standing short is judged from just inside 0.2 miles of the stop to just
// outside the 35 yards that count as at the platform.
TEST_F(StationStops, StandingShortIsJudgedOnlyInsideItsBand) {
    struct Case {
        Real short_; // miles before the stop
        bool judged;
    };
    for (const Case& c :
         {Case{0.2, false}, Case{0.199, true}, Case{0.021, true}, Case{0.25, false}}) {
        SCOPED_TRACE(c.short_);
        s = SimState{};
        OperationsTest::SetUp();
        build(20.0);
        approachingMiddle();
        s.simClock = tenAm + 600;
        moveTo(s.nextStopPos - c.short_, 0);
        stationSteps(game);
        // One judged tick costs 3 points, hence 97.
        EXPECT_EQ(s.score, c.judged ? 97 : 100);
        EXPECT_EQ(s.displayMode == 13, c.judged);
        EXPECT_EQ(s.stopKind, 3) << "still approaching";
    }
}

TEST_F(StationStops, LastStopEndsTheRunWithoutAStopReport) {
    // Sets by hand what the run up to entry 5 would have left, including the approach in stopKind.
    // Entry 5 equals timingPointCount, which makes this the last stop.
    s.currentStopIndex = 4;
    s.nextTimingIndex = 5;
    s.nextTimingPos = 20.0;
    s.nextStopIndex = 5;
    s.nextStopPos = 20.0;
    s.stopKind = 3;
    s.signalChecks = 2;
    s.simClock = tenAm + 1200;
    moveTo(20.0 - 5 * yards, 0); // no key: a report would wait for ever
    stationSteps(game);
    EXPECT_TRUE(s.quitRequested);
    EXPECT_TRUE(s.stopReached);
    EXPECT_EQ(s.currentStopIndex, 5);
    EXPECT_EQ(s.stopKind, 0);
    EXPECT_EQ(s.signalChecks, 2) << "the final report comes from the tick loop";
    EXPECT_DOUBLE_EQ(s.lateness, 0);
}

TEST_F(StationStops, ExtraDelayIsHalfTheTimeNoneAndNeverTwoMinutes) {
    std::map<std::string, int> bands;
    const int draws = 8000;
    for (int i = 0; i < draws; ++i) {
        drawExtraDelay(game, 120);
        ASSERT_GE(s.extraDelay, 0);
        ASSERT_LT(s.extraDelay, 120);
        bands[s.extraDelay == 0 ? "none" : s.extraDelay < 30 ? "short" : "long"] += 1;
    }
    // 0 half the time, else random(30) or random(120) alike.
    EXPECT_NEAR(bands["none"] / double(draws), 0.5 + 0.25 / 30 + 0.25 / 120, 0.02);
    // A long delay comes only from random(120), drawn a quarter of the time, with 90 of its 120
    // values at 30 or more: 0.1875. The expected share of none is about 0.510, as both draws can
    // also give 0. With 8000 draws the tolerance of 0.02 is over three standard deviations.
    EXPECT_NEAR(bands["long"] / double(draws), 0.25 * 90 / 120, 0.02);
}

TEST_F(StationStops, DelayReasons) {
    s.extraDelay = 30;
    s.displayMode = 5;
    announceDelay(game);
    EXPECT_EQ(s.displayMode, 5);
    EXPECT_TRUE(s.delayText.empty());

    const std::set<std::string> reasons{"Delayed by technical problem", "Delayed by open door",
                                        "Delayed loading mail",         "Delayed by faulty door",
                                        "Delayed awaiting passengers",  "Delayed loading cycle"};
    std::set<std::string> seen;
    // Just above the limit of 30, which itself announces nothing.
    s.extraDelay = 30.5;
    for (int i = 0; i < 200; ++i) {
        s.displayMode = 5;
        announceDelay(game);
        EXPECT_EQ(s.displayMode, 15);
        EXPECT_EQ(s.messageTimer, -1);
        seen.insert(s.delayText.str());
    }
    // Equality works both ways: no unlisted text may appear and none may be missing. If the six
    // are equally likely, 200 draws practically cannot miss one.
    EXPECT_EQ(seen, reasons);
}

} // namespace
} // namespace vk::test
