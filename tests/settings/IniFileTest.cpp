/*
 * Exercises the ini parser, the value parsers, file reading and writing, the per-user folders and
 * the in-place edit of one value, mostly by comparing results with fixed expectations. Text goes
 * through parseIni into a document of entries and problems, and find then looks up an entry by
 * section and key. The file tests work in a ScratchDir and report failure through problems or an
 * error string. The folder test changes the process environment and must put it back before it
 * ends. The last test edits made-up files and parses both old and new text to compare them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "settings/IniFile.h"
#include "settings/Paths.h"
#include "support/ScratchDir.h"

using namespace vk::settings;

namespace {

// One line of text and what it must turn into. Both flags false means the line is skipped
// silently, as comments and blank lines are; section, key and value are compared only when isEntry
// is true.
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
        // Fatal on purpose: entries[0] and problems[0] are read below, which would be out of
        // bounds on an empty list. A failure here ends the whole test, so the later cases do not
        // run.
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
    // One above the limit is refused, not clamped to 10000, and "12px" below is refused whole, not
    // cut to 12.
    EXPECT_FALSE(parseInteger("10001", 0, 10000));
    EXPECT_FALSE(parseInteger("12px", 0, 100));
    EXPECT_FALSE(parseInteger("", 0, 100));
    EXPECT_EQ(parseBoolean("On"), true);
    EXPECT_EQ(parseBoolean("no"), false);
    EXPECT_FALSE(parseBoolean("maybe"));
}

TEST(IniFile, FilesThatCannotBeReadAreEmptyDocuments) {
    vk::test::ScratchDir dir("settings_files");
    // Starts as true so that the check for false proves the call has set it.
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
    // Nothing opens the writing end, so an ordinary blocking open for reading would wait here
    // forever.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    IniDocument pipe = readIniFile(fifo);
    EXPECT_EQ(pipe.problems.size(), 1u);

    std::filesystem::path big = dir.path() / "big.ini";
    // One byte over the limit. The text is a single comment line, which parses without a problem,
    // so the one reported must come from the size. The temporary stream closes at the end of this
    // statement, before the file is read.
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
    // The first write's key must be gone: the second write neither appends nor merges.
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
    // Copied before the first setenv, because changing the environment may invalidate what getenv
    // returned. From here on the saved pointers serve only to tell an unset variable from an empty
    // one.
    std::string keepConfig = savedConfig ? savedConfig : "";
    std::string keepData = savedData ? savedData : "";
    std::string keepHome = savedHome ? savedHome : "";

    ::setenv("HOME", "/home/driver", 1);
    ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
    ::unsetenv("XDG_DATA_HOME");
    // The checks on the folders are EXPECT, not ASSERT: a fatal one would leave the test before
    // the variables are restored.
    EXPECT_EQ(configDir(), "/cfg/velkrane");
    EXPECT_EQ(dataDir(), "/home/driver/.local/share/velkrane");
    ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    // A relative XDG path does not count, so the folder falls back to .config under HOME.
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

// setIniValue on many made-up files: the key then reads as the new value,
// and every other line of the file is still there, in order, unchanged.
TEST(IniFile, SettingAValueKeepsEveryOtherLine) {
    const char* pieces[] = {"[window]",     "[Window]", "[other]", "width = 800",   "WIDTH=1",
                            "height = 600", "x =",      "# note",  "; note",        "",
                            "  ",           "garbage",  "[broken", "other = thing", "\x01 = 2"};
    // The fixed seed and plain remainders give the same files on every run and with every standard
    // library, so a failing round can be repeated.
    std::mt19937 random(20270102u);
    for (int round = 0; round < 2000; ++round) {
        bool crlf = random() % 3 == 0;
        std::string text = random() % 5 == 0 ? "\xEF\xBB\xBF" : "";
        std::vector<std::string> lines;
        const int count = static_cast<int>(random() % 9);
        for (int i = 0; i < count; ++i) {
            lines.emplace_back(pieces[random() % std::size(pieces)]);
            text += lines.back();
            // Each line but the last gets its end; the last goes without one in about a quarter of
            // the files, which tests adding after an unfinished line.
            if (i + 1 < count || random() % 4 != 0)
                text += crlf ? "\r\n" : "\n";
            else if (lines.back().empty())
                lines.pop_back(); // an empty last line without its end is no line
        }
        const char* sections[] = {"window", "other", "new"};
        const char* keys[] = {"width", "x", "fresh"};
        const std::string section = sections[random() % 3];
        // No piece contains "fresh" or [new], so those picks force the adding of a key or of a
        // whole section.
        const std::string key = keys[random() % 3];
        std::string shown;
        for (char c : text)
            shown += c == '\n'   ? std::string("\\n")
                     : c == '\r' ? std::string("\\r")
                                 : std::string(1, c);
        SCOPED_TRACE(shown + " <- [" + section + "] " + key);
        const std::string edited = setIniValue(text, section, key, "1234");

        const IniDocument before = parseIni(text);
        const IniDocument after = parseIni(edited);
        const IniEntry* set = after.find(section, key);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->value, "1234");
        EXPECT_EQ(after.problems.size(), before.problems.size());
        // With the key given twice, only one line is set and the count stays the same; a key not
        // found adds exactly one entry.
        EXPECT_EQ(after.entries.size(),
                  before.entries.size() + (before.find(section, key) ? 0 : 1));
        // The old lines, but the one set, are the new file's lines in order.
        std::vector<std::string> newLines;
        std::string_view rest = edited;
        // The byte-order mark is not part of the lines kept above, so it must go before comparing.
        if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            std::string line(rest.substr(0, end));
            if (!line.empty() && line.back() == '\r') line.pop_back();
            newLines.push_back(line);
            // After a final line end the rest is empty and the loop stops, so no extra empty line
            // is counted.
            rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        }
        // The same lines before and after the place of the change, and there
        // at most one old line (the one set) and three new ones (a blank line,
        // a header and the key).
        std::size_t same = 0;
        while (same < lines.size() && same < newLines.size() && lines[same] == newLines[same])
            ++same;
        std::size_t sameAtEnd = 0;
        // Stopping at what the first loop left over keeps a line from being counted from both
        // ends. For old {a} and new {a, a}, same is 1 and nothing may match at the end; otherwise
        // 1 - 1 - 1 would wrap to a huge unsigned number.
        while (sameAtEnd < lines.size() - same && sameAtEnd < newLines.size() - same &&
               lines[lines.size() - 1 - sameAtEnd] == newLines[newLines.size() - 1 - sameAtEnd])
            ++sameAtEnd;
        // Setting width in {[window], width = 800} leaves one old and one new line here; adding
        // [new] to {[window]} leaves none and three.
        EXPECT_LE(lines.size() - same - sameAtEnd, 1u);
        EXPECT_LE(newLines.size() - same - sameAtEnd, 3u);
        // New lines end as the file's first line does (LF when it has none).
        if (text.find('\n') == std::string::npos) crlf = false;
        // Each made-up file uses one kind of line end throughout, so a single flag holds for old
        // and new lines alike.
        for (std::size_t i = 0; i < edited.size(); ++i)
            if (edited[i] == '\n') {
                EXPECT_EQ(i > 0 && edited[i - 1] == '\r', crlf) << i;
            }
    }
}
