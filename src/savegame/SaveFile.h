#pragma once

#include <string>
#include <string_view>

#include "core/FixedText.h"
#include "core/Game.h"

namespace vk {

void saveGame(Game& game);
void loadGame(Game& game, bool skipVersionCheck);

// The revision stamp of line 1; a file with another stamp is not continued.
inline constexpr std::string_view savedGameStamp = "Revised     18 Nov 1997";

// The whole saved file for a state, CR LF line ends included.
std::string formatSavedGame(const SimState& state);

enum class LoadResult { Loaded, VersionChanged, Damaged };

// Reads a saved file's text over `into`. On Loaded every field of the file
// has been taken over; on any other result `into` may be partly written, so
// callers read into a copy (loadGame does).
LoadResult parseSavedGame(std::string_view text, SimState& into, bool skipVersionCheck);

// The message the start-up dialog shows for a file that does not load (empty
// for Loaded). A page that takes a file from the player says the same.
std::string_view loadResultMessage(LoadResult result);

// What loadGame sets after a successful read: the display caches that make
// the cab redraw, the rebuilt timing text and the Class 47 field resync.
void afterSavedGameLoaded(SimState& state);

// The name the save is written under before it replaces saveFileName.
FixedText<12> savedGameTempName(const SimState& state);

// Writes text to saveFileName through the temporary file; false (and the old
// file untouched) when any write, the close or the rename fails.
bool writeSavedGameFile(const SimState& state, std::string_view text);

// Removes, from the current folder, the temporary files that saves killed
// before their rename left behind (each saved game's name with ".new", beside
// a link's target for a saved game that is a link), and nothing else: only
// plain files of exactly those names that no running save holds. True when
// one was removed.
bool removeStaleSaveTemporaries(const SimState& state);

} // namespace vk
