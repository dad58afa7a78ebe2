/*
 * Reads "key = value" files into a list of entries and a list of problems, and writes text files
 * by replacing them in one step. readIniFile collects the bytes under a size limit and passes them
 * to parseIni, which walks the text line by line and carries the current section along. Callers
 * then look entries up with find and convert the values with parseInteger or parseBoolean. Bad
 * input travels as problems or nullopt, while write errors come back as false with a message.
 */
#include "settings/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

namespace vk::settings {

namespace {

// Returns a view into the caller's text, empty when there is nothing but blanks. Counting '\r' as
// a blank lets files with CRLF line ends parse the same way.
std::string_view trim(std::string_view s) {
    const char* spaces = " \t\r\n";
    std::size_t first = s.find_first_not_of(spaces);
    if (first == std::string_view::npos) return {};
    std::size_t last = s.find_last_not_of(spaces);
    return s.substr(first, last - first + 1);
}

// Folds only A to Z, so the result does not depend on the locale; other bytes must match exactly.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool isPrintableText(std::string_view s) {
    // The unsigned type matters: as signed chars, UTF-8 bytes from 0x80 up would be negative and
    // fail the test against 0x20.
    for (unsigned char c : s) {
        if (c < 0x20 && c != '\t') return false;
    }
    return true;
}

} // namespace

const IniEntry* IniDocument::find(std::string_view section, std::string_view key) const {
    // Searching from the back makes the later of two duplicate keys win. The returned pointer
    // refers into entries, so it is good only while that vector is unchanged.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (equalsIgnoringCase(it->section, section) && equalsIgnoringCase(it->key, key))
            return &*it;
    }
    return nullptr;
}

IniDocument parseIni(std::string_view text) {
    IniDocument doc;
    std::string section;
    int lineNumber = 0;
    while (!text.empty()) {
        // Counted before any line is skipped, so blank lines and comments keep the reported
        // numbers in step with the file.
        ++lineNumber;
        std::size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        // The last line may have no newline. Without this case npos + 1 would wrap to 0 and the
        // same text would be read again for ever.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        std::string_view line = trim(raw);
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        if (!isPrintableText(line)) {
            doc.problems.push_back({lineNumber, "control characters in the line"});
            continue;
        }
        if (line.front() == '[') {
            // A lone "[" fails the first test, so the length size() - 2 is not computed for a
            // one-character line. "[ ]" fails the second.
            if (line.back() != ']' || trim(line.substr(1, line.size() - 2)).empty()) {
                doc.problems.push_back({lineNumber, "a section header is \"[name]\""});
                continue;
            }
            section = std::string(trim(line.substr(1, line.size() - 2)));
            continue;
        }
        // The first '=' splits the line, so "a = b = c" gives the key "a" and the value "b = c".
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            doc.problems.push_back({lineNumber, "expected \"key = value\""});
            continue;
        }
        std::string_view key = trim(line.substr(0, eq));
        if (key.empty()) {
            doc.problems.push_back({lineNumber, "the key before '=' is empty"});
            continue;
        }
        doc.entries.push_back(
            {lineNumber, section, std::string(key), std::string(trim(line.substr(eq + 1)))});
    }
    return doc;
}

IniDocument readIniFile(const std::filesystem::path& path, bool* existed) {
    if (existed) *existed = false;
    // O_NONBLOCK so a named pipe in the file's place cannot hang the start.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        IniDocument doc;
        // A missing file is the normal state before the first save, so it is not a problem.
        if (errno != ENOENT) doc.problems.push_back({0, std::strerror(errno)});
        return doc;
    }
    if (existed) *existed = true;
    IniDocument doc;
    struct stat st {};
    // Asking the open descriptor rather than the path makes sure the check applies to the very
    // file that is read below.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        doc.problems.push_back({0, "not a regular file"});
        return doc;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > maxIniFileBytes) {
        ::close(fd);
        doc.problems.push_back({0, "file too large"});
        return doc;
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            doc.problems.push_back({0, std::strerror(errno)});
            return doc;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        // The file may grow after fstat, so the limit is checked again on what was really read.
        if (text.size() > maxIniFileBytes) {
            ::close(fd);
            doc.problems.push_back({0, "file too large"});
            return doc;
        }
    }
    ::close(fd);
    return parseIni(text);
}

bool writeTextFileAtomically(const std::filesystem::path& path, std::string_view text,
                             std::string* error) {
    auto fail = [&](const std::string& message) {
        if (error) *error = message;
        return false;
    };
    std::error_code ec;
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) return fail(path.parent_path().string() + ": " + ec.message());
    }
    // The temporary file lies in the same folder because rename cannot move a file between file
    // systems.
    std::filesystem::path temp = path;
    temp += ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail(temp.string() + ": " + std::strerror(errno));
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The message is built before close and unlink, since either may change errno.
            std::string message = temp.string() + ": " + std::strerror(errno);
            ::close(fd);
            ::unlink(temp.c_str());
            return fail(message);
        }
        // write may accept only part of the text; the next round continues from here.
        done += static_cast<std::size_t>(n);
    }
    // close can report a write error that came late, so the old file is not replaced until it has
    // succeeded.
    if (::close(fd) != 0) {
        std::string message = temp.string() + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return fail(message);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        std::string message = path.string() + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return fail(message);
    }
    return true;
}

std::optional<long> parseInteger(std::string_view value, long min, long max) {
    long result = 0;
    const char* first = value.data();
    const char* last = value.data() + value.size();
    auto [ptr, ec] = std::from_chars(first, last, result);
    // from_chars reports overflow through ec and stops at the first character it cannot use, so
    // "12px" fails because ptr is not at the end. A leading '+' is refused; "-5" is accepted.
    if (ec != std::errc{} || ptr != last || value.empty()) return std::nullopt;
    if (result < min || result > max) return std::nullopt;
    return result;
}

std::optional<bool> parseBoolean(std::string_view value) {
    for (const char* yes : {"on", "yes", "true", "1"}) {
        if (equalsIgnoringCase(value, yes)) return true;
    }
    for (const char* no : {"off", "no", "false", "0"}) {
        if (equalsIgnoringCase(value, no)) return false;
    }
    return std::nullopt;
}

} // namespace vk::settings
