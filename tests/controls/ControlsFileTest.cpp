/*
 * Checks the path from the text of a controls file to the keys a player gets. Text goes through
 * parseIni and layoutFromIni into a Layout and a list of problems, and a Translator built on that
 * layout shows what each input now gives. The later tests take the same path from disk through
 * loadControls, which also writes the default text when there is no file yet. They work on real
 * files in scratch folders, and their steps build on each other: a first load writes the file that
 * the next step edits and loads again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "controls/ControlsFile.h"
#include "support/ScratchDir.h"

namespace vk::controls {
namespace {

// Reads in binary, so that the comparisons below see the exact bytes with no line ending
// translated. A file that cannot be opened gives an empty string, not an error.
std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One file with good and bad lines: the good ones bind, every bad one is
// reported with its own line number and leaves the rest alone.
TEST(ControlsFile, BindsTheGoodLinesAndReportsEachBadOneWithItsLineNumber) {
    // The expected messages carry these line numbers, so a line put in or taken out here shifts
    // the number in each message after it.
    const std::string text = "pad.a = aws\n"                 // 1: before any section
                             "[cab]\n"                       // 2
                             "pad.a = aws\n"                 // 3: good
                             "PageUp = power-up\n"           // 4: good
                             "pad.lefttrigger- = brake-on\n" // 5: a trigger has one way
                             "pad.a = flap\n"                // 6: no such command
                             "pad.b\n"                       // 7: no '='
                             "Joystick1 = aws\n"             // 8: no such input
                             "\n"                            // 9
                             "# a comment\n"                 // 10
                             "[driving]\n"                   // 11: unknown, reported once
                             "pad.x = yes\n"                 // 12
                             "pad.y = no\n"                  // 13
                             "[question]\n"                  // 14
                             "pad.x = YES\n"                 // 15: good, any case
                             "pad.start = none\n"            // 16: good
                             "Equals = clock-up\n"           // 17: good
                             "pad.y = " +
                             std::string(5000, 'z') + "\n"; // 18: cut in the message
    // One list takes both kinds of problem: lines with the wrong shape (1 and 7) and well-formed
    // lines with a name that is not known (6 and 8).
    std::vector<settings::IniProblem> problems;
    const Layout l = layoutFromIni(settings::parseIni(text), problems);

    std::vector<std::string> messages;
    for (const settings::IniProblem& p : problems)
        messages.push_back(problemText("controls.ini", p));
    const std::vector<std::string> expected = {
        "velkrane: controls.ini:1: a line before the first [section]; line ignored",
        "velkrane: controls.ini:5: a trigger moves only one way: write \"pad.lefttrigger\"; line "
        "ignored",
        "velkrane: controls.ini:6: unknown command \"flap\"; line ignored",
        "velkrane: controls.ini:7: expected \"key = value\"; line ignored",
        "velkrane: controls.ini:8: unknown key, button or axis \"Joystick1\"; line ignored",
        "velkrane: controls.ini:11: unknown section [driving]; its lines are ignored",
        "velkrane: controls.ini:18: unknown command \"" + std::string(40, 'z') +
            "...\"; line ignored",
    };
    // Comparing the whole lists also checks the order and that no good line was reported.
    EXPECT_EQ(messages, expected);

    const Translator t(l);
    EXPECT_EQ(t.buttonDown(Prompt::Cab, Button::A), Action::gameKey(' '));
    EXPECT_EQ(t.keyDown(Prompt::Cab, key::PageUp), Action::gameKey('>'));
    EXPECT_EQ(t.buttonDown(Prompt::Question, Button::X), Action::gameKey('Y'));
    // A line with "none" is a binding like the others and is counted below, though it gives
    // nothing.
    EXPECT_EQ(t.buttonDown(Prompt::Question, Button::Start).kind, Action::Kind::Nothing);
    // The key is written "Equals" in the file because the character itself separates key and
    // value.
    EXPECT_EQ(t.keyDown(Prompt::Question, '='), Action::gameKey('+'));
    // The file is the whole layout: what it leaves out is not bound.
    EXPECT_EQ(t.buttonDown(Prompt::Cab, Button::Start).kind, Action::Kind::Nothing);
    EXPECT_EQ(l.bindings().size(), 5u);
}

// The default layout exists twice, as text and as Layout::defaults(), and this keeps the two from
// drifting apart when one is changed.
TEST(ControlsFile, DefaultTextReadsBackAsTheDefaultLayoutWithNoProblem) {
    const std::string text = defaultControlsText();
    std::vector<settings::IniProblem> problems;
    const Layout read = layoutFromIni(settings::parseIni(text), problems);
    EXPECT_TRUE(problems.empty());
    const Layout defaults = Layout::defaults();
    // Stops the test on a different size, since the loop would otherwise index past the end of the
    // shorter list.
    ASSERT_EQ(read.bindings().size(), defaults.bindings().size());
    // Compares by position, so the text must also list its bindings in the order of the defaults.
    for (std::size_t i = 0; i < defaults.bindings().size(); ++i) {
        EXPECT_EQ(read.bindings()[i].section, defaults.bindings()[i].section);
        EXPECT_EQ(read.bindings()[i].input, defaults.bindings()[i].input);
        EXPECT_EQ(read.bindings()[i].command, defaults.bindings()[i].command);
    }
    // It explains itself, and its examples stay comments.
    EXPECT_EQ(text.rfind("# Velkrane controls", 0), 0u);
    EXPECT_NE(text.find("pad.lefttrigger = power-up"), std::string::npos);
    EXPECT_NE(text.find("# PageUp = power-up"), std::string::npos);
}

// Three states of one file in turn: absent, written with the defaults, then edited by the player.
TEST(ControlsFile, FirstStartWritesTheDefaultFileAndLaterStartsReadIt) {
    test::ScratchDir dir("controls-first-start");
    // The folders config and velkrane are not made here, so loadControls has to make them before
    // it can write.
    const auto file = dir.path() / "config" / "velkrane" / ControlsFileName;

    LoadedControls first = loadControls(file);
    EXPECT_TRUE(first.wroteDefault);
    EXPECT_TRUE(first.problems.empty());
    EXPECT_EQ(readAll(file), defaultControlsText());

    // The player's edit is read on the next start, the file left as it is.
    std::ofstream(file, std::ios::app) << "[report]\npad.b = continue\npad.q = aws\n";
    // The stream above is a temporary, closed at the end of its statement, so the added lines are
    // on disk before this read.
    const std::string edited = readAll(file);
    LoadedControls second = loadControls(file);
    EXPECT_FALSE(second.wroteDefault);
    ASSERT_EQ(second.problems.size(), 1u);
    // The number in the expected text comes from the problem itself, so this checks only the
    // wording; the next check proves the number.
    EXPECT_EQ(problemText(file, second.problems[0]),
              "velkrane: " + file.string() + ":" + std::to_string(second.problems[0].lineNumber) +
                  ": unknown key, button or axis \"pad.q\"; line ignored");
    // The bad line is the last one and ends with a newline, so its number equals the count of
    // newlines in the file.
    EXPECT_EQ(second.problems[0].lineNumber,
              static_cast<int>(std::count(edited.begin(), edited.end(), '\n')));
    // B gives nothing at the report by default, so 'C' can only come from the added line. The bad
    // line after it did not undo it.
    EXPECT_EQ(Translator(second.layout).buttonDown(Prompt::Report, Button::B),
              Action::gameKey('C'));
    EXPECT_EQ(readAll(file), edited);
}

// Two ways for the disk to fail. Each must leave one problem to report and a layout the player can
// drive with.
TEST(ControlsFile, AFileThatCannotBeReadOrWrittenLeavesTheDefaults) {
    test::ScratchDir dir("controls-unreadable");
    // A folder where the file should be: not readable as a file.
    std::filesystem::create_directories(dir.path() / "a" / ControlsFileName);
    LoadedControls folder = loadControls(dir.path() / "a" / ControlsFileName);
    ASSERT_EQ(folder.problems.size(), 1u);
    // Line number 0 marks a problem with the file as a whole, as no line was read.
    EXPECT_EQ(folder.problems[0].lineNumber, 0);
    EXPECT_NE(problemText(dir.path() / "a" / ControlsFileName, folder.problems[0])
                  .find("using the default controls"),
              std::string::npos);
    EXPECT_EQ(Translator(folder.layout).buttonDown(Prompt::Cab, Button::A), Action::gameKey(' '));

    // A file where the folder should be: the default cannot be written.
    std::ofstream(dir.path() / "b") << "x";
    // The parent "b" is a plain file, so neither the folder nor the file in it can be made.
    LoadedControls blocked = loadControls(dir.path() / "b" / ControlsFileName);
    EXPECT_FALSE(blocked.wroteDefault);
    ASSERT_EQ(blocked.problems.size(), 1u);
    EXPECT_EQ(Translator(blocked.layout).buttonDown(Prompt::Cab, Button::A), Action::gameKey(' '));
}

} // namespace
} // namespace vk::controls
