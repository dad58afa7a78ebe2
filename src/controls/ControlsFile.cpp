/*
 * Turns the text of a controls file into a Layout and produces the text of a default one.
 * loadControls reads the file and takes one of three paths: with no file it writes the defaults, a
 * file that cannot be read falls back to them, and the rest goes through layoutFromIni. Problems
 * do not stop a load; they collect in a list beside the layout. The default text takes its names
 * from inputName and commandName, so that the parsers used here can read it back.
 */
#include "controls/ControlsFile.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace vk::controls {

namespace {

// "pad.lefttrigger-": a trigger written as a stick direction.
bool isTriggerWithADirection(std::string_view key) {
    // The sign needs a name in front of it, so a lone "-" or "+" is turned down here.
    if (key.size() < 2 || (key.back() != '-' && key.back() != '+')) return false;
    // With the sign off, "pad.lefttrigger-" parses as a trigger axis. "pad.a-" parses as a button,
    // fails the device test and gets the plain unknown message.
    const std::optional<Input> input = parseInput(key.substr(0, key.size() - 1));
    if (!input || input->device != Input::Device::Axis) return false;
    const auto axis = static_cast<Axis>(input->code);
    return axis == Axis::LeftTrigger || axis == Axis::RightTrigger;
}

} // namespace

Layout layoutFromIni(const settings::IniDocument& doc,
                     std::vector<settings::IniProblem>& problems) {
    using settings::shortForMessage;
    // Problems already in the caller's list keep their place: with two there, first is 2 and the
    // sort at the end starts at index 2. That sort is stable, so two problems on one line stay in
    // the order they were added, the parser's ahead.
    const std::size_t first = problems.size();
    problems.insert(problems.end(), doc.problems.begin(), doc.problems.end());
    // One report for a section, at its header, not one for each of its lines.
    for (const settings::IniSection& s : doc.sections) {
        if (!parseSection(s.name))
            problems.push_back(
                {s.lineNumber, "unknown section [" + shortForMessage(s.name) + "]", true});
    }
    // Starts empty, not from the defaults: an input the file does not list gets no binding here,
    // so deleting a line removes what it did.
    Layout layout;
    for (const settings::IniEntry& e : doc.entries) {
        // Tested before parseSection so that each such line gets a message of its own instead of
        // the silent skip below.
        if (e.section.empty()) {
            problems.push_back({e.lineNumber, "a line before the first [section]"});
            continue;
        }
        const std::optional<Section> section = parseSection(e.section);
        // The section's header was reported above, so its lines are dropped without a message.
        if (!section) continue;
        const std::optional<Input> input = parseInput(e.key);
        if (!input) {
            if (isTriggerWithADirection(e.key))
                problems.push_back({e.lineNumber, "a trigger moves only one way: write \"" +
                                                      e.key.substr(0, e.key.size() - 1) + "\""});
            else
                problems.push_back({e.lineNumber, "unknown key, button or axis \"" +
                                                      shortForMessage(e.key) + "\""});
            continue;
        }
        // A line gets one message from this loop at most: when both halves are wrong, only the
        // input is reported.
        const std::optional<Command> command = parseCommand(e.value);
        if (!command) {
            problems.push_back(
                {e.lineNumber, "unknown command \"" + shortForMessage(e.value) + "\""});
            continue;
        }
        // Entries are bound in the document's order and bind replaces, so the last of several
        // lines for one input in one section wins.
        layout.bind(*section, *input, *command);
    }
    // Reported in the file's order.
    std::stable_sort(problems.begin() + static_cast<std::ptrdiff_t>(first), problems.end(),
                     [](const auto& a, const auto& b) { return a.lineNumber < b.lineNumber; });
    return layout;
}

