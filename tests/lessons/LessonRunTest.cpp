/*
 * Runs the lesson runner as a separate program and judges it by its exit status, its output and
 * the files it leaves. Scripts state their expected outcome in their first line; that line drives
 * one test per script and also a coverage test over the whole course. Start states are made again
 * from their scripts and compared byte for byte. The remaining tests cover damaged lessons, the
 * player's own files, recordings and refused options. Each test that calls runner() makes a
 * ScratchDir first, because the program's output goes to fixed names in the current folder.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "lessons/Lesson.h"
#include "support/ScratchDir.h"

namespace vk::lessons {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::ScratchDir;
using test::writeFile;

const fs::path kLessons = VELKRANE_LESSONS_DIR;
const fs::path kScripts = VELKRANE_LESSON_SCRIPTS;

// Leaves the output in out.txt and err.txt, which the next call overwrites, so read them before
// running again. `args` goes to the shell as it stands; paths in it need quoted(). Returns the
// exit status, or -1 if the program did not exit normally, as when a signal ended it.
int runner(const std::string& args) {
    const std::string command = "'" VELKRANE_RUN_PATH "' " + args + " >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Keeps spaces in a path from splitting it in the shell. The path must hold no single quote.
std::string quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

// The names in `dir` that end in `ending`, case included, so ".SAV" and ".sav" are separate
// searches. A folder that cannot be read gives an empty list through `ec` instead of an exception.
// Sorted because a directory is walked in no fixed order.
std::vector<std::string> filesIn(const fs::path& dir, const std::string& ending) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string n = e.path().filename().string();
        if (n.size() > ending.size() && n.ends_with(ending)) names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// "# expect: lesson N: passed" on a script's first line, and the runner's
// options beyond the lesson's on a second "# runner: ..." line.
struct Expectation {
    // Stays 0 when the first line holds no expectation, which the script test refuses.
    int lesson = 0;
    std::string line; // "lesson: passed" or "lesson: failed check=..."
    std::string options;
};
// From "# expect: lesson 3: failed check=reach" come lesson 3 and "lesson: failed check=reach",
// the form the runner prints. The space after the colon is kept, so "lesson:" is joined without
// one.
Expectation expectationOf(const fs::path& script) {
    std::ifstream in(script);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    Expectation e;
    if (second.rfind("# runner: ", 0) == 0) e.options = " " + second.substr(10);
    const std::string head = "# expect: lesson ";
    if (first.rfind(head, 0) != 0) return e;
    const std::size_t colon = first.find(':', head.size());
    if (colon == std::string::npos) return e;
    e.lesson = std::atoi(first.substr(head.size(), colon - head.size()).c_str());
    e.line = "lesson:" + first.substr(colon + 1);
    return e;
}

class LessonScript : public testing::TestWithParam<std::string> {};

// The line the runner prints for the lesson, and the result line after it.
TEST_P(LessonScript, EndsAsItsFirstLineSays) {
    const fs::path script = kScripts / GetParam();
    const Expectation e = expectationOf(script);
    ASSERT_GT(e.lesson, 0) << "no \"# expect: lesson N: ...\" line in " << script;
    ScratchDir dir("lesson-script");
    // The exit status is not looked at: a script may be meant to fail its lesson, and the printed
    // lines decide.
    runner("--lesson " + std::to_string(e.lesson) + e.options + " --band-logs band --script " +
           quoted(script));
    const std::string out = readFile("out.txt");
    // Compares the first line with its newline. If there is none, npos + 1 wraps to 0, the left
    // side is empty and the check fails.
    EXPECT_EQ(out.substr(0, out.find('\n') + 1), e.line + "\n") << out << readFile("err.txt");
    // The verdict in the band says why, so a run that failed for another
    // reason (the input ran out before the stop) is not taken for this one.
    const std::string log = readFile("band/lesson.log");
    // Cuts out the last line. The search starts before the final newline, so it finds the one
    // ending the line above: in "a\nbc\n" it starts at index 3, finds index 1 and leaves "bc\n".
    const std::string verdict = log.substr(log.rfind('\n', log.size() - 2) + 1);
    const struct {
        const char* line;
        const char* says;
    } reasons[] = {
        {"lesson: passed", "Passed! Every check held"},
        {"lesson: failed check=reach", "the drive ended before reaching"},
        {"lesson: failed check=stop-within", " yards "},
        {"lesson: failed check=restriction", " mph where the limit was "},
        {"lesson: failed check=arrive-within", "arrived "},
        {"lesson: failed check=aws-within", "the AWS warning was not acknowledged"},
        {"lesson: failed check=kwh-at-most", " kWh, more than "},
        {"lesson: failed check=no-breach", "relieved of duty: "},
        {"lesson: failed check=time-limit", "the time was up"},
    };
    // An expectation missing from the table fails the test, so a new kind of check needs a row
    // above.
    bool known = false;
    for (const auto& r : reasons) {
        if (e.line != r.line) continue;
        known = true;
        EXPECT_NE(verdict.find(r.says), std::string::npos) << verdict;
    }
    EXPECT_TRUE(known) << e.line;
    EXPECT_NE(out.find("\nresult: "), std::string::npos) << out;
    EXPECT_EQ(readFile("err.txt"), "");
    // The lesson ran in a folder of its own.
    EXPECT_EQ(filesIn(".", ".SAV").size(), 0u);
    EXPECT_EQ(filesIn(".", ".sav").size(), 0u);
}

// Test names allow no dashes or dots. The 7 characters cut are ".script", and
// "03-fail-stop-within.script" becomes "L03_fail_stop_within".
std::string scriptName(const testing::TestParamInfo<std::string>& info) {
    std::string n;
    for (char c : info.param.substr(0, info.param.size() - 7))
        n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return "L" + n;
}

// The folder is listed when the tests are registered, so a new script becomes a test without an
// edit here.
INSTANTIATE_TEST_SUITE_P(Course, LessonScript, testing::ValuesIn(filesIn(kScripts, ".script")),
                         scriptName);

// Only compares what the scripts declare with what the lessons check; LessonScript above shows
// that the declarations are true. Entries read like "3 lesson: failed check=reach".
TEST(LessonCourse, EveryLessonHasAPassingScriptAndAFailingOneForEachCheck) {
    const LessonSet set = loadLessons(kLessons);
    ASSERT_GE(set.lessons.size(), 8u);
    std::set<std::string> expected;
    for (const std::string& name : filesIn(kScripts, ".script")) {
        const Expectation e = expectationOf(kScripts / name);
        expected.insert(std::to_string(e.lesson) + " " + e.line);
    }
    for (const Lesson& l : set.lessons) {
        const std::string n = std::to_string(l.number) + " ";
        EXPECT_TRUE(expected.count(n + "lesson: passed")) << "no passing script for " << l.file;
        // A set, so two checks of one kind in a lesson need only one failing script between them.
        std::set<std::string> checks;
        for (const Check& c : l.checks)
            checks.insert(std::string(checkName(c.kind)));
        // The time limit is a field and not a check, but a lesson can fail by it, so it needs a
        // script too.
        if (l.timeLimit > 0) checks.insert("time-limit");
        for (const std::string& c : checks)
            EXPECT_TRUE(expected.count(n + "lesson: failed check=" + c))
                << "no script fails " << c << " of " << l.file;
    }
}

class StartState : public testing::TestWithParam<std::string> {};

// Each start state is a saved game a script makes through the runner.
TEST_P(StartState, IsMadeAgainByItsScriptByteForByte) {
    const fs::path script = kLessons / "make" / GetParam();
    std::ifstream in(script);
    std::string first;
    std::getline(in, first);
    const std::string head = "# velkrane-run --start ";
    ASSERT_EQ(first.rfind(head, 0), 0u) << script;
    // The saved game has the script's name with another ending, one folder up from make.
    const std::string saved = GetParam().substr(0, GetParam().size() - 7) + ".sav";
    ScratchDir dir("lesson-start");
    runner("--start " + first.substr(head.size()) + " --script " + quoted(script));
    ASSERT_TRUE(fs::exists("VLRP.SAV")) << readFile("out.txt") << readFile("err.txt");
    // Compared inside EXPECT_TRUE so that a mismatch prints the two names and not the bytes of
    // both saves.
    EXPECT_TRUE(readFile("VLRP.SAV") == readFile((kLessons / saved).string()))
        << saved << " differs from what " << script << " makes";
}

INSTANTIATE_TEST_SUITE_P(Made, StartState, testing::ValuesIn(filesIn(kLessons / "make", ".script")),
                         scriptName);

TEST(LessonRun, ADamagedLessonIsNamedAndTheOthersStillPlay) {
    ScratchDir dir("lesson-damaged-run");
    fs::create_directory("course");
    fs::copy_file(kLessons / "01-first-start.ini", "course/01-first-start.ini");
    fs::copy_file(kLessons / "kings-cross.sav", "course/kings-cross.sav");
    std::string two = readFile((kLessons / "01-first-start.ini").string());
    // Puts a condition with a value out of range in front of the real ones. The line count stays
    // the same, so the message below names the line where pass stands.
    two.replace(two.find("pass = "), 7, "pass = stop-within 0 and ");
    writeFile("course/02-damaged.ini", two);

    EXPECT_EQ(
        runner("--lessons-dir course --lesson 1 --script " + quoted(kScripts / "01-pass.script")),
        0);
    EXPECT_EQ(readFile("out.txt").substr(0, 15), "lesson: passed\n");
    const std::string err = readFile("err.txt");
    EXPECT_NE(err.find("course/02-damaged.ini:7: stop-within: the yards must be 1 to 1760"),
              std::string::npos)
        << err;

    // Asking for the damaged lesson itself is refused with 64, while lesson 1 above still ended
    // with 0.
    EXPECT_EQ(
        runner("--lessons-dir course --lesson 2 --script " + quoted(kScripts / "01-pass.script")),
        64);
    EXPECT_NE(readFile("err.txt").find("no lesson 2 can be played"), std::string::npos);
}

TEST(LessonRun, ThePlayersSavedGameAndLogAreNeverWritten) {
    ScratchDir dir("lesson-own-folder");
    writeFile("VLRP.SAV", "the player's own game\n");
    writeFile("VLRPLOG.SAV", "the player's own log\n");
    // Quit, saving the position: the save goes to the lesson's folder.
    writeFile("save.script", "wait 1\nkey SPACE\nwait 5\nkey Q\nwait 1\nkey Y\nwait 1\nkey Y\n");
    runner("--lesson 1 --script save.script");
    // The first 29 characters are the whole verdict line, its newline and "re", the start of the
    // result line.
    EXPECT_EQ(readFile("out.txt").substr(0, 29), "lesson: failed check=reach\nre");
    EXPECT_EQ(readFile("VLRP.SAV"), "the player's own game\n");
    EXPECT_EQ(readFile("VLRPLOG.SAV"), "the player's own log\n");
    // Just the two files written above: the lesson's save added none here.
    EXPECT_EQ(filesIn(".", ".SAV").size(), 2u);
}

TEST(LessonRun, ALessonRecordingKeepsItsStartAndReplaysToTheSameVerdict) {
    ScratchDir dir("lesson-replay");
    // A failed lesson still exits with 0; the status tells that the run took place, not how it was
    // judged.
    ASSERT_EQ(runner("--lesson 3 --record run.rec --script " +
                     quoted(kScripts / "03-fail-stop-within.script")),
              0)
        << readFile("err.txt");
    const std::string played = readFile("out.txt");
    ASSERT_EQ(played.substr(0, 34), "lesson: failed check=stop-within\nr");
    // The start state is in the recording, not only in the lesson folder.
    const std::string rec = readFile("run.rec");
    EXPECT_NE(rec.find("\nF VLRP.SAV "), std::string::npos);
    // The replay must repeat the output exactly, result line included. `played` was read before
    // this call because out.txt is overwritten by it.
    EXPECT_EQ(runner("--lesson 3 --replay run.rec"), 0) << readFile("err.txt");
    EXPECT_EQ(readFile("out.txt"), played);
}

// A lesson brings its own start and is driven by the player, so these options clash with it.
// Lesson 0 does not exist, and a lessons folder without a lesson to play is refused as well.
TEST(LessonRun, TheRunnerRefusesALessonWithAStartOrAnAutopilot) {
    ScratchDir dir("lesson-options");
    EXPECT_EQ(runner("--lesson 1 --start 07:00:00"), 64);
    EXPECT_EQ(runner("--lesson 1 --autopilot 1,1"), 64);
    EXPECT_EQ(runner("--lesson 0"), 64);
    EXPECT_EQ(runner("--lessons-dir x"), 64);
}

} // namespace
} // namespace vk::lessons
