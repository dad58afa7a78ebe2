/*
 * Pins parseScript with tables of accepted and refused texts, plus cases for line numbering and
 * size. A row's text goes through the parser, and the resulting lines or error are compared with
 * the row's other columns. Table rows get a fresh Script and ScriptError, so nothing left by one
 * row can make the next one pass.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/runner/Script.h"

namespace vk::run {
namespace {

using Kind = ScriptLine::Kind;

// A script line and the whole ScriptLine expected from it. Columns the verb does not use are
// compared too, so a click that also set seconds would fail.
struct GoodLine {
    const char* text;
    Kind kind;
    double seconds;
    // The character code with its case kept, so Y and y differ; named keys give their codes, such
    // as 27 for ESC.
    int key;
    const char* str;
    int x, y;
    bool on;
};

TEST(ScriptParser, ReadsEveryKindOfLine) {
    const GoodLine cases[] = {
        {"wait 2.5", Kind::Wait, 2.5, 0, "", 0, 0, false},
        {"wait 0", Kind::Wait, 0, 0, "", 0, 0, false},
        {"  wait\t.25  # a comment", Kind::Wait, 0.25, 0, "", 0, 0, false},
        {"key Y", Kind::Key, 0, 'Y', "", 0, 0, false},
        {"key y", Kind::Key, 0, 'y', "", 0, 0, false},
        {"key +", Kind::Key, 0, '+', "", 0, 0, false},
        {"key ESC", Kind::Key, 0, 27, "", 0, 0, false},
        {"key ENTER", Kind::Key, 0, 13, "", 0, 0, false},
        {"key BACKSPACE", Kind::Key, 0, 8, "", 0, 0, false},
        {"key SPACE", Kind::Key, 0, ' ', "", 0, 0, false},
        // '#' starts a comment everywhere but alone after key.
        {"key HASH", Kind::Key, 0, '#', "", 0, 0, false},
        {"key #", Kind::Key, 0, '#', "", 0, 0, false},
        {"  key\t#  # the hash key", Kind::Key, 0, '#', "", 0, 0, false},
        {"key Y # the comment after", Kind::Key, 0, 'Y', "", 0, 0, false},
        {"text 47401", Kind::Text, 0, 0, "47401", 0, 0, false},
        {"text two words  ", Kind::Text, 0, 0, "two words", 0, 0, false},
        {"click 470 270", Kind::Click, 0, 0, "", 470, 270, false},
        {"click 0 0", Kind::Click, 0, 0, "", 0, 0, false},
        {"click 639 349", Kind::Click, 0, 0, "", 639, 349, false},
        {"shot start-up_1.a", Kind::Shot, 0, 0, "start-up_1.a", 0, 0, false},
        {"autopilot on", Kind::Autopilot, 0, 0, "", 0, 0, true},
        {"autopilot off\r", Kind::Autopilot, 0, 0, "", 0, 0, false},
    };
    for (const GoodLine& c : cases) {
        SCOPED_TRACE(c.text);
        Script script;
        ScriptError error;
        ASSERT_TRUE(parseScript(c.text, script, error)) << error.message;
        // Stops the test on a wrong count, because lines[0] below must exist.
        ASSERT_EQ(script.lines.size(), 1u);
        const ScriptLine& line = script.lines[0];
        EXPECT_EQ(line.kind, c.kind);
        EXPECT_EQ(line.lineNumber, 1);
        EXPECT_DOUBLE_EQ(line.seconds, c.seconds);
        EXPECT_EQ(line.key, c.key);
        EXPECT_EQ(line.text, c.str);
        EXPECT_EQ(line.x, c.x);
        EXPECT_EQ(line.y, c.y);
        EXPECT_EQ(line.on, c.on);
    }
}

// The commands stand on the third and fifth lines of the text, so numbering the parsed commands 1
// and 2 would fail. The \r before a line feed must not count as a line.
TEST(ScriptParser, KeepsFileLineNumbersPastCommentsAndBlankLines) {
    Script script;
    ScriptError error;
    ASSERT_TRUE(parseScript("# start\n\nwait 1\r\n   \nkey N\n# end", script, error));
    ASSERT_EQ(script.lines.size(), 2u);
    EXPECT_EQ(script.lines[0].lineNumber, 3);
    EXPECT_EQ(script.lines[1].lineNumber, 5);
    // Script still holds two lines here, so an empty text must both succeed and clear them.
    ASSERT_TRUE(parseScript("", script, error));
    EXPECT_TRUE(script.lines.empty());
}

TEST(ScriptParser, RefusesBadLinesNamingTheLine) {
    struct Bad {
        // A std::string because the last row contains a NUL byte; its explicit length of 9 keeps
        // the bytes a char pointer would lose.
        std::string text;
        int line;
        const char* says; // part of the message
    };
    // The click rows step just past the accepted corner 639 349. The ENTR row has good commands
    // before and after the bad one, and its blank and comment lines count towards the expected 5.
    const Bad cases[] = {
        {"jump 3", 1, "unknown"},
        {"wait", 1, "wait"},
        {"wait -1", 1, "wait"},
        {"wait 1e3", 1, "wait"},
        {"wait nan", 1, "wait"},
        {"wait inf", 1, "wait"},
        {"wait 1.2.3", 1, "wait"},
        {"wait 9999999", 1, "wait"},
        {"key", 1, "key"},
        {"key AB", 1, "key"},
        {"key esc", 1, "key"},
        {"key #Y", 1, "key"}, // a comment straight after the verb
        {"text #47", 1, "text"},
        {"text", 1, "text"},
        {"text caf\xc3\xa9", 1, "printable"},
        {"click 470", 1, "click"},
        {"click 470 270 1", 1, "click"},
        {"click -1 5", 1, "off the"},
        {"click 640 10", 1, "off the"},
        {"click 10 350", 1, "off the"},
        {"click 1x 2", 1, "click"},
        {"click 99999999999 2", 1, "click"},
        {"shot", 1, "shot"},
        {"shot ../escape", 1, "shot"},
        {"shot a/b", 1, "shot"},
        {"shot .hidden", 1, "shot"},
        {"shot " + std::string(65, 'a'), 1, "shot"},
        {"autopilot", 1, "autopilot"},
        {"autopilot maybe", 1, "autopilot"},
        {"wait 1\nkey Y\n\n# fine so far\nkey ENTR\nkey Y", 5, "key"},
        {std::string("wait 1\n\0\n", 9), 2, "unknown"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.text);
        Script script;
        ScriptError error;
        EXPECT_FALSE(parseScript(c.text, script, error));
        EXPECT_EQ(error.lineNumber, c.line);
        EXPECT_NE(error.message.find(c.says), std::string::npos) << error.message;
        EXPECT_TRUE(script.lines.empty()); // nothing half-parsed is kept
    }
}

TEST(ScriptParser, RefusesAScriptTooLargeToBeMeant) {
    std::string big(MaxScriptBytes + 1, '#');
    Script script;
    ScriptError error;
    EXPECT_FALSE(parseScript(big, script, error));
    EXPECT_EQ(error.lineNumber, 0);
}

} // namespace
} // namespace vk::run
