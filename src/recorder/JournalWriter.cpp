#include "recorder/Journal.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "recorder/JournalFormat.h"

namespace vk::rec {

using namespace format;

namespace {

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Decimal digits of v at out (room for 20), returning the end; not through
// snprintf: this runs for every answer the program is given.
char* putNumber(char* out, std::int64_t v) {
    return std::to_chars(out, out + 20, v).ptr;
}

} // namespace

JournalWriter::~JournalWriter() {
    close();
}

bool JournalWriter::open(const std::string& path, const Header& header, std::string& error) {
    close();
    failed_ = false;
    previous_ = Entry{};
    last_ = Step{};
    beforeLast_ = Step{};
    period_ = 0;
    repeats_ = 0;
    used_ = 0;
    lines_ = 0;
    // A recording replaces the last one, never anything else: VLRP.REC is
    // also the saved game of the suffix REC.
    // Only a regular file is opened, and without waiting: a named pipe in
    // its place would otherwise hold the program before its window opens.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot create the recording " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = path + " is there and is not a regular file; it is left as it is";
        return false;
    }
    char head[16] = {};
    ssize_t n = 0;
    do {
        n = ::read(fd, head, JournalMagic.size() + 1);
    } while (n < 0 && errno == EINTR);
    const std::string expected = std::string(JournalMagic) + " ";
    if (n < 0 || (n > 0 && std::string_view(head, static_cast<std::size_t>(n)) != expected)) {
        ::close(fd);
        error = path + " is there and is not a recording; it is left as it is";
        return false;
    }
    if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0 ||
        (file_ = ::fdopen(fd, "wb")) == nullptr) {
        ::close(fd);
        error = "cannot create the recording " + path;
        return false;
    }
    std::string first(JournalMagic);
    first += ' ';
    first += std::to_string(JournalVersion);
    first += '\n';
    if (std::fwrite(first.data(), 1, first.size(), file_) != first.size()) failed_ = true;
    ++lines_;
    putLine("A " + escapeField(header.program));
    for (const KeptFile& f : header.files) {
        std::string body = "F " + escapeField(f.name) + ' ';
        if (f.bytes.empty()) body += '-';
        for (char ch : f.bytes) {
            const auto c = static_cast<unsigned char>(ch);
            body += hexDigits[c >> 4];
            body += hexDigits[c & 15];
        }
        putLine(body);
    }
    // The header is worth keeping even if the run dies at once.
    flushNow();
    lastFlushNs_ = nowNs();
    return true;
}

std::string JournalWriter::formatEntry(const Entry& e, const Entry& previous) {
    char line[128];
    char* p = line;
    *p++ = static_cast<char>(e.kind);
    *p++ = ' ';
    p = putNumber(p, e.call - previous.call);
    *p++ = ' ';
    p = putNumber(p, e.wallUs - previous.wallUs);
    std::string body(line, static_cast<std::size_t>(p - line));
    const std::int64_t fields[3] = {e.a, e.b, e.c};
    const int count = fieldCount(e.kind);
    for (int i = 0; i < count; ++i) {
        body += ' ';
        if (e.kind == EntryKind::Graphics && i == 1) {
            body += escapeField(e.text);
        } else {
            p = putNumber(line, fields[i]);
            body.append(line, static_cast<std::size_t>(p - line));
        }
    }
    return body;
}

void JournalWriter::drain() {
    if (used_ == 0 || file_ == nullptr) return;
    if (std::fwrite(buffer_, 1, used_, file_) != used_) failed_ = true;
    used_ = 0;
}

void JournalWriter::putLine(std::string_view body) {
    if (file_ == nullptr) return;
    if (used_ + body.size() + 4 > sizeof buffer_) drain();
    const unsigned check = lineCheck(body);
    if (body.size() + 4 > sizeof buffer_) {
        // Only a header line is this long; it goes straight out.
        const char tail[4] = {' ', hexDigits[check >> 4], hexDigits[check & 15], '\n'};
        if (std::fwrite(body.data(), 1, body.size(), file_) != body.size() ||
            std::fwrite(tail, 1, 4, file_) != 4)
            failed_ = true;
    } else {
        std::memcpy(buffer_ + used_, body.data(), body.size());
        used_ += body.size();
        buffer_[used_++] = ' ';
        buffer_[used_++] = hexDigits[check >> 4];
        buffer_[used_++] = hexDigits[check & 15];
        buffer_[used_++] = '\n';
    }
    ++lines_;
}

