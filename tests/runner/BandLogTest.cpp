// The runner's band: what the additions write goes to one log for each
// source, with the run's time and mile, and a recording does not change when
// the band is there.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "app/runner/BandLog.h"
#include "core/SimState.h"
#include "support/ScratchDir.h"

namespace vk::run {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::ScratchDir;

int runner(const std::string& args) {
    const std::string command = "'" VELKRANE_RUN_PATH "' " + args + " >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A recording without its header's command line (which names the options).
std::string journalBody(const std::string& file) {
    std::istringstream in(readFile(file));
    std::string line, body;
    while (std::getline(in, line)) {
        if (line.rfind("A ", 0) == 0) continue;
        body += line + '\n';
    }
    return body;
}

TEST(BandLog, EachSourceHasItsLogWithTimeAndMileWrittenWhole) {
    ScratchDir dir("band-log");
    SimState s{};
    s.simClock = 5 * 3600 + 7 * 60 + 9.25;
    s.trainPosition = 12.345;
    BandLog log("logs", s);
    log.show(BandSource::Coach, "Ease off: 40 limit ahead", 0);
    s.trainPosition = 13.5;
    log.show(BandSource::Points, "-5 late\nat Hitchin", Band::NoticeMs);
    log.clear(BandSource::Coach);
    std::string error;
    ASSERT_TRUE(log.write(error)) << error;
    EXPECT_EQ(readFile("logs/coach.log"), "05:07:09.25 mile=12.35 Ease off: 40 limit ahead\n"
                                          "05:07:09.25 mile=13.50 (cleared)\n");
    // One call is one line, whatever the text holds.
    EXPECT_EQ(readFile("logs/points.log"), "05:07:09.25 mile=13.50 -5 late at Hitchin\n");
    EXPECT_FALSE(fs::exists("logs/lesson.log")); // nothing written, no file
    EXPECT_FALSE(fs::exists("logs/points.log.tmp"));

    // A folder that cannot be made is one message naming it.
    { std::ofstream("blocked") << "a file"; }
    BandLog blocked("blocked/logs", s);
    blocked.show(BandSource::Notice, "x", 0);
    EXPECT_FALSE(blocked.write(error));
    EXPECT_NE(error.find("blocked/logs"), std::string::npos) << error;
}

// The band takes nothing from the journal: the same run recorded with the
// band's logs and without is the same recording, and the points the run
// scored are in the log as they happened.
TEST(BandLog, ARecordingWithTheBandEqualsOneWithout) {
    ScratchDir dir("band-recording");
    fs::create_directories("off");
    fs::create_directories("on");
    ASSERT_EQ(runner("--autopilot 1,1 --record off/run.rec"), 0) << readFile("err.txt");
    const std::string off = readFile("out.txt");
    ASSERT_EQ(runner("--autopilot 1,1 --record on/run.rec --band-logs on/band"), 0)
        << readFile("err.txt");
    EXPECT_EQ(readFile("out.txt"), off);
    const std::string body = journalBody("off/run.rec");
    EXPECT_GT(body.size(), 1000u);
    EXPECT_TRUE(body == journalBody("on/run.rec")) << "the recordings differ";

    const std::string points = readFile("on/band/points.log");
    ASSERT_FALSE(points.empty());
    const std::regex line(R"((\d\d:\d\d:\d\d\.\d\d mile=\d+\.\d\d [+-]\d+ [^\n]+\n)+)");
    EXPECT_TRUE(std::regex_match(points, line)) << points;
}

} // namespace
} // namespace vk::run
