/*
 * Collects the saved games and score logs of a folder into memory for a recording, and lays them
 * out again in a separate folder where a replay can run. One name test serves both directions: it
 * picks what is gathered and filters what is written back. Entering a replay folder prepares and
 * marks it, writes the files and changes the current folder as its last step; leaving undoes this
 * in reverse. While a temporary folder exists, file-level state shared with a signal handler lets
 * the folder be removed if the process is killed by a signal.
 */
#include "recorder/KeptFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifndef __EMSCRIPTEN__
#include <sys/syscall.h>
#endif
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstring>

#include <cerrno>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace vk::rec {

namespace fs = std::filesystem;

bool isGameFileName(const std::string& name) {
    if (name.size() > 12) return false;
    // With only ASCII letters, digits and dots let through, a name can hold no slash, so joining
    // it to a folder cannot lead elsewhere.
    for (char c : name) {
        const bool plain =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.';
        if (!plain) return false;
    }
    // The name must be longer than the prefix, so a bare "VLRP." with no suffix does not match.
    const auto startsWith = [&](const char* prefix) {
        return name.rfind(prefix, 0) == 0 && name.size() > std::char_traits<char>::length(prefix);
    };
    // A name with neither prefix becomes ".", which the dot test below rejects. "VLRPLOG.SAV"
    // leaves "SAV" and passes; "VLRP.SAVE" leaves four characters and "VLRP.A.B" leaves "A.B", so
    // both fail.
    const std::string rest = startsWith("VLRPLOG.") ? name.substr(8)
                             : startsWith("VLRP.")  ? name.substr(5)
                                                    : std::string(".");
    // The recording's own default name is never a saved game.
    return rest.size() <= 3 && rest.find('.') == std::string::npos && name != "VLRP.REC";
}

namespace {

// Only after Read does the byte string hold the whole file; after TooLarge or a failed read it may
// hold a part, which the caller drops.
enum class Kept { Read, NotRegular, TooLarge, Unreadable };

// A kept file is read as the game reads a saved game: a regular file only,
// opened without waiting, so that a named pipe cannot hang the start.
Kept readKept(const fs::path& path, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Kept::Unreadable;
    struct stat st {};
    // The type is checked on the open descriptor, not the path, so the file tested is the very one
    // that is read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Kept::NotRegular;
    }
    Kept result = Kept::Read;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result = Kept::Unreadable;
            break;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        // Checked after every block, so a huge file costs at most one 4096-byte buffer beyond the
        // limit before reading stops.
        if (bytes.size() > MaxKeptFileBytes) {
            result = Kept::TooLarge;
            break;
        }
    }
    ::close(fd);
    return result;
}

bool isStartingFile(const std::string& name) {
    return name == StartingSavedGame || name == StartingScoreLog;
}

} // namespace

bool keepGameFiles(const fs::path& dir, const fs::path& skip, std::vector<KeptFile>& files,
                   std::string& warning, std::string& error) {
    files.clear();
    warning.clear();
    std::error_code ec;
    // Resolved to canonical form so that the recording is recognised however its path was spelled.
    // This matters when it was given a name that passes for a saved game; the default name is
    // already refused by isGameFileName.
    const fs::path skipped = skip.empty() ? fs::path() : fs::weakly_canonical(skip, ec);
    std::vector<std::string> names;
    // A folder that cannot be opened sets ec, the loop does not run, and the result is success
    // with no files.
    fs::directory_iterator it(dir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!isGameFileName(name)) continue;
        std::error_code own;
        if (!skipped.empty() && fs::weakly_canonical(it->path(), own) == skipped) continue;
        names.push_back(name);
    }
    // The starting suffix's files first, then the others in name order (the
    // folder's order is the file system's; the recording's is fixed).
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const bool sa = isStartingFile(a);
        const bool sb = isStartingFile(b);
        return sa != sb ? sa : a < b;
    });
    // Counts only files that were read successfully but found no room, so unreadable ones do not
    // swell the number in the warning.
    std::size_t others = 0;
    for (const std::string& name : names) {
        KeptFile file;
        file.name = name;
        const Kept got = readKept(dir / name, file.bytes);
        if (got != Kept::Read) {
            // A starting file that does not exist is no error: it never got into the list of
            // names. This branch is for one that is there but cannot be kept.
            if (isStartingFile(name)) {
                error = name + " cannot be kept with the recording (" +
                        (got == Kept::NotRegular ? "not a regular file"
                         : got == Kept::TooLarge ? "larger than 1 MiB"
                                                 : "cannot be read") +
                        "), so its replay could not read what this run reads";
                files.clear();
                return false;
            }
            continue; // the game cannot read it either
        }
        if (files.size() == MaxKeptFiles) {
            ++others;
            continue;
        }
        files.push_back(std::move(file));
    }
    if (others > 0) {
        warning = "the folder holds more than " + std::to_string(MaxKeptFiles) +
                  " saved games and score logs; the recording keeps " +
                  std::to_string(MaxKeptFiles) + " (" + StartingSavedGame + " and " +
                  StartingScoreLog + " among them) and leaves out " + std::to_string(others) +
                  ": a run that changes its suffix to one of those will not replay";
    }
    // The first sort decided who gets a place; this one puts the kept files in plain name order,
    // so the starting files lose their lead here.
    std::sort(files.begin(), files.end(),
              [](const KeptFile& a, const KeptFile& b) { return a.name < b.name; });
    return true;
}

