#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vk::run {

// One line of an input script.
struct ScriptLine {
    enum class Kind { Wait, Key, Text, Click, Shot, Autopilot, Ask };
    Kind kind = Kind::Wait;
    int lineNumber = 0; // in the file, from 1
    double seconds = 0; // wait
    int key = 0;        // key
    std::string text;   // text; shot: the file name without .png; ask: the question
    int x = 0, y = 0;   // click
    bool on = false;    // autopilot
};

struct Script {
    std::vector<ScriptLine> lines;
};

struct ScriptError {
    int lineNumber = 0; // 0 when the error is not on one line
    std::string message;
};

// The longest script file read; anything longer is refused, not truncated.
inline constexpr std::size_t MaxScriptBytes = 1 << 20;

// Parses a whole script. Any bytes are acceptable input: a bad line gives
// false with the line number and the reason, never a crash.
bool parseScript(std::string_view text, Script& script, ScriptError& error);

// The help text of the script lines, for --help.
std::string_view scriptHelp();

} // namespace vk::run
