#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "controls/Controls.h"
#include "settings/IniFile.h"

// The player's controls file, $XDG_CONFIG_HOME/velkrane/controls.ini.
namespace vk::controls {

inline constexpr const char* ControlsFileName = "controls.ini";

// The bindings of a parsed file. Every line that cannot be used is added to
// problems with its line number and left out; the rest still count.
Layout layoutFromIni(const settings::IniDocument& doc, std::vector<settings::IniProblem>& problems);

// The default layout as a file, with comments that explain every name.
std::string defaultControlsText();

struct LoadedControls {
    Layout layout;
    std::vector<settings::IniProblem> problems;
    bool wroteDefault = false; // there was no file, and the default one was written
};

// Reads the file, or writes the default one when there is none. A file that
// cannot be read or written leaves the default layout and one problem.
LoadedControls loadControls(const std::filesystem::path& file);

// "velkrane: FILE:LINE: TEXT; line ignored" ("its lines are ignored" for an
// unknown section; "using the default controls" for the file as a whole).
std::string problemText(const std::filesystem::path& file, const settings::IniProblem& problem);

} // namespace vk::controls
