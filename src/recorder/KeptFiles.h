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
std::vector<KeptFile> keepGameFiles(const std::filesystem::path& dir,
                                    const std::filesystem::path& skip);

// True for a name keepGameFiles could have kept: the only names a replay
// will write, so a damaged recording cannot reach outside its folder.
bool isGameFileName(const std::string& name);

// Runs a replay in a folder of its own holding the kept files, so that it
// reads what the recorded run read and never overwrites the player's saved
// games. With an empty `keep` the folder is a new temporary one, removed
// afterwards; otherwise that folder is used (created if need be) and kept.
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
