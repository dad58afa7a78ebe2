#pragma once

#include <filesystem>
#include <string>

// The desktop program's own settings, kept in velkrane.ini in the config
// folder. The file is the player's: the game reads it, warns about what it
// cannot use, and writes back only the values that changed in the game, line
// by line. A new setting adds a field here and a row to the table in
// DesktopSettings.cpp, which both reads and writes it.
namespace vk::settings {

struct WindowSettings {
    // 0 when not known: the window then opens at its usual size.
    int width = 0;
    int height = 0;
    bool hasPosition = false;
    int x = 0;
    int y = 0;
    bool fullscreen = false;

    bool operator==(const WindowSettings&) const = default;
};

// Settings beyond the original screens, for players who need them.
struct AccessibilitySettings {
    bool showSounds = false;    // the speaker's sounds drawn on the cab as well
    bool speech = false;        // the run's announcements spoken
    bool contrast = false;      // every colour shown raised to read on black
    bool largeBandText = false; // the band's text at twice the size

    bool operator==(const AccessibilitySettings&) const = default;
};

// The driver's coach: its advice in the band under the picture.
struct CoachSettings {
    bool show = true; // on for a player who has not chosen

    bool operator==(const CoachSettings&) const = default;
};

struct DesktopSettings {
    WindowSettings window;
    AccessibilitySettings accessibility;
    CoachSettings coach;

    bool operator==(const DesktopSettings&) const = default;
};

// Sizes and positions outside these are taken for damage, not a window.
inline constexpr int minWindowSide = 64;
inline constexpr int maxWindowSide = 16384;
inline constexpr int maxWindowOffset = 32767;

// $XDG_CONFIG_HOME/velkrane/velkrane.ini; empty when there is no config folder.
std::filesystem::path desktopSettingsFile();

// Reads the file. A missing file gives the defaults silently; anything in it
// that cannot be used (a bad value, an unknown key or section, a key given
// twice) is left at its default and summed up in `warning` as one line naming
// the file and the line (empty when all was well). A UTF-8 byte-order mark is
// accepted.
DesktopSettings readDesktopSettings(const std::filesystem::path& file, std::string& warning);
DesktopSettings parseDesktopSettings(std::string_view text, std::string& problems);

// The text with each setting whose value differs between `before` and
// `after` set to its value in `after` (setIniValue: one line each), every
// other line as it was. A setting `after` does not know is left alone.
std::string updateSettingsText(std::string_view text, const DesktopSettings& before,
                               const DesktopSettings& after);

// A new file holding these settings, with comments.
std::string formatDesktopSettings(const DesktopSettings& settings);

// Writes into the file what changed between `before` (as the game started)
// and `after`, reading the file again first so that it keeps every other
// line, even ones the player wrote while the game ran; a missing file is
// made. A file that exists but cannot be read is never written (false with a
// message). Written whole through a temporary file, following a link.
bool writeChangedSettings(const std::filesystem::path& file, const DesktopSettings& before,
                          const DesktopSettings& after, std::string* error = nullptr);

} // namespace vk::settings
