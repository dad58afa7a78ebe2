/*
 * Plays two whole runs through runnerMain in one scratch directory, where VLRP.SAV carries the
 * game from the first to the second. The runs are judged by the result line each prints and by the
 * saved file, so their order matters.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "app/runner/Runner.h"
#include "support/ScratchDir.h"

namespace vk {
namespace {

using test::readFile;
using test::writeFile;

// Keeps an empty kind when no result line was found.
struct Result {
    int status = -1;
    std::string kind;
    int score = 0;
    double position = 0;
    std::string clock;
};

Result runScript(const std::string& script, const std::string& start) {
    writeFile("script.txt", script);
    testing::internal::CaptureStdout();
    Result r;
    r.status = run::runnerMain({"--script", "script.txt", "--start", start});
    const std::string out = testing::internal::GetCapturedStdout();
    std::smatch m;
    const std::regex line(R"(result: (\w+) score=(-?\d+) position=([\d.]+) clock=([\d:]+))");
    EXPECT_TRUE(std::regex_search(out, m, line)) << out;
    // Without a match the groups are empty and std::stoi would throw, so the defaults stay and the
    // failed expectation above reports the output.
    if (!m.empty()) {
        r.kind = m[1];
        r.score = std::stoi(m[2]);
        r.position = std::stod(m[3]);
        r.clock = m[4];
    }
    return r;
}

TEST(ContinuedRun, QuitSaveAndContinueAtTheNextStart) {
    test::ScratchDir dir("continue-run");
    const Result first = runScript(R"(wait 1
key N
wait 1
key 1
wait 1
key ENTER
wait 1
key SPACE
wait 150
key Z
key Z
key >
key >
key >
wait 120
key Q
wait 1
key Y           # save
wait 3
key Y           # and quit
wait 5
key C
)",
                                   "06:00:00");
    ASSERT_EQ(first.status, 0);
    ASSERT_EQ(first.kind, "quit");
    ASSERT_GT(first.position, 1.0) << "the first run should have left Kings Cross";
    const std::string saved = readFile("VLRP.SAV");
    ASSERT_FALSE(saved.empty());
    // The score fills the first five columns of the file; stoi skips the blanks before it.
    EXPECT_EQ(std::stoi(saved.substr(0, 5)), first.score);

    // Another day: continue, look at the cab for a moment, quit without saving.
    const Result second = runScript(R"(wait 1
key Y           # continue the saved game
wait 1
key SPACE
wait 0.5
key Q
wait 1
key N
wait 1
key Y
wait 3
key C
)",
                                    "18:30:00");
    ASSERT_EQ(second.status, 0);
    EXPECT_EQ(second.kind, "quit");
    // The run went on from where it was saved, not from Kings Cross.
    EXPECT_GE(second.position, first.position);
    EXPECT_LT(second.position, first.position + 0.5);
    // Hours and minutes come from the save, not from the 18:30:00 start; seconds are left out
    // because the second run plays on briefly.
    EXPECT_EQ(second.clock.substr(0, 5), first.clock.substr(0, 5));
    EXPECT_LE(second.score, first.score);
    EXPECT_GE(second.score, first.score - 10);
    // Quitting without saving left the saved game as it was.
    EXPECT_EQ(readFile("VLRP.SAV"), saved);
}

} // namespace
} // namespace vk
