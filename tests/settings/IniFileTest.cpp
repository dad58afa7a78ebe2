#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "settings/IniFile.h"
#include "settings/Paths.h"
#include "support/ScratchDir.h"

using namespace vk::settings;

namespace {

struct LineCase {
    const char* text;
    bool isEntry;   // becomes an entry
    bool isProblem; // is reported
    const char* section;
    const char* key;
    const char* value;
};

} // namespace

TEST(IniFile, EachKindOfLine) {
    const LineCase cases[] = {
        {"key = value", true, false, "", "key", "value"},
        {"  spaced   =   out  ", true, false, "", "spaced", "out"},
        {"empty =", true, false, "", "empty", ""},
        {"a = b = c", true, false, "", "a", "b = c"},
        {"# comment", false, false, "", "", ""},
        {"; comment", false, false, "", "", ""},
        {"   ", false, false, "", "", ""},
        {"no equals sign", false, true, "", "", ""},
        {"= value", false, true, "", "", ""},
        {"[unclosed", false, true, "", "", ""},
        {"[  ]", false, true, "", "", ""},
        {"bad\x01key = 1", false, true, "", "", ""},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.text);
        IniDocument doc = parseIni(c.text);
        ASSERT_EQ(doc.entries.size(), c.isEntry ? 1u : 0u);
        ASSERT_EQ(doc.problems.size(), c.isProblem ? 1u : 0u);
        if (c.isEntry) {
            EXPECT_EQ(doc.entries[0].section, c.section);
            EXPECT_EQ(doc.entries[0].key, c.key);
            EXPECT_EQ(doc.entries[0].value, c.value);
            EXPECT_EQ(doc.entries[0].lineNumber, 1);
        }
        if (c.isProblem) {
            EXPECT_EQ(doc.problems[0].lineNumber, 1);
        }
    }
}

TEST(IniFile, SectionsLineNumbersAndLastValueWins) {
    IniDocument doc = parseIni("top = 1\r\n[Window]\nwidth = 640\nbroken\n[window]\nWIDTH = 800\n");
    ASSERT_EQ(doc.problems.size(), 1u);
    EXPECT_EQ(doc.problems[0].lineNumber, 4);
    ASSERT_NE(doc.find("", "top"), nullptr);
    const IniEntry* width = doc.find("window", "width");
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(width->value, "800");
    EXPECT_EQ(width->lineNumber, 6);
    EXPECT_EQ(doc.find("window", "top"), nullptr);
}

TEST(IniFile, ValuesParse) {
    EXPECT_EQ(parseInteger("640", 0, 10000), 640);
    EXPECT_EQ(parseInteger("-5", -10, 10), -5);
    EXPECT_FALSE(parseInteger("10001", 0, 10000));
    EXPECT_FALSE(parseInteger("12px", 0, 100));
    EXPECT_FALSE(parseInteger("", 0, 100));
    EXPECT_EQ(parseBoolean("On"), true);
    EXPECT_EQ(parseBoolean("no"), false);
    EXPECT_FALSE(parseBoolean("maybe"));
}

TEST(IniFile, FilesThatCannotBeReadAreEmptyDocuments) {
    vk::test::ScratchDir dir("settings_files");
    bool existed = true;
    IniDocument missing = readIniFile(dir.path() / "absent.ini", &existed);
    EXPECT_FALSE(existed);
    EXPECT_TRUE(missing.entries.empty());
    EXPECT_TRUE(missing.problems.empty());

    std::filesystem::create_directory(dir.path() / "folder.ini");
    IniDocument folder = readIniFile(dir.path() / "folder.ini");
    ASSERT_EQ(folder.problems.size(), 1u);
    EXPECT_EQ(folder.problems[0].lineNumber, 0);

    // A named pipe must not block the start.
    std::filesystem::path fifo = dir.path() / "pipe.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    IniDocument pipe = readIniFile(fifo);
    EXPECT_EQ(pipe.problems.size(), 1u);

    std::filesystem::path big = dir.path() / "big.ini";
    std::ofstream(big) << std::string(maxIniFileBytes + 1, '#');
    EXPECT_EQ(readIniFile(big).problems.size(), 1u);
}

TEST(IniFile, AtomicWriteCreatesTheFolderAndReplacesWhole) {
    vk::test::ScratchDir dir("settings_write");
    std::filesystem::path path = dir.path() / "new" / "folder" / "velkrane.ini";
    std::string error;
    ASSERT_TRUE(writeTextFileAtomically(path, "a = 1\n", &error)) << error;
    ASSERT_TRUE(writeTextFileAtomically(path, "b = 2\n", &error)) << error;
    IniDocument doc = readIniFile(path);
    EXPECT_EQ(doc.find("", "a"), nullptr);
    ASSERT_NE(doc.find("", "b"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".new"));

    // A folder in the file's place: the write fails and says so.
    std::filesystem::path blocked = dir.path() / "blocked";
    std::filesystem::create_directories(blocked / "inside");
    EXPECT_FALSE(writeTextFileAtomically(blocked, "x = 1\n", &error));
    EXPECT_FALSE(error.empty());
}

TEST(SettingsPaths, FollowTheXdgVariables) {
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    const char* savedData = std::getenv("XDG_DATA_HOME");
    const char* savedHome = std::getenv("HOME");
    std::string keepConfig = savedConfig ? savedConfig : "";
    std::string keepData = savedData ? savedData : "";
    std::string keepHome = savedHome ? savedHome : "";

    ::setenv("HOME", "/home/driver", 1);
    ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(configDir(), "/cfg/velkrane");
    EXPECT_EQ(dataDir(), "/home/driver/.local/share/velkrane");
    ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    EXPECT_EQ(configDir(), "/home/driver/.config/velkrane");
    ::unsetenv("HOME");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_TRUE(configDir().empty());

    auto restore = [](const char* name, const char* saved, const std::string& value) {
        if (saved)
            ::setenv(name, value.c_str(), 1);
        else
            ::unsetenv(name);
    };
    restore("XDG_CONFIG_HOME", savedConfig, keepConfig);
    restore("XDG_DATA_HOME", savedData, keepData);
    restore("HOME", savedHome, keepHome);
}
