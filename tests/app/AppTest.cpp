#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/desktop/App.h"
#include "platform/Platform.h"
#include "settings/DesktopSettings.h"
#include "support/QuitAtTheOffer.h"
#include "support/ScratchDir.h"

// SDL's offscreen video driver leaks a few kilobytes of its graphics
// libraries' strings by itself, from libraries already unloaded at exit, so
// they cannot be suppressed by name; this program holds only window runs.
extern "C" const char* __lsan_default_options() {
    return "detect_leaks=0";
}

namespace fs = std::filesystem;
using vk::SdlPlatform;
using vk::test::ScratchDir;

namespace {

// Plays the shortest run that saves: declines the saved game, takes service 1
// and the allocated locomotive, reads the briefing, and in the cab quits at
// once, saving the position. Runs at real pace on SDL's offscreen driver.
class QuickSave {
public:
    void attach(SdlPlatform& platform, vk::Game& game) {
        platform_ = &platform;
        game_ = &game;
        platform.setPollHook([this]() { return poll(); });
    }

    // The window as it was when first seen open.
    bool sawWindow = false;
    SdlPlatform::WindowPlacement opened;
    SdlPlatform::Rect bandAtOpen{};
    // Resized by the test once open, as a player would drag it.
    int resizeTo[2] = {0, 0};

private:
    double poll() {
        SdlPlatform& p = *platform_;
        const vk::SimState& s = game_->state;
        const double now = p.wallSeconds();
        if (!sawWindow && p.windowId() != 0 && p.lastWindowPlacement(opened)) {
            sawWindow = true;
            bandAtOpen = p.bandRect();
            if (resizeTo[0] > 0) p.setWindowSize(resizeTo[0], resizeTo[1]);
        }
        if (p.waitingKeys() > 0 || now < nextKeyAt_) return nextKeyAt_;
        nextKeyAt_ = now + 0.3;
        if (s.lastWallSecond == 0) {
            if (s.timingPointCount == 0) {
                p.injectKey('N');
                p.injectKey('1');
            } else if (s.locoNumber.empty()) {
                p.injectKey(vk::keys::Enter);
            } else {
                p.injectKey(' ');
            }
        } else if (quitKeys_ < 3) {
            p.injectKey("QYY"[quitKeys_++]); // quit, save, really quit
        }
        return nextKeyAt_;
    }

