// velkrane-run --announcements: a line each, with the clock and the milepost.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/ChildProcess.h"
#include "support/ScratchDir.h"

namespace vk::test {
namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(AnnounceRunner, WritesEveryAnnouncementWithItsTimeAndMile) {
    ScratchDir dir("announce-runner");
    const ChildResult r = runChild(VELKRANE_RUN_PATH, {"--autopilot", "1,1", "--start", "06:00:00",
                                                       "--announcements", "said.txt"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string text = readAll("said.txt");
    std::istringstream lines(text);
    const std::regex shape(R"(\d\d:\d\d:\d\d +\d+\.\d\d (signal|restriction|stop|aws|)"
                           R"(message|report) +\S.*)");
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        EXPECT_TRUE(std::regex_match(line, shape)) << line;
    }
    EXPECT_GT(count, 50);
    EXPECT_NE(text.find("stop        Next stop "), std::string::npos);
    EXPECT_NE(text.find("Your rating is"), std::string::npos);
    EXPECT_FALSE(std::ifstream("said.txt.new").good()) << "the temporary file was left behind";
}

// The announcer only watches: a run with it is the same run, tick by tick, to
// the last pixel of the last page.
TEST(AnnounceRunner, ARunWithAnnouncementsIsTheSameRun) {
    ScratchDir dir("announce-runner-same");
    const std::vector<std::string> common = {"--autopilot", "4,2", "--start", "23:59:30"};
    std::vector<std::string> with = common, without = common;
    with.insert(with.end(),
                {"--trace", "with.csv", "--final-shot", "with.png", "--announcements", "said.txt"});
    without.insert(without.end(), {"--trace", "without.csv", "--final-shot", "without.png"});
    const ChildResult a = runChild(VELKRANE_RUN_PATH, with);
    const ChildResult b = runChild(VELKRANE_RUN_PATH, without);
    ASSERT_EQ(a.exitCode, 0) << a.err;
    ASSERT_EQ(b.exitCode, 0) << b.err;
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(readAll("with.csv"), readAll("without.csv"));
    EXPECT_EQ(readAll("with.png"), readAll("without.png"));
    EXPECT_FALSE(readAll("said.txt").empty());
}

// A run the driver quits: the report of the end, with the rating, once.
TEST(AnnounceRunner, AQuitRunEndsWithTheInspectorsReportAndTheRating) {
    ScratchDir dir("announce-runner-quit");
    {
        std::ofstream script("quit.txt");
        script << "wait 700\nkey Q\n";
    }
    const ChildResult r =
        runChild(VELKRANE_RUN_PATH, {"--autopilot", "1,1", "--start", "06:00:00", "--script",
                                     "quit.txt", "--announcements", "said.txt"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_NE(r.out.find("result: quit"), std::string::npos) << r.out;
    const std::string text = readAll("said.txt");
    const std::size_t header = text.find("End of simulation, inspector's report. At the last "
                                         "timing point you were reported ");
    const std::size_t rating = text.find("Your rating is ");
    ASSERT_NE(header, std::string::npos) << text;
    ASSERT_NE(rating, std::string::npos) << text;
    EXPECT_LT(header, rating);
    EXPECT_EQ(text.find("Your rating is ", rating + 1), std::string::npos) << "said twice";
}

TEST(AnnounceRunner, AFileThatCannotBeWrittenIsRefusedAtTheStart) {
    ScratchDir dir("announce-runner-bad");
    const ChildResult r = runChild(
        VELKRANE_RUN_PATH, {"--autopilot", "1,1", "--announcements", "no-such-folder/said.txt"});
    EXPECT_EQ(r.exitCode, 64);
    EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
}

} // namespace
} // namespace vk::test
