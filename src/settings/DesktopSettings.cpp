/*
 * Turns ini text into a DesktopSettings value and puts changed values back into the text without
 * rewriting the rest. Both directions go through the kSettings table: reading looks up the row for
 * a line and calls its read function, writing walks the rows and compares what their write
 * functions give for two states. Reading never stops at a bad line; it collects problems, keeps
 * the default for that setting, and folds the problems into one warning. To save, the caller keeps
 * the settings as they were at the start, passes them with the current ones to
 * writeChangedSettings, and only the differences reach the file.
 */
#include "settings/DesktopSettings.h"

#include <optional>
#include <vector>

#include "settings/IniFile.h"
#include "settings/Paths.h"

namespace vk::settings {

namespace {

// What the rows read, before the pairs that only count together are joined.
struct Reading {
    // Starts at the defaults; a row whose value is refused leaves its field that way.
    DesktopSettings settings;
    // Kept apart from settings until all lines are read, because a width without a height, or an x
    // without a y, must not reach the window settings.
    std::optional<int> width, height, x, y;
};

using ReadValue = bool (*)(std::string_view value, Reading& into);
// The value's text in the file, or nothing when the setting is not known
// (the file's line, if any, is then left as it is).
using WriteValue = std::optional<std::string> (*)(const DesktopSettings& settings);

// One row a setting: the file and the game meet only here, so a new setting
// is a field of DesktopSettings and one row.
struct Setting {
    const char* section;
    // Must be lower case for the window's size and position, since fromDocument compares these
    // names exactly when it notes their lines.
    const char* key;
    const char* expected; // what the warning asks for
    ReadValue read;
    WriteValue write;
};

// A refused value leaves `into` as it was, so a bad number looks the same as a missing line when
// the pairs are joined.
template <long Min, long Max> bool readInto(std::string_view value, std::optional<int>& into) {
    const std::optional<long> v = parseInteger(value, Min, Max);
    if (!v) return false;
    into = static_cast<int>(*v);
    return true;
}

bool readYesNo(std::string_view value, bool& into) {
    const std::optional<bool> v = parseBoolean(value);
    if (!v) return false;
    into = *v;
    return true;
}

std::optional<std::string> yesNo(bool v) {
    return std::string(v ? "yes" : "no");
}

// With known false the row gives nothing, and updateSettingsText then leaves the key's line alone
// instead of writing a meaningless 0.
std::optional<std::string> number(bool known, int v) {
    if (!known) return std::nullopt;
    return std::to_string(v);
}

// The warnings spell the ranges out as text, so the static_assert below stops the build if a limit
// changes without its wording.
#define VK_SIDE "a whole number from 64 to 16384"
#define VK_OFFSET "a whole number from -32767 to 32767"
static_assert(minWindowSide == 64 && maxWindowSide == 16384 && maxWindowOffset == 32767,
              "the warnings' ranges");

constexpr Setting kSettings[] = {
    {"window", "width", VK_SIDE,
     [](std::string_view v, Reading& r) {
         return readInto<minWindowSide, maxWindowSide>(v, r.width);
     },
     [](const DesktopSettings& s) {
         // Width and height share one condition, so they are known together or not at all: 1280 by
         // 0 writes neither.
         return number(s.window.width > 0 && s.window.height > 0, s.window.width);
     }},
    {"window", "height", VK_SIDE,
     [](std::string_view v, Reading& r) {
         return readInto<minWindowSide, maxWindowSide>(v, r.height);
     },
     [](const DesktopSettings& s) {
         return number(s.window.width > 0 && s.window.height > 0, s.window.height);
     }},
    {"window", "x", VK_OFFSET,
     [](std::string_view v, Reading& r) {
         return readInto<-maxWindowOffset, maxWindowOffset>(v, r.x);
     },
     [](const DesktopSettings& s) { return number(s.window.hasPosition, s.window.x); }},
    {"window", "y", VK_OFFSET,
     [](std::string_view v, Reading& r) {
         return readInto<-maxWindowOffset, maxWindowOffset>(v, r.y);
     },
     [](const DesktopSettings& s) { return number(s.window.hasPosition, s.window.y); }},
    {"window", "fullscreen", "yes or no",
     [](std::string_view v, Reading& r) { return readYesNo(v, r.settings.window.fullscreen); },
     [](const DesktopSettings& s) { return yesNo(s.window.fullscreen); }},
    {"accessibility", "show_sounds", "yes or no",
     [](std::string_view v, Reading& r) {
         return readYesNo(v, r.settings.accessibility.showSounds);
     },
     [](const DesktopSettings& s) { return yesNo(s.accessibility.showSounds); }},
    {"accessibility", "speech", "yes or no",
     [](std::string_view v, Reading& r) { return readYesNo(v, r.settings.accessibility.speech); },
     [](const DesktopSettings& s) { return yesNo(s.accessibility.speech); }},
    {"coach", "show", "yes or no",
     [](std::string_view v, Reading& r) { return readYesNo(v, r.settings.coach.show); },
     [](const DesktopSettings& s) { return yesNo(s.coach.show); }},
    {"accessibility", "contrast", "yes or no",
     [](std::string_view v, Reading& r) { return readYesNo(v, r.settings.accessibility.contrast); },
     [](const DesktopSettings& s) { return yesNo(s.accessibility.contrast); }},
    {"accessibility", "band_text", "normal or large",
     [](std::string_view v, Reading& r) {
         std::string word(v);
         // Folds ASCII letters only, so "Large" is accepted whatever the locale.
         for (char& c : word)
             c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
         if (word != "normal" && word != "large") return false;
         r.settings.accessibility.largeBandText = word == "large";
         return true;
     },
     [](const DesktopSettings& s) {
         return std::optional<std::string>(s.accessibility.largeBandText ? "large" : "normal");
     }},
};

#undef VK_SIDE
#undef VK_OFFSET

// The text of a file the game makes itself, before any value is set in it.
constexpr const char* kNewFile =
    "# Velkrane's desktop settings. The game sets the window's values when it\n"
    "# ends; every other line is yours and stays as you wrote it.\n"
    "[window]\n"
    "fullscreen = no\n"
    "\n"
    "[accessibility]\n"
    "# yes: the AWS horn flashes the AWS dial's ring, other sounds show a note\n"
    "# beside the clock.\n"
    "show_sounds = no\n"
    "\n"
    "[coach]\n"
    "# yes: the driver's coach gives its advice in the band under the picture;\n"
    "# its key (F2) switches it during a run, and the game remembers the choice.\n"
    "show = yes\n";

// Compares without regard to ASCII case, so "[Window]" and "Width" find their rows; bytes outside
// A to Z must match exactly.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

const Setting* findSetting(std::string_view section, std::string_view key) {
    for (const Setting& s : kSettings)
        if (sameName(s.section, section) && sameName(s.key, key)) return &s;
    return nullptr;
}

bool knownSection(std::string_view section) {
    for (const Setting& s : kSettings)
        if (sameName(s.section, section)) return true;
    return false;
}

// Reads the settings out of a parsed file, adding a problem for every line
// that cannot be used. For a key given twice the last line counts.
DesktopSettings fromDocument(const IniDocument& doc, std::vector<IniProblem>& problems) {
    // Unknown sections are reported from their headers, so one with ten keys gives one problem and
    // not ten.
    for (const IniSection& section : doc.sections) {
        if (!knownSection(section.name))
            problems.push_back({section.lineNumber,
                                "unknown section [" + shortForMessage(section.name) + "]", true});
    }
    Reading r;
    int widthLine = 0, heightLine = 0, xLine = 0, yLine = 0;
    for (std::size_t i = 0; i < doc.entries.size(); ++i) {
        const IniEntry& e = doc.entries[i];
        // Has to come before the knownSection test, which would pass over an empty section name
        // without a report.
        if (e.section.empty()) {
            problems.push_back({e.lineNumber, "a line before the first [section]"});
            continue;
        }
        if (!knownSection(e.section)) continue; // reported once, at its header
        const Setting* setting = findSetting(e.section, e.key);
        if (setting == nullptr) {
            problems.push_back({e.lineNumber, "unknown key \"" + shortForMessage(e.key) +
                                                  "\" in [" + shortForMessage(e.section) + "]"});
            continue;
        }
        const IniEntry* last = doc.find(e.section, e.key);
        if (last != &e) {
            problems.push_back({e.lineNumber, std::string(setting->key) +
                                                  " is given again on line " +
                                                  std::to_string(last->lineNumber)});
            continue;
        }
        if (!setting->read(e.value, r)) {
            problems.push_back({e.lineNumber, std::string(setting->key) + " must be " +
                                                  setting->expected + ", not \"" +
                                                  shortForMessage(e.value) + "\""});
            continue;
        }
        // The table's spelling, not the file's, so the plain comparisons hold for "WIDTH" too. The
        // lines are noted only after a successful read, for the message about a missing partner.
        const std::string_view key = setting->key;
        if (key == "width") widthLine = e.lineNumber;
        if (key == "height") heightLine = e.lineNumber;
        if (key == "x") xLine = e.lineNumber;
        if (key == "y") yLine = e.lineNumber;
    }
    WindowSettings& w = r.settings.window;
    // Half a pair is dropped and the default size stays; the problem points at the half that was
    // given.
    if (r.width && r.height) {
        w.width = *r.width;
        w.height = *r.height;
    } else if (r.width || r.height) {
        problems.push_back(
            {r.width ? widthLine : heightLine, "the window needs both width and height"});
    }
    if (r.x && r.y) {
        w.hasPosition = true;
        w.x = *r.x;
        w.y = *r.y;
    } else if (r.x || r.y) {
        problems.push_back({r.x ? xLine : yLine, "the window needs both x and y"});
    }
    return r.settings;
}

// One line however many problems: the first, and how many more.
std::string summary(const std::filesystem::path& file, const std::vector<IniProblem>& problems) {
    if (problems.empty()) return {};
    const IniProblem* first = &problems.front();
    for (const IniProblem& p : problems)
        if (p.lineNumber == 0 || (first->lineNumber != 0 && p.lineNumber < first->lineNumber))
            first = &p;
    std::string text =
        problemMessage(file, *first, "using the default settings, and the file is left as it is");
    if (problems.size() > 1) text += " (and " + std::to_string(problems.size() - 1) + " more)";
    return text;
}

} // namespace

std::filesystem::path desktopSettingsFile() {
    // An empty folder is passed on as an empty path; joining the name to it would give a file in
    // the current folder.
    std::filesystem::path dir = configDir();
    return dir.empty() ? dir : dir / "velkrane.ini";
}

DesktopSettings parseDesktopSettings(std::string_view text, std::string& problems) {
    IniDocument doc = parseIni(text);
    std::vector<IniProblem> all = doc.problems;
    DesktopSettings settings = fromDocument(doc, all);
    problems = summary("velkrane.ini", all);
    return settings;
}

DesktopSettings readDesktopSettings(const std::filesystem::path& file, std::string& warning) {
    IniDocument doc = readIniFile(file);
    std::vector<IniProblem> problems = doc.problems;
    DesktopSettings settings = fromDocument(doc, problems);
    warning = summary(file, problems);
    return settings;
}

// A row is written only when its new value is known and differs from the old one. A value that was
// unknown before counts as different, so a first window position is added, while one that becomes
// unknown leaves its old lines in place.
std::string updateSettingsText(std::string_view text, const DesktopSettings& before,
                               const DesktopSettings& after) {
    std::string out(text);
    for (const Setting& s : kSettings) {
        const std::optional<std::string> now = s.write(after);
        if (now && now != s.write(before)) out = setIniValue(out, s.section, s.key, *now);
    }
    return out;
}

// Settings equal to their defaults are not written over the template, so the values spelled out in
// kNewFile have to agree with the defaults in DesktopSettings.
std::string formatDesktopSettings(const DesktopSettings& settings) {
    return updateSettingsText(kNewFile, DesktopSettings{}, settings);
}

bool writeChangedSettings(const std::filesystem::path& file, const DesktopSettings& before,
                          const DesktopSettings& after, std::string* error) {
    // An empty text stays empty when no row differs, which settles the matter before the file is
    // touched.
    if (updateSettingsText("", before, after).empty()) return true; // nothing changed
    // Read again now: the player may have edited the file while the game ran.
    std::string text;
    std::string problem;
    switch (readSettingsText(file, text, problem)) {
    case FileRead::Unusable:
        // Stops here because writing would replace contents that could not be read. The error
        // pointer may be null.
        if (error) *error = file.string() + ": " + problem + "; the file is left as it is";
        return false;
    case FileRead::Missing:
        text = kNewFile;
        break;
    case FileRead::Read:
        break;
    }
    // The differences are applied to the fresh text, so an edit the player made to another setting
    // meanwhile survives; for a setting changed in both places, the game's value wins.
    const std::string updated = updateSettingsText(text, before, after);
    if (updated == text) return true;
    return writeTextFileAtomically(file, updated, error);
}

} // namespace vk::settings
