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
    const std::regex shape(
        R"(\d\d:\d\d:\d\d +\d+\.\d\d (signal|restriction|stop|aws|prompt|screen|)"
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
    // The questions the game waits at, whole, as the message line shows them:
    // the start, the choice of service, and the quit's.
    for (const char* said :
         {"prompt      Do you want to continue a saved game (Yes/No) ?\n",
          "screen      Select schedule: 1 1D13 04.09 Kings Cross - Leeds (parcels), "
          "loco-hauled (47). 2 1N22",
          "prompt      Press key 1 - 4 or click on your choice.\n",
          "prompt      Do you want to save your present position (Yes/No) ?\n",
          "prompt      Do you really want to quit (Yes/No) ?\n"})
        EXPECT_NE(text.find(said), std::string::npos) << said << "\n" << text;
    // A row drawn in pieces is one line, not one a piece.
    EXPECT_EQ(text.find("saved game (\n"), std::string::npos);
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
