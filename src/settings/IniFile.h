#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A small reader and writer for the desktop program's own settings files
// (window placement, controls). These files are untrusted input: a line that
// cannot be read is reported with its number and skipped, never a failure.
namespace vk::settings {

struct IniEntry {
    int lineNumber = 0;
    std::string section; // empty before the first [section]
    std::string key;
    std::string value;
};

struct IniProblem {
    int lineNumber = 0; // 0 for the file as a whole
    std::string text;
    bool wholeSection = false; // the problem leaves out every line of a section
};

struct IniSection {
    int lineNumber = 0; // of its "[name]" line
    std::string name;
};

struct IniDocument {
    std::vector<IniEntry> entries;
    std::vector<IniSection> sections; // every header, in the file's order
    std::vector<IniProblem> problems;

    // The last entry with this section and key (case-insensitive), if any.
    const IniEntry* find(std::string_view section, std::string_view key) const;
};

// Lines are "[section]", "key = value", blank, or comments starting with '#'
// or ';'. Keys and section names are kept as written; values are trimmed. A
// UTF-8 byte-order mark before the first line is skipped.
IniDocument parseIni(std::string_view text);

// The text with `key` in `section` set to `value`, every other line kept as it
// was: the line that gives the key's value now (the last one, as `find`
// takes it) gets the new value; a key not there yet is added after the last
// line of its section, and a section not there yet at the end. The file's
// line ends (LF or CR LF) are kept.
std::string setIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value);

// Text from a file quoted in a message, cut so a long line cannot flood it.
std::string shortForMessage(std::string_view text);

// "FILE:LINE: TEXT; line ignored" (or "its lines are ignored" for a whole
// section); "FILE: TEXT; " + `forWholeFile` for a problem of the whole file.
std::string problemMessage(const std::filesystem::path& file, const IniProblem& problem,
                           std::string_view forWholeFile);

// Files larger than this are refused whole rather than read in part.
inline constexpr std::uintmax_t maxIniFileBytes = 256 * 1024;

enum class FileRead { Read, Missing, Unusable };

// The whole text of a settings file. Unusable: it is not a regular file,
// cannot be read or is too large, and `problem` says which.
FileRead readSettingsText(const std::filesystem::path& path, std::string& text,
                          std::string& problem);

// Reads and parses a settings file. A missing file is an empty document with
// no problem; a file that is not a regular file, cannot be read or is too
// large is an empty document with one problem at line 0.
IniDocument readIniFile(const std::filesystem::path& path, bool* existed = nullptr);

// Writes the whole text to a temporary file, then renames it over the file,
// creating the folder if needed, so a failed write never leaves half a file.
// A symbolic link is followed to the file it names (a relative target from
// the link's folder), which is written through "<target>.new" and keeps its
// permissions, so the link itself stays. Returns false with a message on
// failure.
bool writeTextFileAtomically(const std::filesystem::path& path, std::string_view text,
                             std::string* error = nullptr);

// Values.
std::optional<long> parseInteger(std::string_view value, long min, long max);
std::optional<bool> parseBoolean(std::string_view value); // on/off, yes/no, true/false, 1/0

} // namespace vk::settings