void JournalWriter::putRepeats() {
    if (repeats_ == 0) return;
    char line[40] = {'r', ' ', '0', ' ', '0', ' '};
    char* end = putNumber(line + 6, repeats_);
    *end++ = ' ';
    *end++ = static_cast<char>('0' + period_);
    putLine(std::string_view(line, static_cast<std::size_t>(end - line)));
    repeats_ = 0;
    period_ = 0;
}

void JournalWriter::flushNow() {
    putRepeats();
    drain();
    if (file_ != nullptr && std::fflush(file_) != 0) failed_ = true;
}

void JournalWriter::write(const Entry& entry) {
    if (file_ == nullptr) return;
    const std::int64_t dCalls = entry.call - previous_.call;
    const std::int64_t dUs = entry.wallUs - previous_.wallUs;
    const Step step{entry.kind == EntryKind::Time, dCalls, dUs, entry.a};
    // A clock read at a steady pace gives the same line, or the same two lines
    // in turn (the hundredths stepping by 10 and 11): those are only counted.
    bool folded = false;
    if (step.time) {
        if (repeats_ > 0) {
            folded = (period_ == 1 ? last_ : beforeLast_) == step;
        } else if (step == last_) {
            period_ = 1;
            folded = true;
        } else if (step == beforeLast_ && last_.time) {
            period_ = 2;
            folded = true;
        }
    }
    if (folded) {
        ++repeats_;
    } else {
        putRepeats();
        char line[128];
        char* p = line;
        *p++ = static_cast<char>(entry.kind);
        *p++ = ' ';
        p = putNumber(p, dCalls);
        *p++ = ' ';
        p = putNumber(p, dUs);
        const int count = fieldCount(entry.kind);
        if (entry.kind == EntryKind::Graphics) {
            Entry before;
            before.call = previous_.call;
            before.wallUs = previous_.wallUs;
            putLine(formatEntry(entry, before));
        } else {
            const std::int64_t fields[3] = {entry.a, entry.b, entry.c};
            // A stalled run's end says so; a plain one stays as it always was.
            const int shown = entry.kind == EntryKind::NoInput && entry.a != 0 ? 1 : count;
            for (int i = 0; i < shown; ++i) {
                *p++ = ' ';
                p = putNumber(p, fields[i]);
            }
            putLine(std::string_view(line, static_cast<std::size_t>(p - line)));
        }
    }
    beforeLast_ = last_;
    last_ = step;
    // Only the count and the clock are needed of it; a text is not copied.
    previous_.call = entry.call;
    previous_.wallUs = entry.wallUs;
    const bool last = entry.kind == EntryKind::End || entry.kind == EntryKind::Exit ||
                      entry.kind == EntryKind::NoInput;
    // Time readings come many a second; for them the clock is looked at
    // every eighth, which still keeps the file within about a second.
    if (step.time && !last && (++timeLines_ & 7) != 0) return;
    const std::int64_t now = nowNs();
    if (last || now - lastFlushNs_ >= 1000000000) {
        flushNow();
        lastFlushNs_ = now;
    }
}

void JournalWriter::flushIfDue() {
    if (file_ == nullptr || (used_ == 0 && repeats_ == 0)) return;
    const std::int64_t now = nowNs();
    if (now - lastFlushNs_ < 1000000000) return;
    flushNow();
    lastFlushNs_ = now;
}

void JournalWriter::flushPending() {
    if (file_ == nullptr || (used_ == 0 && repeats_ == 0)) return;
    flushNow();
    lastFlushNs_ = nowNs();
}

bool JournalWriter::close() {
    if (file_ == nullptr) return !failed_;
    flushNow();
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

} // namespace vk::rec