    SdlPlatform* platform_ = nullptr;
    vk::Game* game_ = nullptr;
    double nextKeyAt_ = 0;
    int quitKeys_ = 0;
};

// An environment variable set to a value of the test's own while alive.
class EnvVar {
public:
    EnvVar(const char* name, const fs::path& value) : name_(name) {
        if (const char* v = std::getenv(name)) saved_ = v, had_ = true;
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvVar() {
        if (had_)
            ::setenv(name_, saved_.c_str(), 1);
        else
            ::unsetenv(name_);
    }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    const char* name_;
    std::string saved_;
    bool had_ = false;
};

} // namespace

TEST(App, DirToANewFolderIsWhereTheSaveLands) {
    ScratchDir scratch("app-dir");
    EnvVar config("XDG_CONFIG_HOME", scratch.path() / "config");
    const fs::path saves = scratch.path() / "new" / "saves";
    ASSERT_FALSE(fs::exists(saves));

    QuickSave player;
    vk::app::AppHooks hooks;
    hooks.beforeStart = [&](SdlPlatform& p, vk::Game& g) { player.attach(p, g); };
    vk::test::quitAtTheOffer(hooks);
    std::ostringstream out, err;
    const int code = vk::app::runApp({"--dir", saves.string()}, out, err, hooks);

    EXPECT_EQ(code, 0) << err.str();
    EXPECT_TRUE(fs::is_regular_file(saves / "VLRP.SAV")) << err.str();
    // Nothing of the game's own lands where it was started.
    EXPECT_FALSE(fs::exists(scratch.path() / "VLRP.SAV"));
}

TEST(App, TheWindowOpensWhereItWasLeftAndIsRememberedAgain) {
    ScratchDir scratch("app-window");
    EnvVar config("XDG_CONFIG_HOME", scratch.path() / "config");
    const fs::path ini = scratch.path() / "config" / "velkrane" / "velkrane.ini";
    vk::settings::DesktopSettings before;
    before.window = {800, 600, true, 40, 30, false};
    fs::create_directories(ini.parent_path());
    // The player's own notes in the file outlive the game's write-back.
    const std::string notes = "# my notes: the window on the left screen\n";
    vk::test::writeFile(ini.string(), notes + vk::settings::formatDesktopSettings(before));

    QuickSave player;
    player.resizeTo[0] = 900;
    player.resizeTo[1] = 700;
    vk::app::AppHooks hooks;
    hooks.beforeStart = [&](SdlPlatform& p, vk::Game& g) { player.attach(p, g); };
    vk::test::quitAtTheOffer(hooks);
    std::ostringstream out, err;
    ASSERT_EQ(vk::app::runApp({}, out, err, hooks), 0) << err.str();
    EXPECT_EQ(err.str(), "");

    ASSERT_TRUE(player.sawWindow);
    EXPECT_EQ(player.opened.width, 800);
    EXPECT_EQ(player.opened.height, 600);
    EXPECT_EQ(player.opened.x, 40);
    EXPECT_EQ(player.opened.y, 30);
    EXPECT_FALSE(player.opened.fullscreen);

    std::string warning;
    vk::settings::DesktopSettings after = vk::settings::readDesktopSettings(ini, warning);
    EXPECT_EQ(warning, "");
    EXPECT_EQ(after.window.width, 900);
    EXPECT_EQ(after.window.height, 700);
    EXPECT_FALSE(after.window.fullscreen);
    EXPECT_EQ(vk::test::readFile(ini.string()).rfind(notes, 0), 0u);
}

TEST(App, ADamagedSettingsFileIsOneWarningAndTheGamePlaysOn) {
    ScratchDir scratch("app-damaged");
    EnvVar config("XDG_CONFIG_HOME", scratch.path() / "config");
    const fs::path ini = scratch.path() / "config" / "velkrane" / "velkrane.ini";
    fs::create_directories(ini.parent_path());
    vk::test::writeFile(ini.string(), "[window]\nwidth = huge\nheight = 600\n\x01\x02garbage\n");

    // Started as the menu entry starts it: the save lands in the data folder.
    EnvVar data("XDG_DATA_HOME", scratch.path() / "data");
    QuickSave player;
    vk::app::AppHooks hooks;
    hooks.beforeStart = [&](SdlPlatform& p, vk::Game& g) { player.attach(p, g); };
    vk::test::quitAtTheOffer(hooks);
    std::ostringstream out, err;
    EXPECT_EQ(vk::app::runApp({"--fullscreen", "--data-dir"}, out, err, hooks), 0);
    EXPECT_TRUE(fs::is_regular_file(scratch.path() / "data" / "velkrane" / "VLRP.SAV"));

    const std::string warning = err.str();
    EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1) << warning;
    EXPECT_EQ(warning.rfind("velkrane: " + ini.string() +
                                ":2: width must be a whole number from 64 to 16384, not "
                                "\"huge\"; line ignored (and 2 more)",
                            0),
              0u)
        << warning;
    EXPECT_TRUE(player.opened.fullscreen);

    // The file stays the player's: the window's size is set in its lines,
    // the line the game cannot read is kept, and --fullscreen was for this
    // run only.
    const std::string text = vk::test::readFile(ini.string());
    EXPECT_EQ(text.rfind("[window]\nwidth = ", 0), 0u) << text;
    EXPECT_NE(text.find("\n\x01\x02garbage\n"), std::string::npos) << text;
    std::string again;
    vk::settings::DesktopSettings now = vk::settings::readDesktopSettings(ini, again);
    EXPECT_NE(again.find(":4: control characters"), std::string::npos) << again;
    EXPECT_FALSE(now.window.fullscreen);
}

TEST(App, AFolderThatCannotBeMadeEndsBeforeTheWindow) {
    ScratchDir scratch("app-badfolder");
    EnvVar config("XDG_CONFIG_HOME", scratch.path() / "config");
    vk::test::writeFile("taken", "a file, not a folder");
    bool started = false;
    vk::app::AppHooks hooks;
    hooks.beforeStart = [&](SdlPlatform&, vk::Game&) { started = true; };
    std::ostringstream out, err;
    EXPECT_EQ(vk::app::runApp({"--dir", "taken/saves"}, out, err, hooks), 73);
    EXPECT_FALSE(started);
    EXPECT_EQ(err.str().rfind("velkrane: cannot use the folder taken/saves: ", 0), 0u) << err.str();
    EXPECT_FALSE(fs::exists(scratch.path() / "config")); // nothing written either
}

// A place remembered from a monitor that has gone, or a size larger than any
// desktop, must not leave the window out of reach.
TEST(App, ARememberedPlaceOffEveryDisplayOpensCentredAndFitting) {
    ScratchDir scratch("app-offscreen");
    EnvVar config("XDG_CONFIG_HOME", scratch.path() / "config");
    const fs::path ini = scratch.path() / "config" / "velkrane" / "velkrane.ini";
    vk::settings::DesktopSettings before;
    before.window = {16000, 12000, true, -30000, 25000, false};
    fs::create_directories(ini.parent_path());
    vk::test::writeFile(ini.string(), vk::settings::formatDesktopSettings(before));

    QuickSave player;
    vk::app::AppHooks hooks;
    hooks.beforeStart = [&](SdlPlatform& p, vk::Game& g) { player.attach(p, g); };
    vk::test::quitAtTheOffer(hooks);
    std::ostringstream out, err;
    ASSERT_EQ(vk::app::runApp({}, out, err, hooks), 0) << err.str();

    ASSERT_TRUE(player.sawWindow);
    EXPECT_LT(player.opened.width, 16000);
    EXPECT_LT(player.opened.height, 12000);
    EXPECT_GE(player.opened.x, 0);
    EXPECT_GE(player.opened.y, 0);
    EXPECT_LT(player.opened.x, 10000);
    EXPECT_LT(player.opened.y, 10000);
}

