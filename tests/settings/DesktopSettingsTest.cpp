#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "settings/DesktopSettings.h"
#include "support/ScratchDir.h"

using namespace vk::settings;
namespace fs = std::filesystem;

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

TEST(DesktopSettings, DamageIsDroppedValueByValue) {
    struct Case {
        const char* text;
        WindowSettings expected;
        const char* problem; // part of the summary; "" when none
    };
    const Case cases[] = {
        {"[window]\nwidth=800\nheight=600\nx=1\ny=2\nfullscreen=on\n",
         {800, 600, true, 1, 2, true},
         ""},
        {"[Window]\nWIDTH = 800\nHeight = 600\n", {800, 600, false, 0, 0, false}, ""},
        {"[window]\nwidth = 800px\nheight = 600\nfullscreen = yes\n",
         {0, 0, false, 0, 0, true},
         "line 2: width must be a whole number from 64 to 16384"},
        {"[window]\nwidth = 99999\nheight = 600\n", {}, "width must be a whole number"},
        {"[window]\nwidth = 800\n", {}, "needs both width and height"},
        {"[window]\nx = 5\nwidth = 800\nheight = 600\n",
         {800, 600, false, 0, 0, false},
         "needs both x and y"},
        {"[window]\nfullscreen = maybe\n", {}, "line 2: fullscreen must be yes or no"},
        {"width = 800\nheight = 600\n", {}, ""}, // outside [window]: not ours
        {"[window]\ngarbage\nwidth = 1\nwidth = 700\nheight = 500\n",
         {700, 500, false, 0, 0, false},
         "line 2: expected \"key = value\""},
        {"[window\nsound = on\n", {}, "line 1: a section header"},
        {"[window]\na\nb\nc\n", {}, "(and 2 more)"},
        {"[accessibility]\nshow_sounds = loud\n", {}, "line 2: show_sounds must be yes or no"},
        {"[accessibility]\nspeech = quietly\n", {}, "line 2: speech must be yes or no"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string problems;
        DesktopSettings s = parseDesktopSettings(c.text, problems);
        EXPECT_EQ(s.window, c.expected);
        if (c.problem[0] == '\0')
            EXPECT_EQ(problems, "");
        else
            EXPECT_NE(problems.find(c.problem), std::string::npos) << problems;
        EXPECT_EQ(problems.find('\n'), std::string::npos);
    }
}

TEST(DesktopSettings, FilesMissingDamagedOrUnwritable) {
    vk::test::ScratchDir dir("desktop-settings");
    std::string warning = "stale";

    // First start: no file, no warning.
    EXPECT_EQ(readDesktopSettings(dir.path() / "none.ini", warning), DesktopSettings{});
    EXPECT_EQ(warning, "");

    // Not a file at all: one line naming it.
    fs::create_directory(dir.path() / "folder.ini");
    EXPECT_EQ(readDesktopSettings(dir.path() / "folder.ini", warning), DesktopSettings{});
    EXPECT_NE(warning.find((dir.path() / "folder.ini").string()), std::string::npos) << warning;
    EXPECT_NE(warning.find("not a regular file"), std::string::npos) << warning;

    // Written into a config folder that does not exist yet.
    DesktopSettings settings;
    settings.window = {1024, 768, true, 10, 10, true};
    const fs::path file = dir.path() / "config" / "velkrane" / "velkrane.ini";
    ASSERT_TRUE(writeDesktopSettings(file, settings));
    EXPECT_EQ(readDesktopSettings(file, warning), settings);
    EXPECT_EQ(warning, "");

    // A write that cannot finish (a full disk) reports it and keeps the old file.
    std::string error;
    {
        vk::test::FileSizeLimit full(16);
        EXPECT_FALSE(writeDesktopSettings(file, DesktopSettings{}, &error));
    }
    EXPECT_NE(error, "");
    EXPECT_EQ(readDesktopSettings(file, warning), settings);
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
}
