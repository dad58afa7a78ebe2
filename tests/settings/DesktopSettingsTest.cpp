#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "settings/DesktopSettings.h"
#include "settings/IniFile.h"
#include "support/ScratchDir.h"

using namespace vk::settings;
namespace fs = std::filesystem;
using vk::test::readFile;
using vk::test::writeFile;

TEST(DesktopSettings, WhatIsWrittenIsReadBack) {
    const WindowSettings windows[] = {
        {1280, 960, true, -200, 15, false},
        {640, 480, false, 0, 0, true},
        {0, 0, false, 0, 0, false}, // nothing known yet
    };
    for (const WindowSettings& w : windows) {
        for (bool showSounds : {false, true}) {
            DesktopSettings settings;
            settings.window = w;
            settings.accessibility.showSounds = showSounds;
            settings.accessibility.speech = !showSounds;
            std::string problems;
            EXPECT_EQ(parseDesktopSettings(formatDesktopSettings(settings), problems), settings);
            EXPECT_EQ(problems, "");
        }
    }
    std::string problems;
    EXPECT_TRUE(parseDesktopSettings("[Accessibility]\nShow_Sounds = yes\n", problems)
                    .accessibility.showSounds);
}

// The damaged files: each unusable line keeps its default and the warning is
// one line naming the file and the first line at fault.
TEST(DesktopSettings, DamageIsDroppedValueByValue) {
    struct Case {
        const char* text;
        WindowSettings expected;
        const char* problem; // the whole summary; "" when none
    };
    const Case cases[] = {
        {"[window]\nwidth=800\nheight=600\nx=1\ny=2\nfullscreen=on\n",
         {800, 600, true, 1, 2, true},
         ""},
        {"[Window]\nWIDTH = 800\nHeight = 600\n", {800, 600, false, 0, 0, false}, ""},
        {"\xEF\xBB\xBF[window]\r\nwidth = 800\r\nheight = 600\r\n",
         {800, 600, false, 0, 0, false},
         ""}, // a byte-order mark and CR LF, as some editors save
        {"[window]\nwidth = 800px\nheight = 600\nfullscreen = yes\n",
         {0, 0, false, 0, 0, true},
         "velkrane.ini:2: width must be a whole number from 64 to 16384, not \"800px\"; line "
         "ignored (and 1 more)"},
        {"[window]\nwidth = 99999\nheight = 600\n",
         {},
         "velkrane.ini:2: width must be a whole number from 64 to 16384, not \"99999\"; line "
         "ignored (and 1 more)"},
        {"[window]\nwidth = 800\n",
         {},
         "velkrane.ini:2: the window needs both width and height; line ignored"},
        {"[window]\nx = 5\nwidth = 800\nheight = 600\n",
         {800, 600, false, 0, 0, false},
         "velkrane.ini:2: the window needs both x and y; line ignored"},
        {"[window]\nfullscreen = maybe\n",
         {},
         "velkrane.ini:2: fullscreen must be yes or no, not \"maybe\"; line ignored"},
        {"width = 800\nheight = 600\n",
         {},
         "velkrane.ini:1: a line before the first [section]; line ignored (and 1 more)"},
        {"[window]\ngarbage\nwidth = 1\nwidth = 700\nheight = 500\n",
         {700, 500, false, 0, 0, false},
         "velkrane.ini:2: expected \"key = value\"; line ignored (and 1 more)"},
        {"[window\nsound = on\n",
         {},
         "velkrane.ini:1: a section header is \"[name]\"; line ignored (and 1 more)"},
        {"[window]\na\nb\nc\n",
         {},
         "velkrane.ini:2: expected \"key = value\"; line ignored (and 2 more)"},
        {"[accessibility]\nshow_sounds = loud\n",
         {},
         "velkrane.ini:2: show_sounds must be yes or no, not \"loud\"; line ignored"},
        // Unknown keys and sections, a key given twice.
        {"[window]\nwidth = 800\nheight = 600\nwidht = 900\n",
         {800, 600, false, 0, 0, false},
         "velkrane.ini:4: unknown key \"widht\" in [window]; line ignored"},
        {"[speech]\nshow = yes\nmore = no\n[window]\nfullscreen = yes\n",
         {0, 0, false, 0, 0, true},
         "velkrane.ini:1: unknown section [speech]; its lines are ignored"},
        {"[coach]\nshow = yes\nmore = no\n[window]\nfullscreen = yes\n",
         {0, 0, false, 0, 0, true},
         "velkrane.ini:3: unknown key \"more\" in [coach]; line ignored"},
        {"[window]\nfullscreen = yes\nfullscreen = no\n",
         {},
         "velkrane.ini:2: fullscreen is given again on line 3; line ignored"},
        // A long value is cut in the message, not echoed whole.
        {"[window]\nfullscreen = "
         "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy\n",
         {},
         "velkrane.ini:2: fullscreen must be yes or no, not "
         "\"yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy...\"; line ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string problems;
        DesktopSettings s = parseDesktopSettings(c.text, problems);
        EXPECT_EQ(s.window, c.expected);
        EXPECT_EQ(problems, c.problem);
    }
}

// The coach's advice is on for a player who has not chosen, read from
// [coach] show, and a choice made in the game is written back in its line.
TEST(DesktopSettings, TheCoachIsShownUnlessThePlayerSaidNo) {
    struct Case {
        const char* text;
        bool show;
        const char* problem;
    };
    const Case cases[] = {
        {"", true, ""},
        {"[window]\nfullscreen = no\n", true, ""},
        {"[coach]\nshow = no\n", false, ""},
        {"[Coach]\nSHOW = off\n", false, ""},
        {"[coach]\nshow = yes\n", true, ""},
        {"[coach]\nshow = sometimes\n", true,
         "velkrane.ini:2: show must be yes or no, not \"sometimes\"; line ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string problems;
        EXPECT_EQ(parseDesktopSettings(c.text, problems).coach.show, c.show);
        EXPECT_EQ(problems, c.problem);
    }
    DesktopSettings before;
    DesktopSettings off = before;
    off.coach.show = false;
    EXPECT_EQ(updateSettingsText("[coach]\n# mine\nshow = yes\n", before, off),
              "[coach]\n# mine\nshow = no\n");
    EXPECT_EQ(updateSettingsText("[window]\nwidth = 800\n", before, off),
              "[window]\nwidth = 800\n\n[coach]\nshow = no\n");
    // A new file says it, and reads back as it was written.
    std::string problems;
    EXPECT_EQ(parseDesktopSettings(formatDesktopSettings(off), problems), off);
    EXPECT_EQ(problems, "");
    EXPECT_NE(formatDesktopSettings(before).find("[coach]\n"), std::string::npos);
}

// The player's file survives the game's write-back: only what changed is set,
// in its own line, and every other line stays where it was.
TEST(DesktopSettings, WriteBackSetsWhatChangedAndKeepsTheRest) {
    DesktopSettings before;
    before.window = {800, 600, true, 10, 20, false};
    DesktopSettings moved = before;
    moved.window.x = 300;
    moved.window.y = 40;
    DesktopSettings resized = before;
    resized.window.width = 1024;
    resized.window.height = 768;
    DesktopSettings sounds = before;
    sounds.accessibility.showSounds = true;

    struct Case {
        const char* text;
        const DesktopSettings* after;
        const char* expected;
    };
    const Case cases[] = {
        // Comments, unknown keys, a bad line and other sections stay in place.
        {"# mine\n[window]\nwidth = 800\n; note\nheight = 600\nx = 10\ny = 20\ncolour = red\n"
         "[coach]\nshow = yes\n",
         &moved,
         "# mine\n[window]\nwidth = 800\n; note\nheight = 600\nx = 300\ny = 40\ncolour = red\n"
         "[coach]\nshow = yes\n"},
        // Nothing changed: not one byte.
        {"[window]\n  WIDTH=800 \nheight = 600\n", &before,
         "[window]\n  WIDTH=800 \nheight = 600\n"},
        // The key's spelling and spacing are the player's; CR LF stays CR LF.
        {"\xEF\xBB\xBF[Window]\r\n  WIDTH=800 \r\nheight = 600\r\n", &resized,
         "\xEF\xBB\xBF[Window]\r\n  WIDTH=1024 \r\nheight = 768\r\n"},
        // The line that counts (the last) is the one set.
        {"[window]\nwidth = 1\nwidth = 800\nheight = 600\n", &resized,
         "[window]\nwidth = 1\nwidth = 1024\nheight = 768\n"},
        // A key not there yet goes after its section's last line.
        {"[window]\nwidth = 800\nheight = 600\n\n# later\n[other]\na = b\n", &moved,
         "[window]\nwidth = 800\nheight = 600\nx = 300\ny = 40\n\n# later\n[other]\na = b\n"},
        // A section not there yet goes at the end; a last line without its end gets one.
        {"[window]\nwidth = 800\nheight = 600\nx = 10\ny = 20", &sounds,
         "[window]\nwidth = 800\nheight = 600\nx = 10\ny = 20\n\n[accessibility]\nshow_sounds = "
         "yes\n"},
        // An empty value, and a value that could not be used, are set.
        {"[window]\nwidth =\nheight = big\nx = 10\ny = 20\n", &resized,
         "[window]\nwidth = 1024\nheight = 768\nx = 10\ny = 20\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(updateSettingsText(c.text, before, *c.after), c.expected);
    }

    // What the game does not know at the end (no position) leaves the line alone.
    DesktopSettings unplaced = before;
    unplaced.window.hasPosition = false;
    EXPECT_EQ(updateSettingsText("[window]\nx = 10\ny = 20\n", before, unplaced),
              "[window]\nx = 10\ny = 20\n");
}

TEST(DesktopSettings, FilesMissingDamagedLinkedOrUnwritable) {
    vk::test::ScratchDir dir("desktop-settings");
    std::string warning = "stale";
    DesktopSettings before;
    DesktopSettings after;
    after.window = {1024, 768, true, 10, 10, false};

    // First start: no file, no warning; the end makes one.
    const fs::path file = dir.path() / "config" / "velkrane" / "velkrane.ini";
    EXPECT_EQ(readDesktopSettings(file, warning), DesktopSettings{});
    EXPECT_EQ(warning, "");
    ASSERT_TRUE(writeChangedSettings(file, before, after));
    EXPECT_EQ(readDesktopSettings(file, warning), after);
    EXPECT_EQ(warning, "");
    EXPECT_EQ(readFile(file.string()), formatDesktopSettings(after));

    // Files that could not be read are never written over.
    fs::create_directory(dir.path() / "folder.ini");
    EXPECT_EQ(readDesktopSettings(dir.path() / "folder.ini", warning), DesktopSettings{});
    EXPECT_EQ(warning, (dir.path() / "folder.ini").string() +
                           ": not a regular file; using the default settings, and the file is "
                           "left as it is");
    std::string error;
    EXPECT_FALSE(writeChangedSettings(dir.path() / "folder.ini", before, after, &error));
    EXPECT_TRUE(fs::is_directory(dir.path() / "folder.ini"));
    EXPECT_NE(error.find("left as it is"), std::string::npos) << error;
    const std::string big(maxIniFileBytes + 1, '#');
    writeFile("big.ini", big);
    EXPECT_FALSE(writeChangedSettings("big.ini", before, after, &error));
    EXPECT_EQ(readFile("big.ini"), big);
    ASSERT_EQ(::mkfifo("pipe.ini", 0600), 0);
    EXPECT_FALSE(writeChangedSettings("pipe.ini", before, after, &error));
    EXPECT_TRUE(fs::is_fifo("pipe.ini"));

    // A link (relative, from the link's folder) is followed: the link stays,
    // the file it names is updated and keeps its permissions.
    fs::create_directories("dotfiles");
    writeFile("dotfiles/velkrane.ini", "# kept in git\n[window]\nfullscreen = no\n");
    ASSERT_EQ(::chmod("dotfiles/velkrane.ini", 0600), 0);
    fs::create_directories("conf");
    fs::create_symlink("../dotfiles/velkrane.ini", "conf/velkrane.ini");
    ASSERT_TRUE(writeChangedSettings("conf/velkrane.ini", before, after, &error)) << error;
    EXPECT_TRUE(fs::is_symlink("conf/velkrane.ini"));
    EXPECT_EQ(readFile("dotfiles/velkrane.ini"),
              "# kept in git\n[window]\nfullscreen = no\nwidth = 1024\nheight = 768\nx = 10\ny = "
              "10\n");
    struct stat st {};
    ASSERT_EQ(::stat("dotfiles/velkrane.ini", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(fs::exists("dotfiles/velkrane.ini.new"));
    EXPECT_FALSE(fs::exists("conf/velkrane.ini.new"));

    // A write that cannot finish (a full disk) reports it and keeps the old file.
    const std::string old = readFile(file.string());
    DesktopSettings later = after;
    later.accessibility.showSounds = true;
    {
        vk::test::FileSizeLimit full(16);
        EXPECT_FALSE(writeChangedSettings(file, after, later, &error));
    }
    EXPECT_NE(error, "");
    EXPECT_EQ(readFile(file.string()), old);
    EXPECT_FALSE(fs::exists(file.string() + ".new"));
}