namespace {

#ifdef __EMSCRIPTEN__
// In the browser no signal ends the program; the folder is in its memory.
void watchTempFolder(const fs::path&) {}
void unwatchTempFolder() {}
#else
// A temporary replay folder is removed when the program is ended by a signal
// too. The handler does only what a signal handler may: it lists the folder
// with the system call itself, unlinks, removes the folder, then lets the
// signal take its usual course.
char tempFolder[4096];
// Tells the handler that tempFolder holds a complete path. It is the one flag both the handler and
// normal code write, hence its type.
volatile std::sig_atomic_t tempFolderSet = 0;
constexpr int cleanedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction previousActions[4];
bool handlersSet = false;

void removeTempFolderNow() {
    if (!tempFolderSet) return;
    const int fd = ::open(tempFolder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        alignas(8) char buffer[4096];
        for (;;) {
            const long n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
            if (n <= 0) break;
            for (long at = 0; at < n;) {
                // Matches the record layout that getdents64 fills in; name really runs on past its
                // one declared character, and reclen gives the distance to the next record.
                struct Dirent {
                    std::uint64_t ino;
                    std::int64_t off;
                    unsigned short reclen;
                    unsigned char type;
                    char name[1];
                };
                const auto* d = reinterpret_cast<const Dirent*>(buffer + at);
                const bool dots = d->name[0] == '.' &&
                                  (d->name[1] == '\0' || (d->name[1] == '.' && d->name[2] == '\0'));
                // With flags 0 this removes files and links but not subfolders; the rmdir below
                // succeeds only once the folder is empty.
                if (!dots) ::unlinkat(fd, d->name, 0);
                at += d->reclen;
            }
        }
        ::close(fd);
    }
    ::rmdir(tempFolder);
    tempFolderSet = 0;
}

// The signal is blocked while its own handler runs, so the raised one is delivered on return, by
// then with the default action, and the process ends with the status that signal normally gives.
void onSignal(int sig) {
    removeTempFolderNow();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void watchTempFolder(const fs::path& path) {
    const std::string text = path.string();
    // A path that does not fit with its terminating zero is left unwatched; leave() still removes
    // that folder in a normal exit.
    if (text.size() >= sizeof tempFolder) return;
    std::memcpy(tempFolder, text.c_str(), text.size() + 1);
    // Set after the path is copied and before any handler is installed, so a handler never sees a
    // half-written path.
    tempFolderSet = 1;
    // Only signals nobody else handles: a window's own quit on Ctrl-C stays.
    for (std::size_t i = 0; i < 4; ++i) {
        struct sigaction now {};
        ::sigaction(cleanedSignals[i], nullptr, &now);
        previousActions[i] = now;
        // An ignored signal is also left alone, not just one with a handler.
        if (now.sa_handler != SIG_DFL) continue;
        struct sigaction act {};
        act.sa_handler = onSignal;
        sigemptyset(&act.sa_mask);
        ::sigaction(cleanedSignals[i], &act, nullptr);
    }
    handlersSet = true;
}

void unwatchTempFolder() {
    tempFolderSet = 0;
    if (!handlersSet) return;
    for (std::size_t i = 0; i < 4; ++i) {
        struct sigaction now {};
        ::sigaction(cleanedSignals[i], nullptr, &now);
        // A handler that someone else installed in the meantime stays; only our own is replaced by
        // the saved action.
        if (now.sa_handler == onSignal)
            ::sigaction(cleanedSignals[i], &previousActions[i], nullptr);
    }
    handlersSet = false;
}
#endif

} // namespace

ReplayFolder::~ReplayFolder() {
    leave();
}

bool ReplayFolder::enter(const std::vector<KeptFile>& files, const fs::path& keep,
                         std::string& error) {
    std::error_code ec;
    previous_ = fs::current_path(ec);
    if (keep.empty()) {
        // mkdtemp overwrites the six X's in this string, so afterwards pattern holds the real
        // folder name.
        std::string pattern = (fs::temp_directory_path(ec) / "velkrane-replay-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            error = "cannot make a folder for the replay";
            return false;
        }
        // Absolute: the replay runs inside it, and a relative TMPDIR would
        // name another place from there.
        path_ = fs::absolute(pattern, ec);
        // Set only once the folder has been made here, because leave() deletes the whole tree on
        // the strength of this flag.
        temporary_ = true;
        watchTempFolder(path_);
    } else {
        path_ = fs::absolute(keep, ec);
        // symlink_status looks at the link itself, so a dangling link counts as present and is
        // refused, while a link to a folder is accepted.
        if (fs::exists(fs::symlink_status(path_, ec)) && !fs::is_directory(path_, ec)) {
            error = "the replay folder " + keep.string() + " is there and is not a folder";
            return false;
        }
        // The replay writes its saved games and score log there: never over
        // the player's own.
        if (fs::is_directory(path_, ec) && !fs::exists(path_ / ReplayMarkName, ec)) {
            bool gameFiles = false;
            bool empty = true;
            for (fs::directory_iterator it(path_, ec), end; !ec && it != end; it.increment(ec)) {
                empty = false;
                if (isGameFileName(it->path().filename().string())) gameFiles = true;
            }
            if (gameFiles || !empty) {
                error = "the replay folder " + keep.string() +
                        (gameFiles ? " holds saved games or score logs"
                                   : " is not empty and was not made by a replay") +
                        "; a replay writes its own there, so name a new or empty folder";
                return false;
            }
        }
        fs::create_directories(path_, ec);
        if (!fs::is_directory(path_, ec)) {
            error = "cannot make the replay folder " + keep.string();
            return false;
        }
        // What an earlier replay left there must not be read by this one.
        std::vector<fs::path> old;
        // Paths are gathered first and removed afterwards, since changing a folder during
        // iteration leaves it unspecified what the iterator sees. The prefix test is wider than
        // isGameFileName and also catches VLRP.REC.
        for (fs::directory_iterator it(path_, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->path().filename().string().rfind("VLRP", 0) == 0) old.push_back(it->path());
        }
        for (const fs::path& p : old)
            fs::remove(p, ec);
    }
    {
        // The mark goes in before any game file, so a folder whose filling breaks off halfway is
        // still accepted next time.
        std::FILE* mark = std::fopen((path_ / ReplayMarkName).c_str(), "wb");
        bool ok = mark != nullptr && std::fputs("made by a replay of a recorded run\n", mark) >= 0;
        // Buffered text may reach the disk only at fclose, so its result counts as part of the
        // write.
        if (mark != nullptr && std::fclose(mark) != 0) ok = false;
        if (!ok) {
            error = "cannot write in the replay folder " + path_.string();
            leave();
            return false;
        }
    }
    for (const KeptFile& f : files) {
        if (!isGameFileName(f.name)) continue;
        // Never through a link or into a pipe left in a reused folder.
        const int fd =
            ::open((path_ / f.name).c_str(),
                   O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        struct stat st {};
        bool ok = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        std::size_t done = 0;
        // A write may take only part of the data, so done moves on by what was accepted; an empty
        // file skips the loop and is simply created. Zero counts as failure, which keeps the loop
        // from spinning.
        while (ok && done < f.bytes.size()) {
            const ssize_t n = ::write(fd, f.bytes.data() + done, f.bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0)
                ok = false;
            else
                done += static_cast<std::size_t>(n);
        }
        if (fd >= 0 && ::close(fd) != 0) ok = false;
        if (!ok) {
            error = "cannot write " + f.name + " in the replay folder";
            leave();
            return false;
        }
    }
    // Changed last, so on any earlier failure the process is still in its original folder.
    fs::current_path(path_, ec);
    if (ec) {
        error = "cannot enter the replay folder";
        leave();
        return false;
    }
    entered_ = true;
    return true;
}

void ReplayFolder::leave() {
    std::error_code ec;
    // Step out before deleting, so the process is not left in a removed folder. With both flags
    // cleared, a second call, such as the destructor's after an explicit one, does nothing.
    if (entered_) fs::current_path(previous_, ec);
    entered_ = false;
    if (temporary_) {
        unwatchTempFolder();
        fs::remove_all(path_, ec);
    }
    temporary_ = false;
}

} // namespace vk::rec
