/*
 * Checks the record of a player's tries and best scores, in memory and through its file. Progress
 * is filled by record(), saved by writeProgress and read back by readProgress, which reports
 * trouble through a message and not by failing. A missing file is a normal first start; a damaged
 * one gives empty progress and a message.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "lessons/Progress.h"
#include "support/ScratchDir.h"

namespace vk::lessons {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::ScratchDir;
using test::writeFile;

TEST(LessonProgress, TriesAndTheBestPassAreKept) {
    ScratchDir dir("lesson-progress");
    Progress p;
    p.record(3, false, 40);
    p.record(3, true, 80);
    p.record(3, true, 60); // a worse pass keeps the best
    p.record(5, false, 100);
    std::string error;
    // Nothing here has made the folder "sub", so the writer must create it.
    ASSERT_TRUE(writeProgress("sub/lessons.ini", p, error)) << error;
    EXPECT_FALSE(fs::exists("sub/lessons.ini.new"));
    std::string message;
    const Progress back = readProgress("sub/lessons.ini", message);
    EXPECT_EQ(message, "");
    EXPECT_TRUE(back.of(3).passed);
    EXPECT_EQ(back.of(3).tries, 3);
    EXPECT_EQ(back.of(3).best, 80);
    EXPECT_FALSE(back.of(5).passed);
    EXPECT_EQ(back.of(5).tries, 1);
    // A lesson never recorded reads as zero tries.
    EXPECT_EQ(back.of(7).tries, 0);
    // Writing out what was read gives the same bytes, so nothing is lost on the way.
    EXPECT_EQ(progressText(back), readFile("sub/lessons.ini"));
}

TEST(LessonProgress, AMissingFileIsNoProgressAndNoMessage) {
    ScratchDir dir("lesson-progress-missing");
    // Filled beforehand to show that reading clears an old message.
    std::string message = "x";
    EXPECT_TRUE(readProgress("lessons.ini", message).lessons.empty());
    EXPECT_EQ(message, "");
}

TEST(LessonProgress, ADamagedFileStartsAgainWithAMessage) {
    ScratchDir dir("lesson-progress-damaged");
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"[lesson.1]\npassed = yes\ntries = many\n", "lessons.ini:3: tries must be"},
        {"[lesson.1]\npassed = perhaps\n", "lessons.ini:2: passed must be yes or no"},
        {"[lesson.200]\ntries = 1\n", "lessons.ini:2: not a lesson's section"},
        {"tries = 1\n", "lessons.ini:1: not a lesson's section"},
        {"[lesson.1]\nscore = 5\n", "lessons.ini:2: unknown field"},
        {"[lesson.1\n", "lessons.ini:1:"},
        {"[lesson.1]\nbest = 99999\n", "lessons.ini:2: best must be a score"},
    };
    for (const auto& c : cases) {
        writeFile("lessons.ini", c.text);
        std::string message;
        const Progress p = readProgress("lessons.ini", message);
        EXPECT_TRUE(p.lessons.empty()) << c.text;
        EXPECT_NE(message.find(c.says), std::string::npos) << c.text << " -> " << message;
        EXPECT_NE(message.find("starts again"), std::string::npos) << message;
    }
    fs::remove("lessons.ini");
    fs::create_directory("lessons.ini"); // not a file at all
    std::string message;
    EXPECT_TRUE(readProgress("lessons.ini", message).lessons.empty());
    EXPECT_NE(message.find("lessons.ini"), std::string::npos) << message;
}

} // namespace
} // namespace vk::lessons
