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

bool knownKind(char c) {
    return std::strchr("GOMTKRPtNXEr", c) != nullptr && c != '\0';
}

// Splits on single spaces; false when there are more than `max` fields.
int splitFields(std::string_view line, std::string_view* out, int max) {
    int n = 0;
    std::size_t start = 0;
    while (start <= line.size()) {
        std::size_t end = line.find(' ', start);
        if (end == std::string_view::npos) end = line.size();
        if (n == max) return -1;
        out[n++] = line.substr(start, end - start);
        start = end + 1;
    }
    return n;
}

bool parseInt(std::string_view field, std::int64_t& value) {
    if (field.empty() || field.size() > 19) return false;
    std::size_t i = 0;
    bool negative = false;
    if (field[0] == '-') {
        negative = true;
        i = 1;
        if (field.size() == 1) return false;
    }
    std::int64_t v = 0;
    for (; i < field.size(); ++i) {
        if (field[i] < '0' || field[i] > '9') return false;
        if (v > (INT64_MAX - 9) / 10) return false;
        v = v * 10 + (field[i] - '0');
    }
    value = negative ? -v : v;
    return true;
}

// The line without its check, or false when the check does not match.
bool stripCheck(std::string_view line, std::string_view& body) {
    if (line.size() < 4 || line[line.size() - 3] != ' ') return false;
    const int hi = hexValue(line[line.size() - 2]);
    const int lo = hexValue(line[line.size() - 1]);
    if (hi < 0 || lo < 0) return false;
    body = line.substr(0, line.size() - 3);
    return static_cast<unsigned>(hi * 16 + lo) == lineCheck(body);
}

// a + b and a * b of recorded numbers, false where the result would not fit.
bool addChecked(std::int64_t a, std::int64_t b, std::int64_t& out) {
    return !__builtin_add_overflow(a, b, &out);
}
bool mulChecked(std::int64_t a, std::int64_t b, std::int64_t& out) {
    return !__builtin_mul_overflow(a, b, &out);
}

// The answers a platform can give, by kind: a reading of the clock steps at
// most a day, a tick's position is in thousandths of a mile (the recorder
// keeps it within 10^15), and everything else is an int.
bool answerInRange(EntryKind kind, int field, std::int64_t v) {
    constexpr std::int64_t day = 8640000;
    if (kind == EntryKind::Time) return v >= -day && v <= day;
    if (kind == EntryKind::Repeat) return field == 0 ? v >= 1 && v <= MaxQuietCalls : true;
    if (kind == EntryKind::NoInput) return v == 1;
    if (kind == EntryKind::Tick && field == 1)
        return v >= -1'000'000'000'000'000 && v <= 1'000'000'000'000'000;
    return v >= INT32_MIN && v <= INT32_MAX;
}

} // namespace

JournalReader::~JournalReader() {
    if (file_ != nullptr) std::fclose(file_);
}

bool JournalReader::readLine(bool& newline) {
    line_.clear();
    tooLong_ = false;
    newline = false;
    if (file_ == nullptr) {
        if (pos_ >= text_.size()) return false;
        std::size_t end = text_.find('\n', pos_);
        newline = end != std::string::npos;
        if (!newline) end = text_.size();
        if (end - pos_ > MaxJournalLine) {
            tooLong_ = true;
        } else {
            line_.assign(text_, pos_, end - pos_);
        }
        pos_ = newline ? end + 1 : end;
        return true;
    }
    int c = std::getc(file_);
    if (c == EOF) return false;
    for (; c != EOF; c = std::getc(file_)) {
        // Past the limit a recording is damage, whatever follows.
        if (++bytesRead_ > MaxJournalBytes) {
            tooLong_ = true;
            return true;
        }
        if (c == '\n') {
            newline = true;
            return true;
        }
        if (line_.size() >= MaxJournalLine) {
            tooLong_ = true;
            continue;
        }
        line_ += static_cast<char>(c);
    }
    return true;
}

bool JournalReader::nextLine(std::string_view& line) {
    bool newline = false;
    if (!readLine(newline)) return false;
    ++lineNumber_;
    if (tooLong_) {
        line = {};
        return damaged(bytesRead_ > MaxJournalBytes ? "the recording is larger than 512 MiB"
                                                    : "the line is longer than any entry");
    }
    // A recording that passed through a Windows editor ends its lines in CR LF.
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    line = line_;
    // A last line without its newline was being written when the run ended.
    if (!newline) return damaged("the line is cut short");
    return true;
}

bool JournalReader::damaged(std::string why) {
    stopped_ = true;
    stopReason_ = std::move(why);
    return false;
}

