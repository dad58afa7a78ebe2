/*
 * Drives parts of a run without a window and checks what they cost in score and what reaches the
 * score log. Most tests put the game in a known state with running() and call the driving checks
 * or the inspector's report directly; the last plays the whole program from a key script and adds
 * up its log. Tests that read or write files make a ScratchDir first, since the files are opened
 * by bare name.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "app/runner/Runner.h"
#include "assessment/GameStart.h"
#include "assessment/Report.h"
#include "assessment/Snapshot.h"
#include "game/MainProgram.h"
#include "operations/Timekeeping.h"
#include "route/Allocation.h"
#include "route/Services.h"
#include "support/ScratchDir.h"

namespace vk {
namespace {

using test::readFile;
using test::writeFile;

// Service 4 behind an HST, running at line speed.
void running(test::TestGame& t) {
    test::startProgram(t, true);
    SimState& s = t.state();
    loadService(s, 4);
    s.locoNumber = "43102";
    allocateLoco(t.game, 2);
    applyFormation(s);
    s.bookedClassName = "HST (2 x Class 43)";
    s.waitForKey = false;
    s.beepOn = false;
    s.brakeStep = 0;
    // Set after the loading calls, so these figures hold whatever loading left behind. At 80 under
    // a limit of 100, a test is speeding only if it sets its own speed.
    s.lineSpeed = 100;
    s.trainSpeed = 80;
    s.trainPosition = 10;
}

TEST(Overspeed, MoreThanTwentyFiveOverIsAMajorBreach) {
    test::TestGame t;
    running(t);
    // 25.6 over is already more than 25, yet the reason text gives 25: the excess is cut to whole
    // miles per hour, not rounded to 26.
    t.state().trainSpeed = 125.6;
    t.pushKey(' ', 1.0);
    int code = -1;
    try {
        drivingChecks(t.game);
    } catch (const ProgramExit& e) {
        code = e.code;
    }
    EXPECT_EQ(code, 0);
    EXPECT_EQ(t.state().breachReason, "Exceeding line speed by 25 mph");
}

TEST(Overspeed, TenOverIsAReprimandCostingThreeATick) {
    test::TestGame t;
    running(t);
    SimState& s = t.state();
    s.trainSpeed = 110;
    // The speed is not reset between calls, so the charge repeats: 97, 94, 91.
    for (int tick = 1; tick <= 3; ++tick) {
        drivingChecks(t.game);
        EXPECT_EQ(s.score, 100 - 3 * tick);
    }
    EXPECT_EQ(s.displayMode, 9);
    EXPECT_EQ(s.lineSpeedExcess, 10);
    EXPECT_TRUE(s.breachReason.empty());
}

// A stop reached with the given running; the report is answered at once.
void reportAtStop(test::TestGame& t, int stopIndex, Real lateness, Real departureLateness) {
    SimState& s = t.state();
    s.currentStopIndex = static_cast<Int16>(stopIndex);
    s.trainPosition = s.timetable[stopIndex].position;
    s.trainSpeed = 0;
    s.lateness = lateness;
    s.departureLateness = departureLateness;
    updateTimingText(s);
    s.stopReached = true;
    // Counted from the present clock, because an earlier report in the same test has already moved
    // it on.
    t.pushKey('C', t.platform.wallSeconds() + 10);
    inspectorReport(t.game);
    s.stopReached = false;
}

TEST(ScoreLogOfARun, EveryChangeWithItsReason) {
    test::ScratchDir dir("run-log");
    test::TestGame t;
    running(t);
    SimState& s = t.state();
    s.scoreLogOn = true;

    // One tick with the emergency brake at speed.
    s.brakeStep = 5;
    drivingChecks(t.game);
    s.brakeStep = 0;
    // Stevenage 6 minutes down on an on-time start: late arrival, 12 points.
    reportAtStop(t, 7, 6.0, 0.0);
    // The next stop after making up two of them.
    int next = 8;
    // The timetable also holds timing points that are not stops, which are passed over here.
    while (s.timetable[next].kind != TimingPointKind::Stop)
        ++next;
    // Left 6 down and arrived 3.5 down: 2.5 minutes recovered, which earn 2 points.
    reportAtStop(t, next, 3.5, 6.0);

    EXPECT_EQ(readFile("VLRPLOG.SAV"), "Score log for VLRP\r\n"
                                       "   -3 use of emergency brake\r\n"
                                       "  -12 late arrival\r\n"
                                       "    2 recovering from late start\r\n");
    // 100 - 3 - 12 + 2 = 87.
    EXPECT_EQ(s.score, 87);
    // The header line is not counted.
    EXPECT_EQ(s.logLineCount, 3);
}

TEST(ScoreLogOfARun, ContinuedGameAppendsToItsLog) {
    test::ScratchDir dir("run-log-continued");
    const std::string begun = "Score log for VLRP\r\n   -3 a\r\n   -3 b\r\n   -3 c\r\n"
                              "   -3 d\r\n   -3 e\r\n";
    writeFile("VLRPLOG.SAV", begun);
    test::TestGame t;
    running(t);
    SimState& s = t.state();
    s.scoreLogOn = true;
    // Matches the five entries already in the file.
    s.logLineCount = 5; // as a saved game brings it back
    // 5 over costs 1 point, where 10 over costs 3.
    s.trainSpeed = 105;
    drivingChecks(t.game);
    // The earlier text must stay untouched, with no second header.
    EXPECT_EQ(readFile("VLRPLOG.SAV"), begun + "   -1 slightly exceeding line speed\r\n");
}

// The figures of a score log, checked line by line against the format.
std::vector<int> logFigures(const std::string& log) {
    std::vector<int> figures;
    // The figure is padded with spaces to five characters, as in "   -3"; the pattern allows other
    // widths, so the length is checked separately below.
    const std::regex line(R"(( {0,4}-?\d+) ([^\r\n]+)\r\n)");
    const std::string header = "Score log for VLRP\r\n";
    EXPECT_EQ(log.substr(0, header.size()), header);
    std::string rest = log.substr(header.size());
    std::smatch m;
    while (!rest.empty()) {
        // Matching only at the start of the rest makes stray text between lines a failure instead
        // of being skipped.
        if (!std::regex_search(rest, m, line, std::regex_constants::match_continuous)) {
            ADD_FAILURE() << "badly formed log line: " << rest.substr(0, 40);
            // Without this the rest would never get shorter and the loop would not end.
            break;
        }
        EXPECT_EQ(m[1].length(), 5) << m[0];
        figures.push_back(std::stoi(m[1]));
        // Done last, as the match refers into the string being replaced.
        rest = m.suffix();
    }
    return figures;
}

TEST(ScoreLogOfARun, ScriptedDriveLogsEveryChange) {
    test::ScratchDir dir("run-scripted");
    // Logging is switched on before the train moves, so that no change of score escapes the log.
    writeFile("drive.txt", R"(wait 1
key N           # no saved game
wait 1
key 1           # service 1
wait 1
key ENTER       # any locomotive
wait 1
key SPACE       # briefing read
wait 1
key ESC         # options: log the score
wait 1
key L
wait 150        # the starting signal clears and the guard gives the right away
key Z
key Z
key >
key >
key >
wait 20
key <
key <
key <
key X
key X
key X
key X
key X           # emergency brake while still moving
wait 20
key Q
wait 2
key N           # do not save
wait 2
key Y           # quit
wait 5
key C
)");
    testing::internal::CaptureStdout();
    const int status = run::runnerMain({"--script", "drive.txt", "--start", "06:00:00"});
    // Fetched before the status is checked, so that the capture has ended and a failure can show
    // the summary.
    const std::string summary = testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, 0) << summary;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(summary, m, std::regex(R"(result: quit score=(-?\d+) )")))
        << summary;
    const int finalScore = std::stoi(m[1]);

    const std::string log = readFile("VLRPLOG.SAV");
    EXPECT_NE(log.find("   -3 use of emergency brake\r\n"), std::string::npos) << log;
    int total = 0;
    for (int f : logFigures(log))
        total += f;
    // The log accounts for the whole score (the report of a run quit before
    // its first stop changes nothing).
    EXPECT_EQ(100 + total, finalScore) << log;
}

} // namespace
} // namespace vk
