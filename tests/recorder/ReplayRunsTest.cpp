// Whole runs recorded by velkrane-run and replayed: the replay ends with the
// same result line and writes the same trace, score log and saved game, to
// the byte. A damaged recording replays up to the damage and says where.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/ScratchDir.h"

namespace vk::test {
namespace {

namespace fs = std::filesystem;

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

RunResult runner(const std::string& args, const std::string& env = "") {
    const std::string command =
        env + " '" VELKRANE_RUN_PATH "' " + args + " >run-out.txt 2>run-err.txt";
    const int status = std::system(command.c_str());
    RunResult r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readFile("run-out.txt");
    r.err = readFile("run-err.txt");
    return r;
}

// Records a run here, then replays it in a folder of its own, and checks that
// everything the replay wrote equals what the recorded run wrote.
void expectReplayEqualsRecording(const std::string& runArgs, const std::string& name) {
    SCOPED_TRACE(runArgs);
    const RunResult recorded =
        runner(runArgs + " --record " + name + ".rec --trace " + name + ".csv");
    ASSERT_NE(recorded.out.find("result: "), std::string::npos) << recorded.err;
    const std::string dir = name + "-replay";
    const RunResult replayed =
        runner("--replay " + name + ".rec --trace " + name + "-replay.csv --replay-dir " + dir);
    EXPECT_EQ(replayed.status, recorded.status) << replayed.err;
    EXPECT_EQ(replayed.out, recorded.out);
    const std::string trace = readFile(name + ".csv");
    EXPECT_GT(std::count(trace.begin(), trace.end(), '\n'), 100);
    EXPECT_TRUE(trace == readFile(name + "-replay.csv")) << "the traces differ";
    for (const char* file : {"VLRP.SAV", "VLRPLOG.SAV"}) {
        EXPECT_EQ(fs::exists(file), fs::exists(dir + "/" + file)) << file;
        if (fs::exists(file)) {
            EXPECT_TRUE(readFile(file) == readFile(dir + "/" + file)) << file;
        }
    }
}

TEST(ReplayRuns, EveryServiceByTheAutopilotReplaysItsRecording) {
    ScratchDir dir("replay-autopilot");
    for (int service = 1; service <= 4; ++service) {
        // Services 1 and 2 offer the Class 47 only.
        for (int power = 1; power <= (service <= 2 ? 1 : 2); ++power) {
            const std::string plan = std::to_string(service) + "," + std::to_string(power);
            fs::remove("VLRP.SAV");
            expectReplayEqualsRecording("--autopilot " + plan + " --start 06:00:00",
                                        "auto" + std::to_string(service) + std::to_string(power));
        }
    }
}

TEST(ReplayRuns, AScriptedRunWithOptionsClicksAndASavedQuitReplays) {
    ScratchDir dir("replay-script");
    // Score logging on from the options screen, a locomotive chosen by number,
    // clicks on the brake and power dials, then a save and a quit in mid-run.
    writeFile("drive.txt", "wait 1\nkey ESC\nwait 1\nkey L\nwait 1\nkey N\nwait 1\nkey 2\n"
                           "wait 1\ntext 47500\nkey ENTER\nwait 2\nkey SPACE\nwait 5\n"
                           "click 470 270\nwait 1\nautopilot on\nwait 300\nautopilot off\n"
                           "click 475 260\nwait 2\nclick 435 260\nwait 3\n"
                           "key X\nkey X\nkey X\nkey X\nkey X\nwait 3\n"
                           "key Q\nwait 1\nkey Y\nwait 4\nkey Y\n"
                           "wait 10\nkey C\nwait 5\nkey C\nwait 5\nkey C\nwait 5\nkey C\n");
    expectReplayEqualsRecording("--script drive.txt --start 09:10:11", "script");
    ASSERT_TRUE(fs::exists("VLRP.SAV"));
    ASSERT_TRUE(fs::exists("VLRPLOG.SAV")) << "the emergency brake cost points";
    EXPECT_NE(readFile("VLRPLOG.SAV").find("emergency brake"), std::string::npos);
}

TEST(ReplayRuns, ARunContinuedFromASavedGameReplaysWithoutTheSavedFile) {
    ScratchDir dir("replay-continued");
    // The first run loses points with the score log on, then saves and quits.
    writeFile("first.txt", "wait 1\nkey ESC\nwait 1\nkey L\nwait 1\nautopilot on\nwait 250\n"
                           "autopilot off\nkey X\nkey X\nkey X\nkey X\nkey X\nwait 2\n"
                           "key Q\nwait 1\nkey Y\nwait 4\nkey Y\n"
                           "wait 10\nkey C\nwait 5\nkey C\nwait 5\nkey C\nwait 5\nkey C\n");
    const RunResult first = runner("--script first.txt --start 23:59:30");
    ASSERT_NE(first.out.find("result: quit"), std::string::npos) << first.out << first.err;
    ASSERT_TRUE(fs::exists("VLRP.SAV"));

    writeFile("second.txt", "wait 1\nkey Y\nwait 1\nautopilot on\n");
    const RunResult recorded =
        runner("--script second.txt --start 18:30:00 --record c.rec --trace c.csv");
    ASSERT_NE(recorded.out.find("result: completed"), std::string::npos) << recorded.err;
    const std::string log = readFile("VLRPLOG.SAV");
    ASSERT_NE(log.find("emergency brake"), std::string::npos) << "the first run's lines";

    // The player's files change afterwards; the recording kept its own copies.
    fs::remove("VLRP.SAV");
    writeFile("VLRPLOG.SAV", "something else");
    const RunResult replayed = runner("--replay c.rec --trace c-replay.csv --replay-dir again");
    EXPECT_EQ(replayed.out, recorded.out) << replayed.err;
    EXPECT_TRUE(readFile("c.csv") == readFile("c-replay.csv")) << "the traces differ";
    EXPECT_TRUE(readFile("again/VLRPLOG.SAV") == log) << "the continued log differs";
    EXPECT_FALSE(fs::exists("VLRP.SAV")) << "a replay writes nothing in the player's folder";
    EXPECT_EQ(readFile("VLRPLOG.SAV"), "something else");
}

TEST(ReplayRuns, ARunWhoseInputRanOutReplaysToTheSameEnd) {
    ScratchDir dir("replay-noinput");
    writeFile("short.txt", "wait 1\nkey N\n");
    const RunResult recorded = runner("--script short.txt --record n.rec");
    EXPECT_EQ(recorded.status, 65);
    const RunResult replayed = runner("--replay n.rec");
    EXPECT_EQ(replayed.status, 65) << replayed.err;
    EXPECT_EQ(replayed.out, recorded.out);
}

// Returns where line n (1-based) of text starts.
std::size_t lineStart(const std::string& text, int n) {
    std::size_t pos = 0;
    for (int i = 1; i < n && pos != std::string::npos; ++i)
        pos = text.find('\n', pos) + 1;
    return pos;
}

TEST(ReplayRuns, ADamagedRecordingReplaysUpToTheDamageAndSaysWhere) {
    ScratchDir dir("replay-damaged");
    ASSERT_EQ(runner("--autopilot 3,2 --start 06:00:00 --record good.rec --trace good.csv").status,
              0);
    const std::string good = readFile("good.rec");
    const std::string trace = readFile("good.csv");
    const int lines = static_cast<int>(std::count(good.begin(), good.end(), '\n'));
    ASSERT_GT(lines, 1000);

    const struct {
        const char* what;
        int line; // the damaged line
        bool cut; // cut the file there rather than change a character
    } cases[] = {
        {"cut half way, mid-line", lines / 2, true},
        {"cut before the end line", lines, true},
        {"a character changed a third of the way", lines / 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = good;
        const std::size_t at = lineStart(text, c.line);
        if (c.cut) {
            text.resize(at + (c.line == lines ? 0 : 2));
        } else {
            text[at + 2] = text[at + 2] == '7' ? '3' : '7';
        }
        writeFile("bad.rec", text);
        const RunResult replayed = runner("--replay bad.rec --trace bad.csv");
        EXPECT_EQ(replayed.status, 66) << replayed.out << replayed.err;
        EXPECT_EQ(replayed.out.rfind("result: replay-stopped", 0), 0u) << replayed.out;
        // A file cut after a whole line stops after the last line it has.
        const int reported = c.line == lines ? lines - 1 : c.line;
        EXPECT_NE(replayed.err.find("bad.rec line " + std::to_string(reported) + ":"),
                  std::string::npos)
            << replayed.err;
        EXPECT_NE(replayed.err.find("the replay stopped there"), std::string::npos);
        // What came before the damage replayed as recorded.
        const std::string partial = readFile("bad.csv");
        EXPECT_GT(partial.size(), 100u);
        EXPECT_EQ(trace.compare(0, partial.size(), partial), 0) << "the replay went astray";
    }

    // Not a recording at all: a usage error, before anything runs.
    writeFile("notes.rec", "hello\n");
    const RunResult foreign = runner("--replay notes.rec");
    EXPECT_EQ(foreign.status, 64);
    EXPECT_NE(foreign.err.find("not a recording"), std::string::npos) << foreign.err;
}

// A run stopped because its screen stood still replays to the same reason.
TEST(ReplayRuns, AStalledRunReplaysWithTheSameReason) {
    ScratchDir dir("replay-stalled");
    writeFile("stall.txt", "wait 1\nkey N\nwait 1\nkey 1\nwait 900\nkey N\n");
    const RunResult recorded = runner("--script stall.txt --start 10:00:00 --record s.rec");
    ASSERT_EQ(recorded.status, 65) << recorded.err;
    ASSERT_NE(recorded.out.find("did not move on"), std::string::npos) << recorded.out;
    const RunResult replayed = runner("--replay s.rec");
    EXPECT_EQ(replayed.status, 65) << replayed.err;
    EXPECT_EQ(replayed.out, recorded.out);
}

// The recording's own damage, and what the replay says, through the runner;
// a temporary replay folder is gone afterwards on every way out.
TEST(ReplayRuns, DamageAroundTheEndAndWindowsLineEnds) {
    ScratchDir dir("replay-end-damage");
    ASSERT_EQ(runner("--autopilot 1,1 --start 06:00:00 --record good.rec").status, 0);
    const std::string good = readFile("good.rec");
    const int lines = static_cast<int>(std::count(good.begin(), good.end(), '\n'));
    std::string crlf;
    for (char c : good) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    const std::string huge(20, '9'); // a number no field holds
    const struct {
        const char* what;
        std::string text;
        int status;
        int line; // where it stopped (0: it did not)
        const char* because;
    } cases[] = {
        {"the recording as made", good, 0, 0, ""},
        {"windows line ends", crlf, 0, 0, ""},
        {"an entry after the end", good + "R 1 0 65 00\n", 66, lines + 1, "after the program"},
        {"junk after the end", good + "garbage", 66, lines + 1, "after the program"},
        {"a megabyte of zeros after the end", good + std::string(1 << 20, '\0'), 66, lines + 1,
         "after the program"},
        {"a 20-digit number in the last line",
         good.substr(0, lineStart(good, lines)) + "E 1 " + huge + " 0 00\n", 66, lines, "damaged"},
    };
    const fs::path temp = fs::current_path() / "tmp";
    fs::create_directories(temp);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("case.rec", c.text);
        const RunResult replayed = runner("--replay case.rec", "TMPDIR='" + temp.string() + "'");
        EXPECT_EQ(replayed.status, c.status) << replayed.out << replayed.err;
        if (c.line > 0) {
            EXPECT_NE(replayed.err.find("case.rec line " + std::to_string(c.line) + ": "),
                      std::string::npos)
                << replayed.err;
            EXPECT_NE(replayed.err.find(c.because), std::string::npos) << replayed.err;
            EXPECT_NE(replayed.err.find("; the replay stopped there"), std::string::npos);
        } else {
            EXPECT_TRUE(replayed.err.empty()) << replayed.err;
        }
        EXPECT_TRUE(fs::is_empty(temp)) << "the temporary replay folder is left behind";
    }
}

// A recording made before the stalled-run mark and the streaming reader.
TEST(ReplayRuns, ARecordingOfTheEarlierReaderStillReplays) {
    ScratchDir dir("replay-earlier");
    const RunResult replayed =
        runner("--replay '" VELKRANE_RECORDER_GOLDEN "/earlier-autopilot.rec' --trace t.csv");
    EXPECT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(replayed.out, readFile(VELKRANE_RECORDER_GOLDEN "/earlier-autopilot.out"));
    const RunResult stalled = runner("--replay '" VELKRANE_RECORDER_GOLDEN "/earlier-stalled.rec'");
    EXPECT_EQ(stalled.status, 65) << stalled.err;
}

// A replay at the recorded pace ended by a signal leaves no temporary folder.
TEST(ReplayRuns, AReplayEndedByASignalLeavesNoTemporaryFolder) {
    ScratchDir dir("replay-signal");
    ASSERT_EQ(runner("--autopilot 1,1 --start 06:00:00 --record r.rec").status, 0);
    fs::create_directories("tmp");
    const std::string command =
        "TMPDIR=tmp SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" VELKRANE_RUN_PATH
        "' --window --replay r.rec >out.txt 2>err.txt & pid=$!; sleep 2; ls tmp >during.txt; "
        "kill -TERM $pid; wait $pid";
    ASSERT_NE(std::system(command.c_str()), -1);
    if (readFile("err.txt").find("cannot open a window") != std::string::npos)
        GTEST_SKIP() << "no window here";
    EXPECT_NE(readFile("during.txt").find("velkrane-replay-"), std::string::npos)
        << "the replay had its folder";
    EXPECT_TRUE(fs::is_empty("tmp")) << "the temporary replay folder is left behind";
}

// --replay-dir never writes over the player's files.
TEST(ReplayRuns, AReplayFolderHoldingGameFilesIsRefused) {
    ScratchDir dir("replay-dir-refused");
    ASSERT_EQ(runner("--autopilot 1,1 --start 06:00:00 --record r.rec").status, 0);
    fs::create_directories("mine");
    writeFile("mine/VLRP.SAV", "the player's saved game");
    const RunResult refused = runner("--replay r.rec --replay-dir mine");
    EXPECT_EQ(refused.status, 64);
    EXPECT_NE(refused.err.find("mine holds saved games or score logs"), std::string::npos)
        << refused.err;
    EXPECT_EQ(readFile("mine/VLRP.SAV"), "the player's saved game");
    // The folder a replay made is its own to use again.
    EXPECT_EQ(runner("--replay r.rec --replay-dir again").status, 0);
    const RunResult again = runner("--replay r.rec --replay-dir again");
    EXPECT_EQ(again.status, 0) << again.err;
}

TEST(ReplayRuns, ReplayOptionsThatCannotGoTogetherAreRefused) {
    ScratchDir dir("replay-options");
    for (const char* args :
         {"--replay a.rec --script s.txt", "--replay a.rec --autopilot 1,1",
          "--replay a.rec --start 06:00:00", "--replay a.rec --record b.rec", "--replay-dir d",
          "--chart-range 1-2", "--chart run.jpg", "--chart x.svg --chart-range 5-2", "--replay"}) {
        const RunResult r = runner(args);
        EXPECT_EQ(r.status, 64) << args;
        EXPECT_FALSE(r.err.empty()) << args;
    }
}

} // namespace
} // namespace vk::test