bool JournalReader::open(std::string text, std::string& error) {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    text_ = std::move(text);
    return start(error);
}

bool JournalReader::openFile(const std::string& path, std::string& error) {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    text_.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::string("cannot read the recording: ") +
                (errno == ENOENT ? "no such file" : std::strerror(errno));
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = "not a recording (not a regular file)";
        return false;
    }
    file_ = ::fdopen(fd, "rb");
    if (file_ == nullptr) {
        ::close(fd);
        error = "cannot read the recording";
        return false;
    }
    return start(error);
}

bool JournalReader::start(std::string& error) {
    pos_ = 0;
    bytesRead_ = 0;
    lineNumber_ = 0;
    header_ = Header{};
    previous_ = Entry{};
    stopReason_.clear();
    stopped_ = false;
    complete_ = false;
    hasPending_ = false;
    repeatsLeft_ = 0;
    repeatIndex_ = 0;
    entries_ = 0;
    linesOfEntries_ = 0;
    last_ = Step{};
    beforeLast_ = Step{};

    std::string_view line;
    const std::string expected = std::string(JournalMagic) + " " + std::to_string(JournalVersion);
    const bool gotFirst = nextLine(line);
    if (!gotFirst && stopped_ && line.substr(0, JournalMagic.size()) == JournalMagic) {
        error = "the recording's header is damaged at line 1";
        return false;
    }
    if (line.substr(0, JournalMagic.size() + 1) != std::string(JournalMagic) + " " ||
        (!gotFirst && !stopped_)) {
        error = "not a recording (the first line is not \"" + expected + "\")";
        return false;
    }
    if (line != expected || !gotFirst) {
        error = "a recording of another version (\"" + std::string(line.substr(0, 40)) +
                "\"); this program reads \"" + expected + "\"";
        return false;
    }
    bool sawProgram = false;
    while (nextLine(line)) {
        std::string_view body;
        if (!stripCheck(line, body)) break; // an entry line reports its own damage
        if (body.substr(0, 2) == "A ") {
            if (!unescapeField(body.substr(2), header_.program)) break;
            sawProgram = true;
        } else if (body.substr(0, 2) == "F ") {
            const std::string_view rest = body.substr(2);
            const std::size_t space = rest.find(' ');
            if (space == std::string_view::npos) break;
            KeptFile file;
            if (!unescapeField(rest.substr(0, space), file.name)) break;
            std::string_view hex = rest.substr(space + 1);
            if (hex == "-") hex = {};
            if (hex.size() % 2 != 0 || hex.size() / 2 > MaxKeptFileBytes) break;
            if (header_.files.size() >= MaxKeptFiles) break;
            bool good = true;
            file.bytes.reserve(hex.size() / 2);
            for (std::size_t i = 0; i < hex.size(); i += 2) {
                const int hi = hexValue(hex[i]);
                const int lo = hexValue(hex[i + 1]);
                if (hi < 0 || lo < 0) {
                    good = false;
                    break;
                }
                file.bytes += static_cast<char>(hi * 16 + lo);
            }
            if (!good) break;
            header_.files.push_back(std::move(file));
        } else {
            break;
        }
        line = {};
    }
    // line_ still holds the line that ended the header: the first entry.
    if (!line.empty() || stopped_) hasPending_ = true;
    if (!sawProgram) {
        error = "the recording's header is damaged at line " + std::to_string(lineNumber_);
        return false;
    }
    return true;
}

void JournalReader::pushStep(const Step& step) {
    beforeLast_ = last_;
    last_ = step;
}

