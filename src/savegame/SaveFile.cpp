#include "savegame/SaveFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "core/FileLinks.h"
#include "core/StateCodes.h"
#include "operations/Timekeeping.h"
#include "shell/MessageLine.h"

namespace vk {

void afterSavedGameLoaded(SimState& s) {
    s.lastScoreShown = static_cast<Int16>(s.score - 1);
    s.lastTickDelay = s.tickDelay;
    s.lastClockRateShown = static_cast<Int16>(s.clockRate + 1);
    updateTimingText(s);
    if (s.brakeStep == 0) s.lastBrakeShown = 5;
    if (s.powerNotch == 2) s.lastPowerShown = 0;
    if (s.signalAspect == aspect::Clear) s.lastAspectShown = aspect::Danger;
    // Another code than the one shown, so the message is drawn afresh.
    if (s.displayMode == message::Running) s.lastDisplayModeShown = message::HeldAtRed;
    s.resyncFieldStage = true;
}

void saveGame(Game& game) {
    const std::string text = formatSavedGame(game.state);
    const bool written = writeSavedGameFile(game.state, text);
    game.platform.filesWritten();
    if (!written) showMessage(game, "Unable to write file - disk may be full");
}

namespace {

// A saved game is a few kilobytes; anything far larger is not one.
constexpr long maxSavedGameBytes = 1 << 20;

enum class ReadResult { Read, Missing, Damaged };

// Only a regular file is a saved game. O_NONBLOCK keeps a named pipe in its
// place from holding the start-up dialog for ever.
ReadResult readWholeFile(const char* name, std::string& text) {
    const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return ReadResult::Missing;
    ReadResult result = ReadResult::Read;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxSavedGameBytes) {
        ::close(fd);
        return ReadResult::Damaged;
    }
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result = ReadResult::Damaged;
            break;
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        // The file may grow while it is read.
        if (static_cast<long>(text.size()) > maxSavedGameBytes) {
            result = ReadResult::Damaged;
            break;
        }
    }
    ::close(fd);
    return result;
}

bool writeAll(int fd, std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

bool writeSavedGameFile(const SimState& state, std::string_view text) {
    const std::string target = fileBehindLinks(state.saveFileName.c_str());
    const bool besideLink = target != state.saveFileName.view();
    const std::string temp =
        besideLink ? target + ".new" : std::string(savedGameTempName(state).view());
    // The new file keeps the permission bits of the one it replaces.
    struct stat old {};
    const bool hadOld = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                          hadOld ? (old.st_mode & 07777) : 0666);
    if (fd < 0) return false;
    // Held until the rename, so that a game starting meanwhile in the same
    // folder does not take this file for one left by a killed save.
    ::flock(fd, LOCK_EX | LOCK_NB);
    bool ok = writeAll(fd, text);
    if (ok && hadOld) ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    // On disk before it replaces the old file, so a crash leaves one or the other.
    if (ok) ok = ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    // Only a complete file replaces the old one.
    if (ok) ok = ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

std::string_view loadResultMessage(LoadResult result) {
    switch (result) {
    case LoadResult::VersionChanged:
        return "Can't continue - version of program has changed";
    case LoadResult::Damaged:
        return "Can't continue - saved file is damaged";
    case LoadResult::Loaded:
        break;
    }
    return {};
}

namespace {

// "VLRP.SAV" for programCode VLRP: the saved game's name for some suffix
// (three capitals or digits, as the options make it).
bool isSavedGameName(std::string_view name, std::string_view programCode) {
    if (name.size() != programCode.size() + 4 || name.substr(0, programCode.size()) != programCode)
        return false;
    if (name[programCode.size()] != '.') return false;
    for (char c : name.substr(programCode.size() + 1))
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// Removes one temporary file if it is a plain file no save is writing.
bool removeIfStale(const std::string& name) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    bool removed = false;
    struct stat held {};
    struct stat now {};
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(name.c_str(), &now) == 0 && now.st_ino == held.st_ino && now.st_dev == held.st_dev)
        removed = ::unlink(name.c_str()) == 0;
    ::close(fd);
    return removed;
}

} // namespace

bool removeStaleSaveTemporaries(const SimState& state) {
    const std::string_view code = state.programCode.view();
    if (code.empty()) return false;
    DIR* dir = ::opendir(".");
    if (dir == nullptr) return false;
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        constexpr std::string_view newEnd = ".new";
        if (name.size() > newEnd.size() && name.substr(name.size() - newEnd.size()) == newEnd &&
            isSavedGameName(name.substr(0, name.size() - newEnd.size()), code)) {
            stale.emplace_back(name);
        } else if (isSavedGameName(name, code)) {
            // A saved game kept elsewhere through a link is saved beside its target.
            const std::string target = fileBehindLinks(std::string(name));
            if (target != name) stale.push_back(target + ".new");
        }
    }
    ::closedir(dir);
    bool removed = false;
    for (const std::string& name : stale)
        removed = removeIfStale(name) || removed;
    return removed;
}

void loadGame(Game& game, bool skipVersionCheck) {
    std::string text;
    const ReadResult read = readWholeFile(game.state.saveFileName.c_str(), text);
    if (read == ReadResult::Missing) {
        showMessage(game, "Saved file not found");
        return;
    }
    // Read into a copy: the run takes nothing over unless the whole file is good.
    auto copy = std::make_unique<SimState>(game.state);
    const LoadResult result = read == ReadResult::Read
                                  ? parseSavedGame(text, *copy, skipVersionCheck)
                                  : LoadResult::Damaged;
    if (result != LoadResult::Loaded) {
        showMessage(game, loadResultMessage(result));
        return;
    }
    afterSavedGameLoaded(*copy);
    game.state = *copy;
}

} // namespace vk
