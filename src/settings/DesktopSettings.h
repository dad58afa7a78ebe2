#pragma once

#include <filesystem>
#include <string>

// The desktop program's own settings, kept in velkrane.ini in the config
// folder. A new setting adds a field here, a line to formatDesktopSettings and
// a read in readDesktopSettings; keys this build does not know are ignored.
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
    bool showSounds = false; // the speaker's sounds drawn on the cab as well
    bool speech = false;     // the run's announcements spoken

    bool operator==(const AccessibilitySettings&) const = default;
};

struct DesktopSettings {
    WindowSettings window;
    AccessibilitySettings accessibility;

    bool operator==(const DesktopSettings&) const = default;
};

// Sizes and positions outside these are taken for damage, not a window.
inline constexpr int minWindowSide = 64;
inline constexpr int maxWindowSide = 16384;
inline constexpr int maxWindowOffset = 32767;

// $XDG_CONFIG_HOME/velkrane/velkrane.ini; empty when there is no config folder.
std::filesystem::path desktopSettingsFile();

// Reads the file. A missing file gives the defaults silently; anything in it
// that cannot be used is left at its default and summed up in `warning` as
// one line naming the file (empty when all was well).
DesktopSettings readDesktopSettings(const std::filesystem::path& file, std::string& warning);
DesktopSettings parseDesktopSettings(std::string_view text, std::string& problems);

std::string formatDesktopSettings(const DesktopSettings& settings);
// Written whole through a temporary file, so a failed write keeps the old one.
bool writeDesktopSettings(const std::filesystem::path& file, const DesktopSettings& settings,
                          std::string* error = nullptr);

} // namespace vk::settings
