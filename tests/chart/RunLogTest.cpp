// What the run log keeps of the ticks it watches, and the chart file it gives.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "chart/Chart.h"
#include "chart/RunLog.h"
#include "core/TrainStatus.h"
#include "route/Services.h"
#include "support/ScratchDir.h"
#include "support/TestGame.h"

namespace vk::test {
namespace {

using Kind = chart::AwsEvent::Kind;

// One step fed to the log. Its index in the list sets the train's position: entry 6 stands at mile
// 10.6.
struct Tick {
    int aws;      // awsState after the tick
    Code8 status; // statusCode after the tick
};

// A mark the log should hold, placed where the state first changed and not where it ended.
struct Marked {
    double position;
    Kind kind;
};

// Feeds the log one tick per entry, the train a tenth of a mile further each time.
std::vector<chart::AwsEvent> awsMarks(const std::vector<Tick>& ticks) {
    TestGame g;
    SimState& s = g.game.state;
    loadService(s, 1);
    // One log watches the whole list, because telling a new warning from a held one takes the tick
    // before.
    chart::RunLog log;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        // Each tick has its own position, so the position of a mark tells which tick made it.
        s.trainPosition = 10 + 0.1 * static_cast<double>(i);
        s.trainSpeed = 60;
        s.awsState = static_cast<Code8>(ticks[i].aws);
        s.statusCode = ticks[i].status;
        // The log is called directly and no game tick runs, so the states stay just as the list
        // gives them.
        log.afterDrivingChecks(g.game);
    }
    return log.aws;
}

// Marks belong to changes of state: 0 to 1 is a warning, 1 to 2 an acknowledgement, and 1 to 0
// with the brake status set is brakes applied. The third list starts at 1, so a warning on the
// very first tick must be marked too.
TEST(RunLog, AnAwsWarningHeldForSeveralTicksIsMarkedOnce) {
    const Code8 none = 0;
    const Code8 brakes = status::AwsAppliedBrakes;
    const struct {
        const char* what;
        std::vector<Tick> ticks;
        std::vector<Marked> marks;
    } cases[] = {
        {"horn for five ticks, then acknowledged",
         {{0, none},
          {1, none},
          {1, none},
          {1, none},
          {1, none},
          {1, none},
          {2, none},
          {2, none},
          {0, none}},
         {{10.1, Kind::Warning}, {10.6, Kind::Acknowledged}}},
        {"horn until the brakes go on",
         {{0, none}, {1, none}, {1, none}, {1, none}, {1, none}, {0, brakes}, {0, brakes}},
         {{10.1, Kind::Warning}, {10.5, Kind::BrakesApplied}}},
        {"two warnings, each held",
         {{1, none},
          {1, none},
          {1, none},
          {2, none},
          {0, none},
          {0, none},
          {1, none},
          {1, none},
          {2, none}},
         {{10.0, Kind::Warning},
          {10.3, Kind::Acknowledged},
          {10.6, Kind::Warning},
          {10.8, Kind::Acknowledged}}},
        {"isolated: no warning", {{3, none}, {3, none}, {3, none}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<chart::AwsEvent> got = awsMarks(c.ticks);
        // Asserted before the loop, which indexes the expected marks by the log's own count.
        ASSERT_EQ(got.size(), c.marks.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            // The positions are sums with 0.1, which binary floating point can't hold exactly,
            // hence the tolerance.
            EXPECT_NEAR(got[i].position, c.marks[i].position, 1e-9) << i;
            EXPECT_EQ(got[i].kind, c.marks[i].kind) << i;
        }
    }
}

// Samples stand half a mile apart with both ends included. Steps of 0.5 are exact in binary, so 0
// to 12 gives 25 samples and the last is at 12 precisely.
chart::RunLog logFrom(double from, double to) {
    chart::RunLog log;
    for (double p = from; p <= to; p += 0.5)
        log.samples.push_back({p, 50, 3600 + p * 60});
    return log;
}

TEST(RunLog, ARangeThatHoldsNoneOfTheRunIsReportedAndWritesNothing) {
    ScratchDir dir("chart-empty-range");
    const chart::RunLog log = logFrom(0, 12);
    // The run ends at mile 12. 12-20 only touches that last sample and still holds the run, while
    // 12.5-13 starts just past it and does not.
    const struct {
        double from, to;
        bool holds;
    } cases[] = {{20, 40, false}, {12.5, 13, false}, {0, 1, true},
                 {11, 30, true},  {5, 5.1, true},    {12, 20, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + "-" + std::to_string(c.to));
        const chart::Range range{true, c.from, c.to};
        EXPECT_EQ(chart::rangeHoldsRun(log, range), c.holds);
        for (const char* name : {"c.svg", "c.png"}) {
            // Clears what an earlier case wrote. Otherwise the c.svg from 0-1 would satisfy the
            // exists check for 11-30 even if nothing had been written.
            std::filesystem::remove(name);
            std::string error;
            EXPECT_EQ(chart::writeChart(log, range, name, error), c.holds) << name;
            EXPECT_EQ(std::filesystem::exists(name), c.holds) << name;
            if (!c.holds) {
                EXPECT_NE(error.find("holds none of the run"), std::string::npos) << error;
            }
        }
    }
    // No run at all with a range: nothing to show either.
    std::string error;
    // A log without samples has its own message, so the user isn't told to look for a better
    // range.
    EXPECT_FALSE(chart::writeChart(chart::RunLog{}, {true, 1, 2}, "c.svg", error));
    EXPECT_NE(error.find("the run has no ticks"), std::string::npos) << error;
    // Without a range an empty run still draws (a chart of nothing yet).
    EXPECT_TRUE(chart::writeChart(chart::RunLog{}, {}, "c.svg", error));
}

TEST(RunLog, AChartThatCannotBeWrittenLeavesTheOldOneAndNoTemporary) {
    ScratchDir dir("chart-whole");
    const chart::RunLog log = logFrom(0, 12);
    std::string error;
    ASSERT_TRUE(chart::writeChart(log, {}, "c.svg", error)) << error;
    // Kept to show at the end that the second chart really replaced the first.
    const std::string first = readFile("c.svg");
    // The final name is a directory: the write fails at the rename.
    std::filesystem::create_directory("d.svg");
    EXPECT_FALSE(chart::writeChart(log, {}, "d.svg", error));
    EXPECT_NE(error.find("cannot write the chart d.svg"), std::string::npos) << error;
    // The temporary is the final name with .tmp added, and it must be removed when the rename
    // fails as well.
    EXPECT_FALSE(std::filesystem::exists("d.svg.tmp"));
    // A longer run, to mile 30, because the same log could give the same bytes and hide a write
    // that never happened.
    ASSERT_TRUE(chart::writeChart(logFrom(0, 30), {}, "c.svg", error)) << error;
    EXPECT_NE(readFile("c.svg"), first);
    EXPECT_FALSE(std::filesystem::exists("c.svg.tmp"));
}

} // namespace
} // namespace vk::test
