/*
 * Copies saved games and score logs from a folder into memory, and writes such copies into the
 * folder a replay runs in. Both directions pass each name through the same filter, so what one
 * side keeps the other accepts. Entering a replay folder changes the current directory of the
 * whole process; leaving changes it back first and then deletes the folder if it was a temporary
 * one. The destructor leaves too, which also clears up after an entry that failed halfway.
 */
#include "recorder/KeptFiles.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace vk::rec {

namespace fs = std::filesystem;

bool isGameFileName(const std::string& name) {
    if (name.size() > 12) return false;
    for (char c : name) {
        const bool plain =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.';
        if (!plain) return false;
    }
    const auto startsWith = [&](const char* prefix) {
        return name.rfind(prefix, 0) == 0 && name.size() > std::char_traits<char>::length(prefix);
    };
    // One to three characters must follow the prefix: "VLRPLOG.12" leaves "12" and passes,
    // "VLRP.ABCD" leaves four and fails. A name with neither prefix, or with nothing after it,
    // gets "." here, which the dot test below refuses.
    const std::string rest = startsWith("VLRPLOG.") ? name.substr(8)
                             : startsWith("VLRP.")  ? name.substr(5)
                                                    : std::string(".");
    // The recording's own default name is never a saved game.
    return rest.size() <= 3 && rest.find('.') == std::string::npos && name != "VLRP.REC";
}

namespace {

// Takes a file of exactly MaxKeptFileBytes and refuses one a byte longer. On false, bytes may hold
// a partial read, which the caller drops.
bool readKept(const fs::path& path, std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    char buffer[4096];
    std::size_t n = 0;
    bool ok = true;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.append(buffer, n);
        if (bytes.size() > MaxKeptFileBytes) {
            ok = false;
            break;
        }
    }
    if (std::ferror(file)) ok = false;
    std::fclose(file);
    return ok;
}

} // namespace

std::vector<KeptFile> keepGameFiles(const fs::path& dir, const fs::path& skip) {
    std::vector<KeptFile> files;
    std::error_code ec;
    // Resolved paths are compared, so a skip given relatively or through a link still matches.
    const fs::path skipped = skip.empty() ? fs::path() : fs::weakly_canonical(skip, ec);
    fs::directory_iterator it(dir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!isGameFileName(name) || !it->is_regular_file(ec)) continue;
        if (!skipped.empty() && fs::weakly_canonical(it->path(), ec) == skipped) continue;
        KeptFile file;
        file.name = name;
        if (readKept(it->path(), file.bytes)) files.push_back(std::move(file));
    }
    // The folder's order is the file system's; the recording's is fixed.
    std::sort(files.begin(), files.end(),
              [](const KeptFile& a, const KeptFile& b) { return a.name < b.name; });
    // Cut after the sort, so which names stay does not depend on the directory's order.
    if (files.size() > MaxKeptFiles) files.resize(MaxKeptFiles);
    return files;
}

ReplayFolder::~ReplayFolder() {
    leave();
}

bool ReplayFolder::enter(const std::vector<KeptFile>& files, const fs::path& keep,
                         std::string& error) {
    std::error_code ec;
    previous_ = fs::current_path(ec);
    if (keep.empty()) {
        std::string pattern = (fs::temp_directory_path(ec) / "velkrane-replay-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            error = "cannot make a folder for the replay";
            return false;
        }
        path_ = pattern;
        temporary_ = true;
    } else {
        // Made absolute so that path_ still names the folder once the current directory has moved.
        path_ = fs::absolute(keep, ec);
        fs::create_directories(path_, ec);
        if (!fs::is_directory(path_, ec)) {
            error = "cannot make the replay folder " + keep.string();
            return false;
        }
    }
    for (const KeptFile& f : files) {
        if (!isGameFileName(f.name)) continue;
        std::FILE* out = std::fopen((path_ / f.name).c_str(), "wb");
        bool ok =
            out != nullptr && std::fwrite(f.bytes.data(), 1, f.bytes.size(), out) == f.bytes.size();
        // Closing flushes the last buffered bytes, so a full disk may show up here first.
        if (out != nullptr && std::fclose(out) != 0) ok = false;
        if (!ok) {
            error = "cannot write " + f.name + " in the replay folder";
            return false;
        }
    }
    fs::current_path(path_, ec);
    if (ec) {
        error = "cannot enter the replay folder";
        return false;
    }
    entered_ = true;
    return true;
}

void ReplayFolder::leave() {
    std::error_code ec;
    // Clearing both flags makes a second call, such as the destructor's, do nothing.
    if (entered_) fs::current_path(previous_, ec);
    entered_ = false;
    if (temporary_) fs::remove_all(path_, ec);
    temporary_ = false;
}

} // namespace vk::rec
