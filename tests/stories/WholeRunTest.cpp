// Whole runs driven by the autopilot: every service with each motive power it
// allows, from several start times (so several draws of slacks, signals,
// delays and locomotive condition). Each run must reach Peterborough without
// a breach, and the driving itself must cost nothing between the inspector's
// reports: no overspeed, no ignored AWS, no emergency brake, no stop short.

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <ostream>
#include <string>

#include "support/ScratchDir.h"
#include "core/TrainStatus.h"
#include "stories/Story.h"

namespace vk::test {
namespace {

struct RunCase {
    int service;
    int power;
    TimeOfDay start;
    int clockRate = 6;
};

std::string startText(const TimeOfDay& t) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d%02d%02d", t.hours, t.minutes, t.seconds);
    return buffer;
}

void PrintTo(const RunCase& c, std::ostream* os) {
    *os << "service " << c.service << " power " << c.power << " start " << startText(c.start)
        << " clock x" << c.clockRate;
}

class WholeRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(WholeRun, ReachesPeterboroughWithCleanDriving) {
    const RunCase& c = GetParam();
    ScratchDir dir("wholerun-" + std::to_string(c.service) + std::to_string(c.power) + "-" +
                   startText(c.start));
    test::WholeRun run = runWithAutopilot(c.service, c.power, c.start, c.clockRate);

    std::cout << "service " << c.service << " power " << c.power << " start " << startText(c.start)
              << " clock x" << c.clockRate << ": " << run.summary << std::endl;
    RecordProperty("result", run.summary);

    ASSERT_EQ(run.outcome.kind, run::Outcome::Kind::Completed) << run.summary;
    EXPECT_EQ(run.outcome.exitStatus, 0);
    ASSERT_FALSE(run.ticks.empty());
    EXPECT_NEAR(run.ticks.back().position, 76.26, 0.03);

    int previousScore = run.ticks.front().score;
    int heldAtRed = 0;
    for (const TickRow& t : run.ticks) {
        SCOPED_TRACE(::testing::Message() << "at mile " << t.position << ", " << t.speed
                                          << " mph, line speed " << t.lineSpeed);
        // The silent penalties of the driving checks.
        EXPECT_LE(t.speed, t.lineSpeed + 3.0);
        EXPECT_LE(t.speed, t.locoMaxSpeed + 3.0);
        EXPECT_NE(t.status, 11) << "AWS applied the brakes";
        EXPECT_NE(t.status, 8) << "brakes overheating";
        EXPECT_FALSE(t.brake == 5 && t.speed > 0) << "emergency brake while moving";
        EXPECT_GE(t.speed, 0.0) << "rolling back";
        // Standing short of a platform or of a red signal.
        EXPECT_NE(t.displayMode, 12);
        EXPECT_NE(t.displayMode, 13);
        // Points change only in the inspector's report of an arrival.
        if (t.score != previousScore) {
            EXPECT_EQ(t.displayMode, 2) << "points lost while running";
        }
        previousScore = t.score;
        if (t.displayMode == 10) ++heldAtRed;
    }
    RecordProperty("ticksHeldAtRed", heldAtRed);
}

std::string caseName(const ::testing::TestParamInfo<RunCase>& info) {
    return "Service" + std::to_string(info.param.service) + "Power" +
           std::to_string(info.param.power) + "At" + startText(info.param.start) + "Clock" +
           std::to_string(info.param.clockRate);
}

// Service 1 and 2 are loco-hauled (Class 47 only); 3 and 4 allow either.
const RunCase cases[] = {
    {1, 1, {6, 0, 0, 0}},
    {1, 1, {12, 0, 0, 0}},
    {1, 1, {21, 7, 33, 0}},
    {1, 1, {23, 59, 30, 0}},
    {2, 1, {6, 0, 0, 0}},
    {2, 1, {12, 0, 0, 0}},
    {2, 1, {21, 7, 33, 0}},
    {2, 1, {23, 59, 30, 0}},
    {3, 1, {6, 0, 0, 0}},
    {3, 1, {12, 0, 0, 0}},
    {3, 1, {21, 7, 33, 0}},
    {3, 1, {23, 59, 30, 0}},
    {3, 2, {6, 0, 0, 0}},
    {3, 2, {12, 0, 0, 0}},
    {3, 2, {21, 7, 33, 0}},
    {3, 2, {23, 59, 30, 0}},
    {4, 1, {6, 0, 0, 0}},
    {4, 1, {12, 0, 0, 0}},
    {4, 1, {21, 7, 33, 0}},
    {4, 1, {23, 59, 30, 0}},
    {4, 2, {6, 0, 0, 0}},
    {4, 2, {12, 0, 0, 0}},
    {4, 2, {21, 7, 33, 0}},
    {4, 2, {23, 59, 30, 0}},
    // The clock at real time and at treble: finer and coarser ticks to brake in.
    {1, 1, {9, 13, 27, 0}, 1},
    {4, 2, {15, 45, 10, 0}, 1},
    {3, 1, {3, 30, 0, 0}, 3},
    // Draws that once made it brake hard just short of a slack board.
    {1, 1, {5, 36, 19, 0}},
    {3, 2, {8, 54, 35, 0}},
};

INSTANTIATE_TEST_SUITE_P(AllServices, WholeRun, ::testing::ValuesIn(cases), caseName);

} // namespace
} // namespace vk::test
