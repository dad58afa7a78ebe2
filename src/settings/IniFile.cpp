/*
 * Turns settings text into entries, section headers and problems, changes one value inside such
 * text, and moves whole files to and from disk. parseIni and setIniValue both walk the text with
 * forEachLine and judge each line with classify, so the reader and the editor agree on what counts
 * as a header or an entry. classify hands back views into the caller's text, which parseIni copies
 * into its document and setIniValue turns into offsets for splicing. File functions report failure
 * through a message and a return value, and the value parsers return nothing for input they do not
 * accept.
 */
#include "settings/IniFile.h"

#include "core/FileLinks.h"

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

// Counts '\r' as a blank, which is how a CR LF line loses its CR. Text of nothing but blanks gives
// a view with no position in `s`, so code that needs the place of an empty value must work it out
// itself, as classify does.
std::string_view trim(std::string_view s) {
    const char* spaces = " \t\r\n";
    std::size_t first = s.find_first_not_of(spaces);
    if (first == std::string_view::npos) return {};
    std::size_t last = s.find_last_not_of(spaces);
    return s.substr(first, last - first + 1);
}

// Folds only A to Z, whatever the locale; bytes of non-ASCII letters must match exactly.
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
    // Read as unsigned so that UTF-8 bytes from 0x80 up pass instead of comparing as negative
    // numbers.
    for (unsigned char c : s) {
        if (c < 0x20 && c != '\t') return false;
    }
    return true;
}

// One line of a settings file, the same for the reader and the editor.
struct Line {
    enum class Kind { Blank, Header, Entry, Bad };
    Kind kind = Kind::Blank;
    std::string_view name;  // the section's or the key's, views into the line
    std::string_view value; // an entry's
    // Points at a string literal, so it outlives the text; set only for a Bad line.
    const char* problem = "";
};

// The views in the result point into `raw` and last no longer than its text. A comment must fill
// its own line: "a = 1 ; x" has the value "1 ; x".
Line classify(std::string_view raw) {
    Line out;
    const std::string_view line = trim(raw);
    if (line.empty() || line.front() == '#' || line.front() == ';') return out;
    // Bad until a form is recognised, so each early return below only has to give its reason.
    out.kind = Line::Kind::Bad;
    if (!isPrintableText(line)) {
        out.problem = "control characters in the line";
        return out;
    }
    if (line.front() == '[') {
        // A lone "[" already fails the first test, so size() - 2 is not reached with a length of
        // 1, where it would wrap round.
        if (line.back() != ']' || trim(line.substr(1, line.size() - 2)).empty()) {
            out.problem = "a section header is \"[name]\"";
            return out;
        }
        out.kind = Line::Kind::Header;
        out.name = trim(line.substr(1, line.size() - 2));
        return out;
    }
    // The first '=' divides the line, so a value may itself contain '='.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
        out.problem = "expected \"key = value\"";
        return out;
    }
    out.name = trim(line.substr(0, eq));
    if (out.name.empty()) {
        out.problem = "the key before '=' is empty";
        return out;
    }
    out.kind = Line::Kind::Entry;
    out.value = trim(line.substr(eq + 1));
    // An empty value's place is just after the '=' (and its blanks).
    if (out.value.empty()) {
        // setIniValue measures where the value begins, so even an empty one must point into the
        // line. For "key =" the '=' is at 4 and the view is empty at 5, the line's end.
        std::size_t at = eq + 1;
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        out.value = line.substr(at, 0);
    }
    return out;
}

// Calls f(line without its '\n', offset of the line in text) for each line.
// A UTF-8 byte-order mark before the first line is not part of it.
template <typename F> void forEachLine(std::string_view text, F&& f) {
    // Offsets count from the start of the whole text, byte-order mark included, so they can be
    // used to cut it.
    std::size_t offset = 0;
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (text.substr(0, bom.size()) == bom) offset = bom.size();
    while (offset < text.size()) {
        std::size_t end = text.find('\n', offset);
        if (end == std::string_view::npos) end = text.size();
        f(text.substr(offset, end - offset), offset);
        // Without a final '\n' this passes size() and ends the loop; after a final '\n' it equals
        // size(), so no extra empty line is reported.
        offset = end + 1;
    }
}

} // namespace

