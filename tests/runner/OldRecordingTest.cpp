// Recordings made before the rules stopped drawing for themselves (the effects
// port) and before one hub of run events: they must replay to the end, with
// the trace the recorded run wrote, to the byte. If a change moves a Platform
// call, a random draw or the recorder's tick entry, these stop at that line.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/ScratchDir.h"

namespace vk::test {
namespace {

struct Case {
    const char* name;
    const char* result;
};

TEST(OldRecording, ReplaysWithTheRecordedTrace) {
    const Case cases[] = {
        {"autopilot-1-1", "result: completed score=100 position=76.26 clock=05:33:55 reason=\"\""},
        {"stopping-drive", "result: completed score=59 position=76.26 clock=07:54:44 reason=\"\""},
    };
    ScratchDir dir("old-recording");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = std::string(VELKRANE_GOLDEN_DIR) + "/recordings/" + c.name;
        const std::string command = "'" VELKRANE_RUN_PATH "' --replay '" + base +
                                    ".vkr' --trace out.csv >out.txt 2>err.txt";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << readFile("err.txt");
        EXPECT_EQ(readFile("out.txt"), std::string(c.result) + "\n");
        EXPECT_TRUE(readFile("out.csv") == readFile(base + ".trace.csv")) << "the traces differ";
    }
}

} // namespace
} // namespace vk::test
