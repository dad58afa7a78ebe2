#include "settings/DesktopSettings.h"

#include <vector>

#include "settings/IniFile.h"
#include "settings/Paths.h"

namespace vk::settings {

namespace {

// Reads the settings out of a parsed file, adding a problem for every value
// that cannot be used.
DesktopSettings fromDocument(const IniDocument& doc, std::vector<IniProblem>& problems) {
    DesktopSettings settings;
    WindowSettings& w = settings.window;

    auto integer = [&](std::string_view key, long min, long max) -> std::optional<int> {
        const IniEntry* e = doc.find("window", key);
        if (e == nullptr) return std::nullopt;
        std::optional<long> v = parseInteger(e->value, min, max);
        if (!v) {
            problems.push_back({e->lineNumber, std::string(key) + " must be a whole number from " +
                                                   std::to_string(min) + " to " +
                                                   std::to_string(max)});
            return std::nullopt;
        }
        return static_cast<int>(*v);
    };

    std::optional<int> width = integer("width", minWindowSide, maxWindowSide);
    std::optional<int> height = integer("height", minWindowSide, maxWindowSide);
    if (width && height) {
        w.width = *width;
        w.height = *height;
    } else if (width || height) {
        problems.push_back({0, "the window needs both width and height"});
    }
    std::optional<int> x = integer("x", -maxWindowOffset, maxWindowOffset);
    std::optional<int> y = integer("y", -maxWindowOffset, maxWindowOffset);
    if (x && y) {
        w.hasPosition = true;
        w.x = *x;
        w.y = *y;
    } else if (x || y) {
        problems.push_back({0, "the window needs both x and y"});
    }
    if (const IniEntry* e = doc.find("window", "fullscreen")) {
        if (std::optional<bool> v = parseBoolean(e->value))
            w.fullscreen = *v;
        else
            problems.push_back({e->lineNumber, "fullscreen must be yes or no"});
    }
    if (const IniEntry* e = doc.find("accessibility", "show_sounds")) {
        if (std::optional<bool> v = parseBoolean(e->value))
            settings.accessibility.showSounds = *v;
        else
            problems.push_back({e->lineNumber, "show_sounds must be yes or no"});
    }
    if (const IniEntry* e = doc.find("accessibility", "speech")) {
        if (std::optional<bool> v = parseBoolean(e->value))
            settings.accessibility.speech = *v;
        else
            problems.push_back({e->lineNumber, "speech must be yes or no"});
    }
    return settings;
}

std::string summary(const std::vector<IniProblem>& problems) {
    if (problems.empty()) return {};
    const IniProblem& first = problems.front();
    std::string text;
    if (first.lineNumber > 0) text = "line " + std::to_string(first.lineNumber) + ": ";
    text += first.text;
    if (problems.size() > 1) text += " (and " + std::to_string(problems.size() - 1) + " more)";
    return text;
}

} // namespace

std::filesystem::path desktopSettingsFile() {
    std::filesystem::path dir = configDir();
    return dir.empty() ? dir : dir / "velkrane.ini";
}

DesktopSettings parseDesktopSettings(std::string_view text, std::string& problems) {
    IniDocument doc = parseIni(text);
    std::vector<IniProblem> all = doc.problems;
    DesktopSettings settings = fromDocument(doc, all);
    problems = summary(all);
    return settings;
}

DesktopSettings readDesktopSettings(const std::filesystem::path& file, std::string& warning) {
    warning.clear();
    IniDocument doc = readIniFile(file);
    std::vector<IniProblem> problems = doc.problems;
    DesktopSettings settings = fromDocument(doc, problems);
    if (!problems.empty())
        warning = "ignoring what cannot be used in " + file.string() + ": " + summary(problems);
    return settings;
}

std::string formatDesktopSettings(const DesktopSettings& settings) {
    const WindowSettings& w = settings.window;
    std::string text = "# Velkrane's desktop settings, written when the game ends.\n"
                       "[window]\n";
    if (w.width > 0 && w.height > 0) {
        text += "width = " + std::to_string(w.width) + "\n";
        text += "height = " + std::to_string(w.height) + "\n";
    }
    if (w.hasPosition) {
        text += "x = " + std::to_string(w.x) + "\n";
        text += "y = " + std::to_string(w.y) + "\n";
    }
    text += std::string("fullscreen = ") + (w.fullscreen ? "yes" : "no") + "\n";
    text += "\n[accessibility]\n"
            "# yes: the AWS horn flashes the AWS dial's ring, other sounds show a note\n"
            "# beside the clock.\n";
    text +=
        std::string("show_sounds = ") + (settings.accessibility.showSounds ? "yes" : "no") + "\n";
    text += "# yes: signals, restrictions, stops, the AWS warning and the messages are\n"
            "# spoken (through speech-dispatcher, or espeak-ng when it does not answer).\n";
    text += std::string("speech = ") + (settings.accessibility.speech ? "yes" : "no") + "\n";
    return text;
}

bool writeDesktopSettings(const std::filesystem::path& file, const DesktopSettings& settings,
                          std::string* error) {
    return writeTextFileAtomically(file, formatDesktopSettings(settings), error);
}

} // namespace vk::settings