const IniEntry* IniDocument::find(std::string_view section, std::string_view key) const {
    // Entries are in file order, so searching from the back makes the last of several equal keys
    // win. The pointer is into `entries` and holds only while that vector is unchanged.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (equalsIgnoringCase(it->section, section) && equalsIgnoringCase(it->key, key))
            return &*it;
    }
    return nullptr;
}

IniDocument parseIni(std::string_view text) {
    IniDocument doc;
    std::string section;
    // Blank and bad lines count too, so the numbers match what an editor shows.
    int lineNumber = 0;
    forEachLine(text, [&](std::string_view raw, std::size_t) {
        ++lineNumber;
        const Line line = classify(raw);
        switch (line.kind) {
        case Line::Kind::Blank:
            break;
        // A bad header leaves `section` as it was, so entries after it still belong to the section
        // before; setIniValue treats them the same way.
        case Line::Kind::Bad:
            doc.problems.push_back({lineNumber, line.problem});
            break;
        case Line::Kind::Header:
            section = std::string(line.name);
            doc.sections.push_back({lineNumber, section});
            break;
        case Line::Kind::Entry:
            doc.entries.push_back(
                {lineNumber, section, std::string(line.name), std::string(line.value)});
            break;
        }
    });
    return doc;
}

std::string setIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value) {
    const std::size_t firstEnd = text.find('\n');
    // The first line decides for the whole text; text without any '\n' gets LF.
    const std::string_view eol =
        firstEnd != std::string_view::npos && firstEnd > 0 && text[firstEnd - 1] == '\r' ? "\r\n"
                                                                                         : "\n";
    // Where the key's line is (its value's place), and where its section's
    // last block ends: after its header or its last entry.
    bool inSection = false;
    bool found = false;
    std::size_t valueBegin = 0;
    std::size_t valueEnd = 0;
    bool sectionSeen = false;
    std::size_t sectionEnd = 0;
    forEachLine(text, [&](std::string_view raw, std::size_t offset) {
        const Line line = classify(raw);
        // Adds one for the '\n' when there is one, so text inserted here starts on a fresh line.
        const std::size_t lineEnd = offset + raw.size() + (offset + raw.size() < text.size());
        if (line.kind == Line::Kind::Header) {
            inSection = equalsIgnoringCase(line.name, section);
            if (inSection) {
                sectionSeen = true;
                sectionEnd = lineEnd;
            }
        } else if (line.kind == Line::Kind::Entry && inSection) {
            // Only headers and entries move this on, so a new key lands directly after the
            // section's last entry, ahead of blank lines or comments that follow it. If the
            // section appears twice, the later block takes the key.
            sectionEnd = lineEnd;
            if (equalsIgnoringCase(line.name, key)) {
                // A later match overwrites an earlier one, so the line edited is the one `find`
                // would return.
                found = true;
                // For "width = 640" at offset 10 the value starts 8 into the line, giving 18 to
                // 21. Only those bytes are replaced; the spacing and any CR around them stay.
                valueBegin = offset + static_cast<std::size_t>(line.value.data() - raw.data());
                valueEnd = valueBegin + line.value.size();
            }
        }
    });
    std::string out;
    if (found) {
        out.append(text.substr(0, valueBegin));
        // "key =" with nothing after it gets the usual blank before the value.
        if (valueBegin > 0 && text[valueBegin - 1] == '=' && valueEnd == valueBegin) out += ' ';
        out.append(value);
        out.append(text.substr(valueEnd));
        return out;
    }
    const std::string entry = std::string(key) + " = " + std::string(value) + std::string(eol);
    if (sectionSeen) {
        out.append(text.substr(0, sectionEnd));
        // The section's last line may be the file's last and lack a line end; without this the new
        // entry would be joined to it.
        if (!out.empty() && out.back() != '\n') out += eol;
        out += entry;
        out.append(text.substr(sectionEnd));
        return out;
    }
    out = text;
    // A file of nothing but a byte-order mark has no line to follow.
    const std::size_t content = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    // The first line end closes an unfinished last line, the second leaves a blank line before the
    // new header. An empty file gets neither.
    if (out.size() > content && out.back() != '\n') out += eol;
    if (out.size() > content) out += eol;
    out += "[" + std::string(section) + "]" + std::string(eol) + entry;
    return out;
}

