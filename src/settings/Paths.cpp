/*
 * Builds the config and data folder paths from the environment, preferring an absolute XDG
 * variable over a folder under HOME, and creates nothing on disk.
 */
#include "settings/Paths.h"

#include <cstdlib>

namespace vk::settings {

namespace {

// A relative value in an XDG variable is invalid and must be ignored.
std::filesystem::path absoluteFromEnv(const char* name) {
    const char* value = std::getenv(name);
    // An empty variable fails here too, as its first character is the terminator.
    if (value == nullptr || value[0] != '/') return {};
    return std::filesystem::path(value);
}

std::filesystem::path baseDir(const char* xdgName, const char* homeRelative) {
    std::filesystem::path base = absoluteFromEnv(xdgName);
    if (base.empty()) {
        std::filesystem::path home = absoluteFromEnv("HOME");
        // Going on without a home would yield a relative path.
        if (home.empty()) return {};
        base = home / homeRelative;
    }
    return base / "velkrane";
}

} // namespace

std::filesystem::path configDir() {
    return baseDir("XDG_CONFIG_HOME", ".config");
}

std::filesystem::path dataDir() {
    return baseDir("XDG_DATA_HOME", ".local/share");
}

} // namespace vk::settings
