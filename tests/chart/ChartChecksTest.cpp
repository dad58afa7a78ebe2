// The runner's --chart: a chart that cannot be written, or would show none of
// the run, is said so, and where it can be known before the run, before it.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/ScratchDir.h"

namespace vk::test {
namespace {

namespace fs = std::filesystem;

int runner(const std::string& args) {
    const std::string command = "'" VELKRANE_RUN_PATH "' " + args + " >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// New run of service 1, ten seconds standing in the cab, then quit without saving.
const char* const QuitScript = "key N\nwait 1\nkey 1\nwait 1\nkey ENTER\nwait 1\nkey SPACE\n"
                               "wait 10\nkey Q\nwait 2\nkey N\nwait 2\nkey Y\n";

TEST(ChartChecks, AChartPathThatCannotBeWrittenFailsBeforeTheRun) {
    ScratchDir dir("chart-path");
    writeFile("quit.txt", QuitScript);
    fs::create_directory("folder.svg");
    const struct {
        const char* path;
        const char* message;
    } cases[] = {
        {"folder.svg", "cannot write the chart"},
        {"no/such/folder/run.png", "cannot write the chart"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(runner(std::string("--script quit.txt --chart ") + c.path), 64);
        EXPECT_NE(readFile("err.txt").find(c.message), std::string::npos) << readFile("err.txt");
        // No run was played: no result line, no saved game, no recording.
        EXPECT_EQ(readFile("out.txt").find("result:"), std::string::npos) << readFile("out.txt");
    }
    EXPECT_TRUE(fs::is_directory("folder.svg"));
    EXPECT_FALSE(fs::exists("no"));
}

TEST(ChartChecks, ARangeBeyondTheRouteIsRefusedAndOneOutsideTheRunIsReported) {
    ScratchDir dir("chart-range-checks");
    writeFile("quit.txt", QuitScript);
    // Past the end of the line: known before the run.
    EXPECT_EQ(runner("--script quit.txt --chart far.svg --chart-range 80-90"), 64);
    EXPECT_NE(readFile("err.txt").find("--chart-range starts beyond the end of the route"),
              std::string::npos)
        << readFile("err.txt");
    EXPECT_EQ(readFile("out.txt").find("result:"), std::string::npos);
    EXPECT_FALSE(fs::exists("far.svg"));

    // On the line, but the train never left Kings Cross: only the run can tell.
    EXPECT_EQ(runner("--script quit.txt --chart part.svg --chart-range 20-40"), 73);
    EXPECT_NE(readFile("err.txt").find("the chart range 20-40 holds none of the run"),
              std::string::npos)
        << readFile("err.txt");
    EXPECT_NE(readFile("out.txt").find("result: quit"), std::string::npos) << readFile("out.txt");
    EXPECT_FALSE(fs::exists("part.svg"));

    // The same run charted from the start is written, and the run ends as it did.
    EXPECT_EQ(runner("--script quit.txt --chart part.svg --chart-range 0-5"), 0)
        << readFile("err.txt");
    EXPECT_EQ(readFile("part.svg").rfind("<?xml", 0), 0u);
}

} // namespace
} // namespace vk::test