std::string shortForMessage(std::string_view text) {
    constexpr std::size_t kept = 40;
    if (text.size() <= kept) return std::string(text);
    std::size_t cut = kept;
    // Not inside a UTF-8 character.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(text.substr(0, cut)) + "...";
}

std::string problemMessage(const std::filesystem::path& file, const IniProblem& problem,
                           std::string_view forWholeFile) {
    std::string s = file.string();
    if (problem.lineNumber > 0) {
        s += ":" + std::to_string(problem.lineNumber) + ": " + problem.text +
             (problem.wholeSection ? "; its lines are ignored" : "; line ignored");
    } else {
        s += ": " + problem.text + "; " + std::string(forWholeFile);
    }
    return s;
}

FileRead readSettingsText(const std::filesystem::path& path, std::string& text,
                          std::string& problem) {
    text.clear();
    problem.clear();
    // O_NONBLOCK so a named pipe in the file's place cannot hang the start.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Only a file that is not there counts as Missing. Other failures, such as no permission,
        // are Unusable, so a caller does not take an existing file for an absent one.
        if (errno == ENOENT) return FileRead::Missing;
        problem = std::strerror(errno);
        return FileRead::Unusable;
    }
    // Clears the text as well, so a read that fails midway hands back no partial content.
    auto unusable = [&](const char* why) {
        ::close(fd);
        text.clear();
        problem = why;
        return FileRead::Unusable;
    };
    struct stat st {};
    // Asks the open descriptor, not the path, so the file checked is the one that is read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return unusable("not a regular file");
    if (static_cast<std::uintmax_t>(st.st_size) > maxIniFileBytes)
        return unusable("file too large");
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return unusable(std::strerror(errno));
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        // Checked again because the file may grow after its size was taken.
        if (text.size() > maxIniFileBytes) return unusable("file too large");
    }
    ::close(fd);
    return FileRead::Read;
}

IniDocument readIniFile(const std::filesystem::path& path, bool* existed) {
    std::string text;
    std::string problem;
    const FileRead read = readSettingsText(path, text, problem);
    // True for an unusable file too: something is there, even though the document comes back
    // empty.
    if (existed) *existed = read != FileRead::Missing;
    if (read == FileRead::Unusable) {
        IniDocument doc;
        doc.problems.push_back({0, problem});
        return doc;
    }
    return parseIni(text);
}

// The order matters: write, set permissions, fsync, close, and only then rename. Until the rename
// the old file is untouched, and each failure after the temporary file is opened removes it.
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
    const std::string target = fileBehindLinks(path.string());
    // Beside the target, since a rename cannot cross file systems.
    const std::string temp = target + ".new";
    // The new file keeps the permission bits of the one it replaces.
    struct stat old {};
    const bool hadOld = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    const mode_t mode = hadOld ? (old.st_mode & 07777) : 0644;
    const int fd =
        ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return fail(temp + ": " + std::strerror(errno));
    auto failAndRemove = [&](const std::string& message) {
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(message);
    };
    std::size_t done = 0;
    // A write may take only part of the text, so the loop goes on from what was accepted.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return failAndRemove(temp + ": " + std::strerror(errno));
        done += static_cast<std::size_t>(n);
    }
    // The mode given to open applies only to a file it creates, and is reduced by the umask, so
    // the old bits are set explicitly.
    if (hadOld && ::fchmod(fd, mode) != 0) return failAndRemove(temp + ": " + std::strerror(errno));
    // Puts the data on disk before the name points to it, so a crash cannot leave the new name on
    // unwritten content.
    if (::fsync(fd) != 0) return failAndRemove(temp + ": " + std::strerror(errno));
    if (::close(fd) != 0) {
        // Built before unlink, which could change errno. The descriptor has already been given to
        // close, so failAndRemove, which closes it again, is not used here.
        const std::string message = temp + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return fail(message);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const std::string message = target + ": " + std::strerror(errno);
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
    // The whole value must be a number: "640" passes, "640px" stops short of `last`, and a number
    // too big for long sets `ec`. A leading '+' is refused as well.
    if (ec != std::errc{} || ptr != last || value.empty()) return std::nullopt;
    if (result < min || result > max) return std::nullopt;
    return result;
}

// Nothing, rather than false, for an unknown word, so the caller can tell a bad value from "off".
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
