/*
 * Calls inspectorReport on a train placed at a stop or part way along a leg, and checks the texts
 * drawn, the score afterwards and whether logging stays on. atFirstStop() gives a punctual train
 * at a stop; a test then sets lateness, position and the stop and quit flags, which decide between
 * a stop report, a final report, a bare header and nothing. Tests that look at the screen answer
 * it through a SnapshotSource, while the others queue timed keys and turn waiting for messages
 * off.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "assessment/GameStart.h"
#include "assessment/Report.h"
#include "assessment/Snapshot.h"
#include "operations/Timekeeping.h"
#include "route/Allocation.h"
#include "route/Services.h"
#include "support/ReferenceImage.h"
#include "support/ScratchDir.h"

namespace vk {
namespace {

// Service 1 behind a Class 47, standing at its first stop (timing point 7).
void atFirstStop(test::TestGame& t) {
    test::startProgram(t, true);
    SimState& s = t.state();
    loadService(s, 1);
    s.locoNumber = "47401";
    allocateLoco(t.game, 1);
    applyFormation(s);
    s.bookedClassName = "Class 47/0"; // set by the briefing before every run
    s.waitForKey = true;
    s.currentStopIndex = 7;
    s.trainPosition = s.timetable[7].position;
    s.stopReached = true;
    s.quitRequested = false;
    s.lateness = 0;
    s.departureLateness = 0;
    updateTimingText(s);
}

std::string stopName(const SimState& s) {
    return s.locationTable[s.timetable[s.currentStopIndex].locationIndex].name.str();
}

TEST(InspectorReport, IntermediateStop) {
    test::TestGame t;
    atFirstStop(t);
    SimState& s = t.state();
    // 3 minutes were lost since the last departure (5 - 2). The expected 2 points fit a signal
    // check excusing two of them and the remaining minute costing 2.
    s.lateness = 5;
    s.departureLateness = 2;
    s.signalChecks = 1;
    updateTimingText(s);
    // One answer per wait, in order: '+' for the lateness message, 'C' for the report, which makes
    // them shots 0 and 1.
    test::SnapshotSource source({'+', 'C'});
    t.platform.setInputSource(&source);

    inspectorReport(t.game);

    ASSERT_EQ(source.count(), 2u);
    EXPECT_TRUE(
        test::messageLineShows(source.shot(0), "You lose 2 points for late arrival", LightRed));
    const Surface& report = source.shot(1);
    EXPECT_TRUE(test::showsTextAt(report, 120, 130,
                                  "Stop at " + stopName(s) + " - Inspector's Report", White));
    EXPECT_TRUE(
        test::showsTextAt(report, 120, 165, "Load:  5 coaches; rostered for Class 47/0", Yellow));
    EXPECT_TRUE(test::showsTextAt(report, 120, 180,
                                  "Arrival at " + stopName(s) + " was   5.0 min late ", White));
    EXPECT_TRUE(test::showsTextAt(report, 220, 195, "   1 signal check", White));
    EXPECT_TRUE(test::showsTextAt(report, 220, 205, "   0 permanent way slacks", White));
    test::expectMatchesReference(report, "assessment/stop-report");
    EXPECT_EQ(s.score, 98);
    // The report uses up the credits, so the next leg cannot claim this check again.
    EXPECT_EQ(s.signalChecks, 0);
    EXPECT_EQ(s.slacksPassed, 0);
}

TEST(InspectorReport, FinalReportBoundsAndRatesTheScore) {
    struct Case {
        int score;
        const char* line;
        int after;
    };
    for (const Case& c : {Case{104, "Your rating is outstanding!! Score was 100%", 100},
                          Case{-25, "Your rating is appalling! Score was   0%", 0}}) {
        SCOPED_TRACE(c.line);
        test::TestGame t;
        atFirstStop(t);
        SimState& s = t.state();
        // The count itself is a valid index: timing points are numbered from 1.
        s.currentStopIndex = s.timingPointCount; // the last stop
        s.trainPosition = s.timetable[s.timingPointCount].position;
        s.quitRequested = true;
        s.score = static_cast<Int16>(c.score);
        test::SnapshotSource source({'C'});
        t.platform.setInputSource(&source);
        inspectorReport(t.game);
        ASSERT_EQ(source.count(), 1u);
        EXPECT_TRUE(test::showsTextAt(source.shot(0), 120, 130,
                                      "End of simulation - Inspector's report", White));
        EXPECT_TRUE(test::showsTextAt(source.shot(0), 120, 250, c.line, LightCyan));
        // The bounds are written back to the score, not just shown: 104 becomes 100 and -25
        // becomes 0.
        EXPECT_EQ(s.score, c.after);
    }
}

TEST(InspectorReport, QuitWithinHalfAMileShowsNothing) {
    test::TestGame t;
    atFirstStop(t);
    SimState& s = t.state();
    s.currentStopIndex = 1;
    s.trainPosition = 0.49;
    s.stopReached = false;
    s.quitRequested = true;
    s.scoreLogOn = true;
    const auto drawn = t.surface().drawCount();
    test::SnapshotSource source({'C'});
    t.platform.setInputSource(&source);
    inspectorReport(t.game);
    // The source would have answered a wait, so 0 pictures means there was none; the unchanged
    // draw count also rules out something drawn and wiped again.
    EXPECT_EQ(source.count(), 0u);
    EXPECT_EQ(t.surface().drawCount(), drawn);
    EXPECT_TRUE(s.scoreLogOn);
}

TEST(InspectorReport, QuitOnTheFirstLegShowsOnlyTheHeader) {
    test::TestGame t;
    atFirstStop(t);
    SimState& s = t.state();
    s.currentStopIndex = 1;
    s.trainPosition = 3.0;
    s.stopReached = false;
    s.quitRequested = true;
    s.lateness = 12; // would cost points on any later leg
    s.scoreLogOn = true;
    test::SnapshotSource source({'C'});
    t.platform.setInputSource(&source);
    inspectorReport(t.game);
    ASSERT_EQ(source.count(), 1u);
    const Surface& shot = source.shot(0);
    EXPECT_TRUE(test::showsTextAt(shot, 120, 130, "End of simulation - Inspector's report", White));
    EXPECT_TRUE(
        test::showsTextAt(shot, 120, 150, "47401 on 1D13     04.09 Kings Cross - Leeds", Yellow));
    // Nothing below the load line: no arrival, no judgement, no rating.
    for (int y = 175; y < Surface::MaxY - 30; ++y)
        for (int x = 0; x <= Surface::MaxX; ++x)
            ASSERT_EQ(shot.pixel(shot.visualPage(), x, y), Black) << x << "," << y;
    EXPECT_EQ(s.score, 100);
    // A quit report that is shown turns logging off; the one skipped within half a mile left it
    // on.
    EXPECT_FALSE(s.scoreLogOn);
}

TEST(InspectorReport, QuitRunsReportIsNotLogged) {
    test::ScratchDir dir("report-quit-log");
    test::TestGame t;
    atFirstStop(t);
    SimState& s = t.state();
    s.waitForKey = false;
    s.stopReached = false;
    s.quitRequested = true;
    s.lateness = 3;
    s.scoreLogOn = true;
    t.pushKey('C', 100);
    inspectorReport(t.game);
    EXPECT_EQ(s.score, 94); // 6 points for late arrival, shown but not logged
    EXPECT_FALSE(std::filesystem::exists("VLRPLOG.SAV"));
}

// Quitting while still standing at a stop, its departure pending: the stop's
// report has judged the leg and used its credits, so the quit report only
// rates the run. Once the train has left, the quit report judges the part of
// the next leg run so far.
TEST(InspectorReport, QuitAtAStopDoesNotJudgeItsLegAgain) {
    struct Case {
        const char* what;
        double departureLateness, lateness;
        int signalChecks;
        int before, afterStop;
    };
    // First case: 8 minutes lost less 2 for the signal check leaves 6, at 2 points each 12, so 100
    // falls to 88. Second: leaving 6 late and arriving 4 late recovers 2 minutes, worth 1 point
    // each, so 80 rises to 82.
    const Case cases[] = {
        {"late arrival after a signal check", 0, 8, 1, 100, 88},
        {"recovering from a late start", 6, 4, 0, 80, 82},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScratchDir dir("report-quit-at-stop");
        test::TestGame t;
        atFirstStop(t);
        SimState& s = t.state();
        s.waitForKey = false;
        s.departureLateness = c.departureLateness;
        s.lateness = c.lateness;
        s.signalChecks = static_cast<Int16>(c.signalChecks);
        s.score = static_cast<Int16>(c.before);
        updateTimingText(s);
        t.pushKey('C', 100);
        inspectorReport(t.game); // the stop's report
        ASSERT_EQ(s.score, c.afterStop);

        // Standing at the platform, as the station steps leave it.
        s.stopReached = false;
        // A departure time still ahead of the clock marks the train as standing; setting it to 0
        // further down marks it as gone.
        s.departureTime = s.simClock + 60;
        s.quitRequested = true;
        t.pushKey('C', 200);
        inspectorReport(t.game);
        EXPECT_EQ(s.score, c.afterStop);

        // Away from the platform and 3 more minutes lost: that is judged.
        s.score = 90;
        s.departureTime = 0;
        // The old arrival lateness becomes the new departure lateness, so just the 3 added minutes
        // count: 3 x 2 = 6, and 90 drops to 84. The earlier signal check no longer helps, being
        // used up.
        s.departureLateness = c.lateness;
        s.lateness = c.lateness + 3;
        t.pushKey('C', 300);
        inspectorReport(t.game);
        EXPECT_EQ(s.score, 84);
    }
}

TEST(InspectorReport, ContinuesOnlyOnC) {
    test::TestGame t;
    atFirstStop(t);
    t.state().waitForKey = false;
    // A click and other keys are used up and ask again; a lower-case c will do.
    t.pushClick(320, 200, 0.5);
    t.pushKey('x', 1.0);
    t.pushClick(120, 130, 1.5);
    t.pushKey(' ', 2.0);
    t.pushKey('c', 3.0);
    inspectorReport(t.game);
    // The clock shows that nothing before the c at 3.0 ended the wait, and the empty queues show
    // that the earlier keys and clicks were taken, not left for the next screen.
    EXPECT_GE(t.platform.wallSeconds(), 3.0);
    EXPECT_EQ(t.platform.queuedKeys(), 0u);
    EXPECT_EQ(t.platform.queuedClicks(), 0u);
}

} // namespace
} // namespace vk
