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
};

struct IniDocument {
    std::vector<IniEntry> entries;
    std::vector<IniProblem> problems;

    // The last entry with this section and key (case-insensitive), if any.
    const IniEntry* find(std::string_view section, std::string_view key) const;
};

// Lines are "[section]", "key = value", blank, or comments starting with '#'
// or ';'. Keys and section names are kept as written; values are trimmed.
IniDocument parseIni(std::string_view text);

// Files larger than this are refused whole rather than read in part.
inline constexpr std::uintmax_t maxIniFileBytes = 256 * 1024;

// Reads and parses a settings file. A missing file is an empty document with
// no problem; a file that is not a regular file, cannot be read or is too
// large is an empty document with one problem at line 0.
IniDocument readIniFile(const std::filesystem::path& path, bool* existed = nullptr);

// Writes the whole text to a temporary file beside `path`, then renames it
// over `path`, creating the folder if needed, so a failed write never leaves
// half a file. Returns false with a message on failure.
bool writeTextFileAtomically(const std::filesystem::path& path, std::string_view text,
                             std::string* error = nullptr);

// Values.
std::optional<long> parseInteger(std::string_view value, long min, long max);
std::optional<bool> parseBoolean(std::string_view value); // on/off, yes/no, true/false, 1/0

} // namespace vk::settings
