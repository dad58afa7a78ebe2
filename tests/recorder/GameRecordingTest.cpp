// The desktop program records every run it plays, beside the saved games, and
// replays a recording in its window; what it records replays headless too.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "app/desktop/App.h"
#include "recorder/Journal.h"
#include "support/QuitAtTheOffer.h"
#include "support/ScratchDir.h"

// As in the desktop program's own window tests: SDL's offscreen driver leaks
// a little of its libraries' memory by itself.
extern "C" const char* __lsan_default_options() {
    return "detect_leaks=0";
}

namespace fs = std::filesystem;

namespace vk::test {
namespace {

// The shortest run: no saved game, service 1, the allocated locomotive, the
// briefing, then in the cab a quit without saving. Real pace, offscreen.
class QuickQuit {
public:
    void attach(SdlPlatform& platform, Game& game) {
        platform_ = &platform;
        game_ = &game;
        platform.setPollHook([this]() { return poll(); });
    }

private:
    double poll() {
        SdlPlatform& p = *platform_;
        const SimState& s = game_->state;
        const double now = p.wallSeconds();
        if (p.waitingKeys() > 0 || now < nextKeyAt_) return nextKeyAt_;
        nextKeyAt_ = now + 0.3;
        if (s.lastWallSecond == 0) {
            if (s.timingPointCount == 0) {
                p.injectKey('N');
                p.injectKey('1');
            } else if (s.locoNumber.empty()) {
                p.injectKey(keys::Enter);
            } else {
                p.injectKey(' ');
            }
        } else if (quitKeys_ < 3) {
            p.injectKey("QNY"[quitKeys_++]); // quit, no save, really quit
        } else {
            p.injectKey('C'); // through the inspector's report
        }
        return nextKeyAt_;
    }

