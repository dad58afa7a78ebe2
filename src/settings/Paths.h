#pragma once

#include <filesystem>

// Where the desktop program keeps its files, after the XDG base directories.
// Nothing of the simulation uses these: the game itself works in whatever
// folder it is started in.
namespace vk::settings {

// $XDG_CONFIG_HOME/velkrane, else $HOME/.config/velkrane; empty when neither
// variable gives an absolute path.
std::filesystem::path configDir();

// $XDG_DATA_HOME/velkrane, else $HOME/.local/share/velkrane; empty likewise.
std::filesystem::path dataDir();

} // namespace vk::settings
