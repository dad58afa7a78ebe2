// Driving by ear: the autopilot that hears the announcements and asks the
// on-demand questions, and the runner's "ask" lines.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/ChildProcess.h"
#include "app/runner/EarDriver.h"
#include "support/ScratchDir.h"

namespace vk::test {
namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Every service with each power it offers (the Class 47 on all four, the HST
// on 3 and 4), heard only: each must reach Peterborough with no breach. The
// scores go to the test's output for the record.
TEST(EarDriver, EachPowerIsDrivenToTheEndByEarAlone) {
    ScratchDir dir("ear-driver");
    for (const char* plan : {"1,1", "2,1", "3,1", "4,1", "3,2", "4,2"}) {
        const ChildResult r = runChild(
            VELKRANE_RUN_PATH, {"--autopilot", plan, "--by-ear", "--announcements", "heard.txt"});
        ASSERT_EQ(r.exitCode, 0) << plan << ": " << r.out << r.err;
        EXPECT_EQ(r.out.rfind("result: completed score=", 0), 0u) << plan << ": " << r.out;
        EXPECT_NE(r.out.find("position=76.26"), std::string::npos) << plan << ": " << r.out;
        std::cout << "by ear, --autopilot " << plan << ": " << r.out;
        const std::string heard = readAll("heard.txt");
        // What it went by is in the log: its answers among the announcements.
        EXPECT_NE(heard.find(" answer      Speed "), std::string::npos);
        EXPECT_NE(heard.find(" answer      Next signal "), std::string::npos);
        EXPECT_NE(heard.find(" answer      Next stop "), std::string::npos);
        EXPECT_NE(heard.find("Your rating is"), std::string::npos);
        // Every AWS warning answered in time: the brakes never went on by themselves.
        EXPECT_NE(heard.find(" aws "), std::string::npos);
        EXPECT_EQ(heard.find("Emergency brakes"), std::string::npos) << plan;
        int score = 0;
        ASSERT_EQ(std::sscanf(r.out.c_str(), "result: completed score=%d", &score), 1) << r.out;
        EXPECT_GE(score, 85) << plan; // it keeps time roughly, and loses little else
    }
}

// The start time draws the run's slacks, signals and delays: over several,
// every pair still finishes, heard only, and the brakes never go on by
// themselves.
TEST(EarDriver, EveryPairFinishesFromManyStartTimes) {
    ScratchDir dir("ear-driver-times");
    for (const char* start : {"00:00:05", "03:17:00", "08:45:10", "17:59:59", "23:59:30"}) {
        for (const char* plan : {"1,1", "2,1", "3,1", "4,1", "3,2", "4,2"}) {
            const ChildResult r =
                runChild(VELKRANE_RUN_PATH, {"--autopilot", plan, "--start", start, "--by-ear",
                                             "--announcements", "heard.txt"});
            ASSERT_EQ(r.exitCode, 0) << start << " " << plan << ": " << r.out << r.err;
            EXPECT_EQ(r.out.rfind("result: completed score=", 0), 0u)
                << start << " " << plan << ": " << r.out;
            EXPECT_EQ(readAll("heard.txt").find("Emergency brakes"), std::string::npos)
                << start << " " << plan;
        }
    }
}

// "ask" lines are heard, not typed: the run is the same run with them, and
// each answer is in the log where it was asked.
TEST(EarDriver, AskLinesNeverReachTheGame) {
    ScratchDir dir("ear-ask");
    writeFile("asks.txt", "wait 40\nask speed\nask signal\nask stop\nask time\nask again\n"
                          "wait 200\nask speed\nask again\n");
    writeFile("none.txt", "wait 40\nwait 200\n");
    const std::vector<std::string> common = {"--autopilot", "2,1", "--start", "08:00:00"};
    std::vector<std::string> with = common, without = common;
    with.insert(with.end(), {"--script", "asks.txt", "--trace", "with.csv", "--final-shot",
                             "with.png", "--announcements", "with.txt"});
    without.insert(without.end(), {"--script", "none.txt", "--trace", "without.csv", "--final-shot",
                                   "without.png", "--announcements", "without.txt"});
    const ChildResult a = runChild(VELKRANE_RUN_PATH, with);
    const ChildResult b = runChild(VELKRANE_RUN_PATH, without);
    ASSERT_EQ(a.exitCode, 0) << a.err;
    ASSERT_EQ(b.exitCode, 0) << b.err;
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(readAll("with.csv"), readAll("without.csv"));
    EXPECT_EQ(readAll("with.png"), readAll("without.png"));

    // The log with the answers is the log without them, answers added.
    std::istringstream lines(readAll("with.txt"));
    std::string kept, line, lastAnnouncement;
    std::vector<std::string> answers;
    while (std::getline(lines, line)) {
        if (line.find(" answer      ") != std::string::npos) {
            answers.push_back(line.substr(line.find(" answer      ") + 13));
            if (answers.size() == 5 || answers.size() == 7) {
                EXPECT_EQ(answers.back(), lastAnnouncement) << "\"again\" repeats the last";
            }
            continue;
        }
        lastAnnouncement = line.substr(28);
        kept += line + '\n';
    }
    EXPECT_EQ(kept, readAll("without.txt"));
    ASSERT_EQ(answers.size(), 7u);
    EXPECT_EQ(answers[0].rfind("Speed ", 0), 0u) << answers[0];
    EXPECT_EQ(answers[1].rfind("Next signal ", 0), 0u) << answers[1];
    EXPECT_EQ(answers[2].rfind("Next stop ", 0), 0u) << answers[2];
    EXPECT_EQ(answers[3].rfind("The time is ", 0), 0u) << answers[3];
}

TEST(EarDriver, BadAsksAndOptionsAreRefused) {
    ScratchDir dir("ear-refused");
    writeFile("bad.txt", "wait 1\nask speedy\n");
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--script", "bad.txt"}, "bad.txt line 2: ask needs speed, signal, stop, time or again"},
        {{"--by-ear"}, "--by-ear goes with --autopilot"},
        {{"--by-ear", "--autopilot", "1,1", "--eco"}, "--by-ear goes with --autopilot"},
    };
    for (const auto& c : cases) {
        const ChildResult r = runChild(VELKRANE_RUN_PATH, c.args);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST(EarDriver, DistancesAreHeardInMilesAndYards) {
    EXPECT_DOUBLE_EQ(
        run::heardDistance("Next stop Hitchin, booked 04:45, in 3.4 miles.", "Next stop"), 3.4);
    EXPECT_DOUBLE_EQ(
        run::heardDistance("Next signal red, at milepost 1.2, in 880 yards.", "Next signal"), 0.5);
    EXPECT_LT(run::heardDistance("No more stops.", "Next stop"), 0);
    EXPECT_LT(run::heardDistance("Next stop Hitchin, booked 04:45.", "Next stop"), 0);
}

} // namespace
} // namespace vk::test