// --speech: the run's announcements reach the speaking backend. The session's
// speech service is made unreachable, so the fallback speaks, and the
// fallback found on PATH is a stand-in that writes down what it was given.
TEST(App, SpeechSpeaksTheAnnouncementsThroughTheFallback) {
    ScratchDir scratch("app-speech");
    EnvVar config("XDG_CONFIG_HOME", scratch.path() / "config");
    const fs::path bin = scratch.path() / "bin";
    fs::create_directories(bin);
    const fs::path spoken = scratch.path() / "spoken.txt";
    {
        std::ofstream fake(bin / "espeak-ng");
        fake << "#!/bin/sh\ncat >> '" << spoken.string() << "'\n";
    }
    fs::permissions(bin / "espeak-ng", fs::perms::owner_all);
    EnvVar path("PATH", bin.string() + ":" + std::string(std::getenv("PATH")));
    EnvVar address("SPEECHD_ADDRESS", "unix_socket:" + (scratch.path() / "none.sock").string());

    QuickSave player;
    vk::app::AppHooks hooks;
    hooks.beforeStart = [&](SdlPlatform& p, vk::Game& g) { player.attach(p, g); };
    vk::test::quitAtTheOffer(hooks);
    std::ostringstream out, err;
    ASSERT_EQ(vk::app::runApp({"--dir", (scratch.path() / "saves").string(), "--speech"}, out, err,
                              hooks),
              0)
        << err.str();
    std::ifstream in(spoken);
    std::stringstream said;
    said << in.rdbuf();
    EXPECT_NE(said.str().find("Next stop Stevenage"), std::string::npos) << said.str();
    EXPECT_NE(said.str().find("Next signal red"), std::string::npos) << said.str();
    // The quit's questions, read from the message line. (The first ones this
    // player answers before any voice could say them: a newer prompt takes
    // the place of an answered one.)
    EXPECT_NE(said.str().find("Do you really want to quit (Yes/No) ?"), std::string::npos)
        << said.str();
}

// With the band the window opens a whole multiple of 640x528 (the picture
// and the band under it), and the size remembered is that whole window.
TEST(App, WithTheBandTheWindowHoldsPictureAndBandAndIsRememberedWhole) {
    ScratchDir scratch("app-band");
    EnvVar config("XDG_CONFIG_HOME", scratch.path() / "config");
    const fs::path ini = scratch.path() / "config" / "velkrane" / "velkrane.ini";

    QuickSave player;
    vk::app::AppHooks hooks;
    hooks.beforeStart = [&](SdlPlatform& p, vk::Game& g) {
        player.attach(p, g);
        ASSERT_NE(p.band(), nullptr);
        p.band()->show(vk::BandSource::Notice, "band on", 0);
    };
    vk::test::quitAtTheOffer(hooks);
    std::ostringstream out, err;
    ASSERT_EQ(vk::app::runApp({"--band"}, out, err, hooks), 0) << err.str();

    ASSERT_TRUE(player.sawWindow);
    const int k = player.opened.width / 640;
    ASSERT_GE(k, 1);
    EXPECT_EQ(player.opened.width, 640 * k);
    EXPECT_EQ(player.opened.height, 528 * k);
    EXPECT_EQ(player.bandAtOpen.h, 48 * k);
    EXPECT_EQ(player.bandAtOpen.y, 480 * k);
    std::string warning;
    const vk::settings::DesktopSettings after = vk::settings::readDesktopSettings(ini, warning);
    EXPECT_EQ(after.window.width, 640 * k);
    EXPECT_EQ(after.window.height, 528 * k);
}

namespace {

// The progress file of the lessons, in a data folder of the test's own.
std::string lessonsIni(const ScratchDir& scratch) {
    return (scratch.path() / "data" / "velkrane" / "lessons.ini").string();
}

} // namespace