    SdlPlatform* platform_ = nullptr;
    Game* game_ = nullptr;
    double nextKeyAt_ = 0;
    int quitKeys_ = 0;
};

int playGame(const std::vector<std::string>& args, std::string& errors, bool withPlayer = true) {
    QuickQuit player;
    app::AppHooks hooks;
    if (withPlayer) hooks.beforeStart = [&](SdlPlatform& p, Game& g) { player.attach(p, g); };
    quitAtTheOffer(hooks);
    std::ostringstream out, err;
    // The program moves into its game folder; the test stays where it was.
    const fs::path here = fs::current_path();
    const int code = app::runApp(args, out, err, hooks);
    fs::current_path(here);
    errors = err.str();
    return code;
}

int runner(const std::string& args) {
    const std::string command = "'" VELKRANE_RUN_PATH "' " + args + " >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(GameRecording, EveryRunIsRecordedBesideTheSavedGamesAndReplays) {
    ScratchDir scratch("game-recording");
    ::setenv("XDG_CONFIG_HOME", (scratch.path() / "config").c_str(), 1);
    std::string errors;
    ASSERT_EQ(playGame({"--dir", "games"}, errors), 0) << errors;
    const fs::path recording = scratch.path() / "games" / "VLRP.REC";
    ASSERT_TRUE(fs::is_regular_file(recording)) << errors;
    const std::string text = readFile(recording.string());
    EXPECT_EQ(text.rfind("VLRP-REC 1\nA velkrane%20--dir%20games ", 0), 0u) << text.substr(0, 80);
    EXPECT_NE(text.find("\nE 1 "), std::string::npos) << "the program's end is recorded";

    // Headless, the game's recording ends as the game did, and the same
    // again; in the window too.
    ASSERT_EQ(runner("--replay games/VLRP.REC --trace a.csv"), 0) << readFile("err.txt");
    const std::string result = readFile("out.txt");
    EXPECT_EQ(result.rfind("result: quit score=100 position=0.00", 0), 0u) << result;
    ASSERT_EQ(runner("--replay games/VLRP.REC --trace b.csv"), 0);
    EXPECT_EQ(readFile("out.txt"), result);
    EXPECT_TRUE(readFile("a.csv") == readFile("b.csv"));
    EXPECT_EQ(playGame({"--no-record", "--replay", "games/VLRP.REC"}, errors, false), 0) << errors;
    EXPECT_TRUE(errors.empty()) << errors;
}

TEST(GameRecording, RecordNamesAnotherFileAndNoRecordNone) {
    ScratchDir scratch("game-record-options");
    ::setenv("XDG_CONFIG_HOME", (scratch.path() / "config").c_str(), 1);
    std::string errors;
    // A file named on the command line is where the player started the game.
    ASSERT_EQ(playGame({"--dir", "games", "--record", "mine.rec"}, errors), 0) << errors;
    EXPECT_TRUE(fs::is_regular_file("mine.rec"));
    EXPECT_FALSE(fs::exists("games/VLRP.REC"));
    ASSERT_EQ(playGame({"--dir", "other", "--no-record"}, errors), 0) << errors;
    EXPECT_FALSE(fs::exists("other/VLRP.REC"));

    // A damaged recording stops with the line and status 66.
    std::string cut = readFile("mine.rec");
    writeFile("cut.rec", cut.substr(0, cut.size() / 2));
    EXPECT_EQ(playGame({"--replay", "cut.rec"}, errors, false), 66);
    EXPECT_NE(errors.find("cut.rec line "), std::string::npos) << errors;
    EXPECT_NE(errors.find("the replay stopped there"), std::string::npos) << errors;
}

// A named pipe where the recording goes never holds the window: the run is
// played unrecorded, and the program says why.
TEST(GameRecording, ANamedPipeInTheRecordingsPlaceIsLeftAlone) {
    ScratchDir scratch("game-record-fifo");
    ::setenv("XDG_CONFIG_HOME", (scratch.path() / "config").c_str(), 1);
    fs::create_directories("games");
    ASSERT_EQ(::mkfifo("games/VLRP.REC", 0600), 0);
    std::string errors;
    EXPECT_EQ(playGame({"--dir", "games"}, errors), 0) << errors;
    EXPECT_NE(errors.find("is not a regular file"), std::string::npos) << errors;
    EXPECT_NE(errors.find("this run is not recorded"), std::string::npos) << errors;
    EXPECT_EQ(fs::status("games/VLRP.REC").type(), fs::file_type::fifo);
}

// A replay that parts from its recording at the very end (the program ends
// with another code, or the recording goes on) is no success: the game and
// the runner give the same status and the same words.
TEST(GameRecording, AReplayThatPartsAtTheEndFailsAlikeInBothPrograms) {
    ScratchDir scratch("game-record-end");
    ::setenv("XDG_CONFIG_HOME", (scratch.path() / "config").c_str(), 1);
    std::string errors;
    ASSERT_EQ(playGame({"--record", "mine.rec"}, errors), 0) << errors;
    const std::string good = readFile("mine.rec");
    ASSERT_GT(good.size(), 10u);
    const std::size_t last = good.rfind('\n', good.size() - 2) + 1;
    ASSERT_EQ(good.compare(last, 2, "E "), 0) << good.substr(last);
    // The same end with another code, its check made good.
    std::string body = good.substr(last, good.size() - last - 4);
    body.back() = '5';
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"another code at the end", good.substr(0, last) + rec::withLineCheck(body)},
        {"more after the end", good + "R 1 0 65 00\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("end.rec", c.text);
        EXPECT_EQ(playGame({"--replay", "end.rec"}, errors, false), 66);
        const std::size_t at = errors.find("end.rec line ");
        ASSERT_NE(at, std::string::npos) << errors;
        EXPECT_NE(errors.find("; the replay stopped there"), std::string::npos) << errors;
        EXPECT_EQ(runner("--replay end.rec"), 66);
        const std::string runnerErrors = readFile("err.txt");
        EXPECT_NE(runnerErrors.find(errors.substr(at)), std::string::npos)
            << "velkrane: " << errors << "velkrane-run: " << runnerErrors;
    }
}

} // namespace
} // namespace vk::test