bool JournalReader::next(Entry& entry) {
    if (repeatsLeft_ > 0) {
        --repeatsLeft_;
        const Step& step = cycle_[repeatIndex_++ % period_];
        // The repeat's line checked the whole run of them before it began.
        previous_.call += step.calls;
        previous_.wallUs += step.us;
        previous_.a = step.a;
        pushStep(step);
        entry = previous_;
        return true;
    }
    if (complete_) return damaged("the recording ends after the program ended");
    std::string_view line;
    if (hasPending_) {
        hasPending_ = false;
        if (stopped_) return false;
        line = line_;
    } else {
        if (stopped_) return false;
        if (!nextLine(line)) {
            if (stopped_) return false;
            return damaged("the recording ends here, before the program ended");
        }
    }
    std::string_view body;
    if (!stripCheck(line, body)) return damaged("the line is damaged");
    std::string_view fields[7];
    const int n = splitFields(body, fields, 7);
    if (n < 3 || fields[0].size() != 1 || !knownKind(fields[0][0]))
        return damaged("the line is not an entry");
    Entry e;
    e.kind = static_cast<EntryKind>(fields[0][0]);
    const int count = n - 3;
    const bool stalledEnd = e.kind == EntryKind::NoInput && count == 1;
    if (count != fieldCount(e.kind) && !stalledEnd)
        return damaged("the entry has the wrong number of fields");
    std::int64_t dCall = 0;
    std::int64_t dUs = 0;
    if (!parseInt(fields[1], dCall) || !parseInt(fields[2], dUs) || dCall < 0 || dUs < 0)
        return damaged("the entry's call count or time is damaged");
    // Between two entries the program can only have asked so often: never
    // more than once a microsecond, and never more than a long idle day's
    // worth. More than that is damage, and would keep a replay busy for ever.
    if (dCall > dUs + 1000 || dCall > MaxQuietCalls)
        return damaged("the entry asks for more calls than its time allows");
    // Every entry is a call of its own (the end is where the next call would be).
    if (dCall == 0 && e.kind != EntryKind::Repeat) return damaged("the entry asks for no call");
    if (!addChecked(previous_.call, dCall, e.call) ||
        !addChecked(previous_.wallUs, dUs, e.wallUs) || e.wallUs > MaxRecordedUs)
        return damaged("the recording runs past two days");
    std::int64_t* values[3] = {&e.a, &e.b, &e.c};
    for (int i = 0; i < count; ++i) {
        if (e.kind == EntryKind::Graphics && i == 1) {
            if (!unescapeField(fields[3 + i], e.text))
                return damaged("the entry's text is damaged");
        } else if (!parseInt(fields[3 + i], *values[i]) || !answerInRange(e.kind, i, *values[i])) {
            return damaged("the entry's answer is damaged");
        }
    }
    ++linesOfEntries_;
    if (e.kind == EntryKind::Repeat) {
        // "r 0 0 N P": the last P time entries again, in turn, N more in all.
        const bool period1 = e.b == 1 && last_.time;
        const bool period2 = e.b == 2 && last_.time && beforeLast_.time;
        if (dCall != 0 || dUs != 0 || !(period1 || period2))
            return damaged("the repeat has nothing to repeat");
        // Where the whole run of repeats ends, each sum checked before it is
        // formed: a cycle of P steps, N steps in all.
        const Step first = period1 ? last_ : beforeLast_;
        std::int64_t calls = 0;
        std::int64_t us = 0;
        for (std::int64_t i = 0; i < (period1 ? 1 : 2); ++i) {
            const Step& s = i == 0 ? first : last_;
            const std::int64_t times = period1 ? e.a : (e.a + 1 - i) / 2;
            std::int64_t c = 0;
            std::int64_t u = 0;
            if (!mulChecked(s.calls, times, c) || !mulChecked(s.us, times, u) ||
                !addChecked(calls, c, calls) || !addChecked(us, u, us))
                return damaged("the repeat runs past the end of time");
        }
        std::int64_t endCall = 0;
        std::int64_t endUs = 0;
        if (!addChecked(previous_.call, calls, endCall) || !addChecked(previous_.wallUs, us, endUs))
            return damaged("the repeat runs past the end of time");
        if (endUs > MaxRecordedUs) return damaged("the recording runs past two days");
        if (entries_ > MaxJournalEntries - e.a)
            return damaged("the recording holds more entries than any run could ask for");
        // A run asks the platform at most once a microsecond (a thousand
        // calls of slack a line): the repeats may not outrun the clock.
        if (endCall > endUs + 1000 * linesOfEntries_)
            return damaged("the repeat asks for more calls than its time allows");
        entries_ += e.a;
        period_ = static_cast<int>(e.b);
        cycle_[0] = first;
        cycle_[1] = last_;
        repeatIndex_ = 0;
        repeatsLeft_ = e.a;
        return next(entry);
    }
    if (++entries_ > MaxJournalEntries)
        return damaged("the recording holds more entries than any run could ask for");
    pushStep({e.kind == EntryKind::Time, dCall, dUs, e.a});
    previous_ = e;
    entry = e;
    complete_ =
        e.kind == EntryKind::End || e.kind == EntryKind::Exit || e.kind == EntryKind::NoInput;
    if (complete_) {
        // Nothing may follow the end: more entries, junk or zeros are damage.
        bool newline = false;
        if (readLine(newline)) {
            ++lineNumber_;
            complete_ = false;
            return damaged("the recording goes on after the program ended");
        }
    }
    return true;
}

} // namespace vk::rec