TEST(App, TheLessonsAreListedWithTheProgressKeptInTheDataFolder) {
    ScratchDir scratch("app-lessons");
    EnvVar data("XDG_DATA_HOME", scratch.path() / "data");
    fs::create_directories(scratch.path() / "data" / "velkrane");
    vk::test::writeFile(lessonsIni(scratch),
                        "[lesson.2]\npassed = yes\ntries = 3\nbest = 88\n[lesson.3]\ntries = 1\n");
    std::ostringstream out, err;
    EXPECT_EQ(vk::app::runApp({"--lessons", "--dir", "elsewhere"}, out, err), 0);
    const std::string list = out.str();
    EXPECT_NE(list.find("  1  The controls and the first start     new                0 tries\n"),
              std::string::npos)
        << list;
    EXPECT_NE(list.find("  2  Keeping to the speed limits          passed, best 88    3 tries\n"),
              std::string::npos)
        << list;
    EXPECT_NE(list.find("  3  Braking for a stop                   not yet            1 try\n"),
              std::string::npos)
        << list;
    EXPECT_NE(list.find("1 of 9 passed."), std::string::npos) << list;
    EXPECT_EQ(err.str(), "");

    // A damaged file: a message, and the list as if new.
    vk::test::writeFile(lessonsIni(scratch), "[lesson.2]\ntries = lots\n");
    std::ostringstream out2, err2;
    EXPECT_EQ(vk::app::runApp({"--lessons"}, out2, err2), 0);
    EXPECT_NE(err2.str().find("lessons.ini:2: tries must be 0 to 1000000; the lessons' progress "
                              "starts again"),
              std::string::npos)
        << err2.str();
    EXPECT_NE(out2.str().find("0 of 9 passed."), std::string::npos) << out2.str();
}

TEST(App, ALessonPlaysInTheWindowTriedAgainThenLeft) {
    ScratchDir scratch("app-lesson");
    EnvVar config("XDG_CONFIG_HOME", scratch.path() / "config");
    EnvVar data("XDG_DATA_HOME", scratch.path() / "data");
    vk::test::writeFile("VLRP.SAV", "the player's own game\n");
    // Two tries, each quitting at once without saving, then leave: a key
    // at a time, each once the one before has been read.
    int tries = 0;
    std::vector<std::string> bandAtStart;
    const int keys[] = {' ', 'Q', 'N', 'Y', 'R', ' ', 'Q', 'N', 'Y', 27};
    std::size_t next = 0;
    double nextAt = 1;
    vk::app::AppHooks hooks;
    hooks.beforeStart = [&](SdlPlatform& p, vk::Game&) {
        if (p.band() != nullptr) bandAtStart.emplace_back(p.bandLines().text(1));
        ++tries;
        // Each try starts on a surface as new, whatever the try before drew.
        const auto fresh = std::make_unique<vk::Surface>();
        for (int c = 0; c < 16; ++c)
            EXPECT_EQ(p.surface().rgbOf(c), fresh->rgbOf(c)) << "try " << tries << " colour " << c;
        p.setPollHook([&p, &keys, &next, &nextAt]() {
            const double now = p.wallSeconds();
            if (p.waitingKeys() > 0 || now < nextAt || next >= std::size(keys)) return nextAt;
            p.injectKey(keys[next++]);
            nextAt = now + 0.5;
            return nextAt;
        });
    };
    std::ostringstream out, err;
    EXPECT_EQ(vk::app::runApp({"--lesson", "1", "--dir", "."}, out, err, hooks), 0) << err.str();
    EXPECT_EQ(tries, 2);
    ASSERT_EQ(bandAtStart.size(), 2u);
    EXPECT_EQ(bandAtStart[0],
              "Lesson 1: The controls and the first start. Read the briefing, then a key.");
    const std::string progress = vk::test::readFile(lessonsIni(scratch));
    EXPECT_NE(progress.find("[lesson.1]\npassed = no\ntries = 2\n"), std::string::npos) << progress;
    // The coach, hidden by the lesson, stays on for the player's own runs.
    std::string warning;
    const vk::settings::DesktopSettings after = vk::settings::readDesktopSettings(
        scratch.path() / "config" / "velkrane" / "velkrane.ini", warning);
    EXPECT_TRUE(after.coach.show) << warning;
    // The player's saved game untouched; the try recorded beside it.
    EXPECT_EQ(vk::test::readFile("VLRP.SAV"), "the player's own game\n");
    EXPECT_TRUE(fs::is_regular_file("VLRP.REC"));
    EXPECT_NE(vk::test::readFile("VLRP.REC").find("\nF VLRP.SAV "), std::string::npos);

    // The last try replays from the start state its recording kept, to the
    // same end, and counts as no try.
    fs::remove("VLRP.SAV");
    std::ostringstream out2, err2;
    EXPECT_EQ(vk::app::runApp({"--lesson", "1", "--replay", "VLRP.REC", "--dir", "."}, out2, err2),
              0)
        << err2.str();
    EXPECT_EQ(err2.str(), "");
    EXPECT_EQ(vk::test::readFile(lessonsIni(scratch)), progress);
    EXPECT_FALSE(fs::exists("VLRP.SAV"));
}
