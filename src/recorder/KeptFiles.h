#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "recorder/Journal.h"

namespace vk::rec {

// The files a run may read besides its input: the saved games (VLRP.xxx) and
// score logs (VLRPLOG.xxx) of the folder it runs in. A recording keeps a copy
// of each, so that a continued game (and the log it appends to) replays the
// same. `skip` is the recording itself when it lies in that folder.
//
// The saved game of the suffix a run starts with and its score log come
// first, whatever else is there; past MaxKeptFiles the others are cut (in
// name order) and `warning` says so. False with `error` when the starting
// saved game or log is there but cannot be kept (not a regular file, too
// large, unreadable): its replay could not read what the run read.
bool keepGameFiles(const std::filesystem::path& dir, const std::filesystem::path& skip,
                   std::vector<KeptFile>& files, std::string& warning, std::string& error);

// The names of the starting suffix's saved game and score log.
inline constexpr const char* StartingSavedGame = "VLRP.SAV";
inline constexpr const char* StartingScoreLog = "VLRPLOG.SAV";

// True for a name keepGameFiles could have kept: the only names a replay
// will write, so a damaged recording cannot reach outside its folder.
bool isGameFileName(const std::string& name);

// Runs a replay in a folder of its own holding the kept files, so that it
// reads what the recorded run read and never overwrites the player's saved
// games. With an empty `keep` the folder is a new temporary one, removed
// afterwards; otherwise that folder is used (created if need be) and kept.
// A chosen folder must be new, empty, or one a replay made (it holds the
// mark ReplayMarkName): never a folder of the player's files.
inline constexpr const char* ReplayMarkName = ".velkrane-replay";

class ReplayFolder {
public:
    ReplayFolder() = default;
    ~ReplayFolder();
    ReplayFolder(const ReplayFolder&) = delete;
    ReplayFolder& operator=(const ReplayFolder&) = delete;

    // Makes the folder, writes the files and makes it the current folder.
    bool enter(const std::vector<KeptFile>& files, const std::filesystem::path& keep,
               std::string& error);
    // Goes back to the folder the program started in.
    void leave();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
    bool temporary_ = false;
    bool entered_ = false;
};

} // namespace vk::rec
