/*
 * Drives the velkrane-run program as a child process and judges it from outside, by what it prints
 * and by the trace it writes. A test builds a key script, the fixture runs it in a scratch folder,
 * and the checks then read the captured standard output or the parsed trace rows. Both are valid
 * only after a run, and a second run in the same test replaces them.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/ScratchDir.h"

// The departure from Kings Cross through velkrane-run, as a player scripts it:
// service 1 (booked 04:09:00, clock starting at 04:07:00) with the Class 47.

namespace vk::test {
namespace {

namespace fs = std::filesystem;

const std::string intoTheCab = "key N\nwait 1\nkey 1\nwait 1\nkey ENTER\nwait 1\nkey SPACE\n";
// Brake off and power on.
const std::string moveOff = "key Z\nkey Z\nkey >\nkey >\nkey >\n";

class DepartureRun : public ::testing::Test {
protected:
    std::optional<ScratchDir> scratch;
    fs::path dir;
    std::string out;

    void SetUp() override {
        scratch.emplace(
            "ops-run-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        dir = scratch->path();
    }
    void TearDown() override { scratch.reset(); }

    // Returns the exit code, or -1 when the program did not exit normally, for example when a
    // signal ended it.
    int run(const std::string& script) {
        // The temporary stream closes at the end of this statement, so the script is fully on disk
        // before the program starts.
        std::ofstream(dir / "script.txt") << script;
        // The cd happens in the child shell, so the relative file names land in the scratch folder
        // while the test's own working directory stays put.
        const std::string command = "cd '" + dir.string() +
                                    "' && '" VELKRANE_RUN_PATH
                                    "' --start 07:00:00 --script script.txt --trace trace.csv"
                                    " >out.txt 2>err.txt";
        const int status = std::system(command.c_str());
        std::ifstream in(dir / "out.txt");
        std::stringstream text;
        text << in.rdbuf();
        out = text.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    struct Row {
        double simClock, trainSpeed;
        int displayMode, signalAspect;
    };
    std::vector<Row> trace() {
        std::ifstream in(dir / "trace.csv");
        std::vector<Row> rows;
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::vector<std::string> f;
            std::stringstream cells(line);
            for (std::string c; std::getline(cells, c, ',');)
                f.push_back(c);
            // Column 14 is the highest one read, so a row needs 15 cells; shorter ones are
            // dropped.
            if (f.size() < 15) continue;
            rows.push_back({std::stod(f[2]), std::stod(f[4]), std::stoi(f[12]), std::stoi(f[14])});
        }
        return rows;
    }
};

TEST_F(DepartureRun, SignalClears45SecondsBeforeTheBookedTimeAndRightAwayAfterIt) {
    ASSERT_EQ(
        run(intoTheCab + "wait 70\n" + moveOff + "wait 20\nkey Q\nwait 2\nkey N\nwait 2\nkey Y\n"),
        0)
        << out;
    EXPECT_EQ(out.rfind("result: quit ", 0), 0u) << out;
    const std::vector<Row> rows = trace();
    ASSERT_GT(rows.size(), 70u);
    const double booked = 4 * 3600 + 9 * 60;
    // Zero doubles as "not found yet", so the assertions below demand an index above 0, which also
    // keeps the look back at the previous row in range.
    std::size_t cleared = 0, rightAway = 0, moving = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!cleared && rows[i].signalAspect == 0) cleared = i;
        if (!rightAway && rows[i].displayMode == 11) rightAway = i;
        if (!moving && rows[i].trainSpeed > 0) moving = i;
    }
    ASSERT_GT(cleared, 0u);
    EXPECT_EQ(rows[0].displayMode, 6);
    EXPECT_EQ(rows[cleared].displayMode, 5);
    // Booked is 14940 s, so this pair pins the clearing to the first row past 14895.
    EXPECT_GT(rows[cleared].simClock, booked - 45);
    EXPECT_LE(rows[cleared - 1].simClock, booked - 45);
    ASSERT_GT(rightAway, cleared);
    EXPECT_GT(rows[rightAway].simClock, booked);
    EXPECT_LE(rows[rightAway - 1].simClock, booked);
    EXPECT_GT(moving, rightAway);
}

TEST_F(DepartureRun, MovingOffTooEarlyIsAMajorBreach) {
    struct Case {
        int waitSeconds;
        // Matched against the raw output, where quotes inside the reason carry a backslash.
        const char* reason;
    };
    for (const Case c :
         {Case{5, "reason=\"Starting before signal has cleared\""},
          Case{45, "reason=\"Starting before guard has given \\\"Right away\\\"\""}}) {
        SCOPED_TRACE(c.waitSeconds);
        run(intoTheCab + "wait " + std::to_string(c.waitSeconds) + "\n" + moveOff +
            "wait 20\nkey SPACE\n");
        EXPECT_EQ(out.rfind("result: breach ", 0), 0u) << out;
        EXPECT_NE(out.find(c.reason), std::string::npos) << out;
    }
}

} // namespace
} // namespace vk::test
