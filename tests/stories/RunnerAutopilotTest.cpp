// velkrane-run with the autopilot, as anyone would run it: from the option and
// from a script line, through to the summary line and the exit status.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/ScratchDir.h"

namespace vk::test {
namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int runner(const std::string& args) {
    std::string command = "'" VELKRANE_RUN_PATH "' " + args + " >out.txt 2>err.txt";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int lineCount(const std::string& text) {
    int n = 0;
    for (char c : text)
        n += c == '\n';
    return n;
}

TEST(RunnerAutopilot, OptionDrivesTheWholeRunAndRepeatsExactly) {
    ScratchDir dir("runner-autopilot");
    ASSERT_EQ(runner("--autopilot 3,2 --start 06:00:00 --trace a.csv"), 0) << readAll("err.txt");
    std::string first = readAll("out.txt");
    EXPECT_EQ(first.rfind("result: completed score=", 0), 0u) << first;
    EXPECT_NE(first.find("position=76.26"), std::string::npos) << first;
    std::remove("VLRP.SAV");
    ASSERT_EQ(runner("--autopilot 3,2 --start 06:00:00 --trace b.csv"), 0);
    EXPECT_EQ(readAll("out.txt"), first);
    std::string trace = readAll("a.csv");
    EXPECT_EQ(trace, readAll("b.csv")) << "the same start time gives the same run";
    EXPECT_GT(lineCount(trace), 300);
}

TEST(RunnerAutopilot, ScriptHandsOverAfterThePlayerStarts) {
    ScratchDir dir("runner-autopilot-script");
    // The player chooses service 2 and a locomotive number; the autopilot
    // takes over in the cab, standing at the platform.
    std::ofstream("drive.txt") << "wait 1\nkey N\nwait 1\nkey 2\nwait 1\ntext 47500\n"
                                  "key ENTER\nwait 2\nkey SPACE\nwait 5\nautopilot on\n";
    ASSERT_EQ(runner("--script drive.txt --start 15:00:00"), 0) << readAll("err.txt");
    std::string out = readAll("out.txt");
    EXPECT_EQ(out.rfind("result: completed", 0), 0u) << out;
}

} // namespace
} // namespace vk::test