namespace {

// Written to the file as it stands. The names listed here are not tied to the parsers, so a
// renamed input, command or section must be changed here too.
constexpr const char* kHeader =
    R"(# Velkrane controls: which keys and game-controller buttons give which command.
#
# Each line is "input = command", under the section of the prompt where it
# applies; [all] lines apply wherever the prompt's own section does not bind
# the same input. The keyboard's own keys always keep their meaning: a line
# here can give a command to a key without a character (F1, PageUp, Up...)
# or a new meaning to a letter at one prompt. A line that cannot be read is
# reported when the game starts and left out. Delete this file to get the
# default layout back.
#
# Inputs
#   keys     a letter, digit or sign (x, 7, /), or Space Enter Escape Backspace
#            Tab Up Down Left Right Home End PageUp PageDown Insert Delete
#            F1-F12 Keypad0-Keypad9 KeypadPlus KeypadMinus KeypadMultiply
#            KeypadDivide KeypadPeriod KeypadEnter Hash Semicolon Equals
#   buttons  pad.a pad.b pad.x pad.y pad.back pad.guide pad.start pad.leftstick
#            pad.rightstick pad.leftshoulder pad.rightshoulder pad.dpup
#            pad.dpdown pad.dpleft pad.dpright pad.misc1 pad.paddle1-4
#            pad.touchpad
#   axes     pad.lefttrigger pad.righttrigger (pressed past halfway is one
#            press; it must come back below a quarter before the next), and
#            the stick directions pad.leftx- pad.leftx+ pad.lefty- pad.lefty+
#            pad.rightx- pad.rightx+ pad.righty- pad.righty+
#
# Commands
#   power-up power-down brake-on brake-off aws clock-up clock-down graph
#   cut-stop pause quit options help yes no 1 2 3 4 backspace
#   continue  C at the inspector's report, + after a message, Enter elsewhere
#   none      the input does nothing at this prompt
#
# Sections
#   [all] everywhere     [cab] driving           [question] Yes/No questions
#   [choice] the service and power choices       [number] the locomotive number
#   [report] the inspector's report              [message] waiting for +
#   [anykey] "press any key" (every controller button goes on there)
#   [options] the options screen
)";

struct SectionNote {
    Section section;
    const char* comment; // extra lines after the header, or empty
};

// The order of the sections in the written file. A section without an entry here would have its
// default bindings left out of that file.
constexpr SectionNote kSections[] = {
    {Section::All, ""},      {Section::Cab, "# PageUp = power-up\n# PageDown = power-down\n"},
    {Section::Question, ""}, {Section::Choice, ""},
    {Section::Number, ""},   {Section::Report, ""},
    {Section::Message, ""},  {Section::AnyKey, ""},
    {Section::Options, ""},
};

} // namespace

std::string defaultControlsText() {
    const Layout layout = Layout::defaults();
    std::string text = kHeader;
    for (const SectionNote& note : kSections) {
        text += "\n[";
        text += sectionName(note.section);
        text += "]\n";
        for (const Binding& b : layout.bindings()) {
            if (b.section != note.section) continue;
            text += inputName(b.input);
            text += " = ";
            text += commandName(b.command);
            text += "\n";
        }
        // Follows the bindings, so [cab] ends with its two commented-out examples.
        text += note.comment;
    }
    return text;
}

LoadedControls loadControls(const std::filesystem::path& file) {
    LoadedControls out;
    bool existed = false;
    settings::IniDocument doc = settings::readIniFile(file, &existed);
    // Both tests matter: if the file was not seen but reading gave a problem, nothing is written
    // over whatever is there.
    if (!existed && doc.problems.empty()) {
        out.layout = Layout::defaults();
        std::string error;
        if (settings::writeTextFileAtomically(file, defaultControlsText(), &error))
            out.wroteDefault = true;
        else
            out.problems.push_back({0, "cannot write the default file: " + error});
        return out;
    }
    const bool unreadable =
        doc.entries.empty() && !doc.problems.empty() && doc.problems.front().lineNumber == 0;
    if (unreadable) {
        out.layout = Layout::defaults();
        out.problems = doc.problems;
        return out;
    }
    out.layout = layoutFromIni(doc, out.problems);
    return out;
}

std::string problemText(const std::filesystem::path& file, const settings::IniProblem& problem) {
    return "velkrane: " + settings::problemMessage(file, problem, "using the default controls");
}

} // namespace vk::controls
