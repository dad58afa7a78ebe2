#include "savegame/SaveFile.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <type_traits>

#include "core/Rounding.h"

namespace vk {

namespace {

// A checked plain decimal to a real, rounded to nearest. The web build's
// library has no floating-point from_chars; its strtod rounds the same way.
std::from_chars_result decimalToReal(const char* first, const char* last, double& value) {
#if defined(__EMSCRIPTEN__)
    const std::string copy(first, last);
    char* end = nullptr;
    value = std::strtod(copy.c_str(), &end);
    return {first + (end - copy.c_str()), std::errc()};
#else
    return std::from_chars(first, last, value);
#endif
}

constexpr Real posLimit = 10000; // miles either way: far beyond any route
constexpr Real clockLimit = 1e8; // seconds; the clock is not wrapped at midnight

template <class T> constexpr long lowest() {
    return std::numeric_limits<T>::min();
}
template <class T> constexpr long highest() {
    return std::numeric_limits<T>::max();
}

// Writes the fields in the file's layout.
class Writer {
public:
    static constexpr bool reading = false;

    template <class T> void integer(const T& v, int width, long = 0, long = 0) {
        put("%*ld", width, static_cast<long>(v));
    }
    void flag(const bool& v, int width) { put("%*d", width, v ? 1 : 0); }
    void real(const Real& v, int width, int decimals, Real = 0, Real = 0) {
        field(fixedPointText(v, width, decimals).c_str());
    }
    // A text is always last on its line; after numbers it follows one blank.
    template <std::size_t N> void text(const FixedText<N>& t) {
        if (!lineStart_) out_ += ' ';
        out_ += t.view();
        lineStart_ = false;
    }
    void stamp(bool) {
        out_ += ' ';
        out_ += savedGameStamp;
    }
    void endLine() {
        out_ += "\r\n";
        lineStart_ = true;
    }
    bool ok() const { return true; }
    void check(bool) {}
    std::string take() { return std::move(out_); }

private:
    template <class... A> void put(const char* format, A... args) {
        char buf[64];
        std::snprintf(buf, sizeof buf, format, args...);
        field(buf);
    }
    // A number that fills its width would run into the one before it and be
    // read back as one number, so it is given a separating blank of its own.
    void field(const char* formatted) {
        if (!lineStart_ && formatted[0] != ' ') out_ += ' ';
        out_ += formatted;
        lineStart_ = false;
    }
    std::string out_;
    bool lineStart_ = true;
};

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Reads the fields back, refusing anything that is not what the writer makes:
// a missing line or field, text where a number belongs, a number outside its
// field's range. After the first fault every further read is skipped.
class Reader {
public:
    static constexpr bool reading = true;

    explicit Reader(std::string_view text) : rest_(text) { nextLine(); }

    template <class T> void integer(T& v, int, long lo = lowest<T>(), long hi = highest<T>()) {
        std::string_view token;
        if (!field(token)) return;
        long value = 0;
        const char* first = token.data();
        const char* last = token.data() + token.size();
        if (*first == '+') ++first;
        const auto [end, err] = std::from_chars(first, last, value);
        if (err != std::errc() || end != last || value < lo || value > hi) return fail();
        if constexpr (std::is_same_v<T, bool>)
            v = value != 0;
        else
            v = static_cast<T>(value);
    }
    void flag(bool& v, int width) { integer(v, width, 0, 1); }
    void real(Real& v, int, int, Real lo = -posLimit, Real hi = posLimit) {
        std::string_view token;
        if (!field(token)) return;
        // Plain decimals only: no exponents, no "inf" or "nan".
        std::size_t i = (token[0] == '-' || token[0] == '+') ? 1 : 0;
        bool digits = false;
        bool point = false;
        for (; i < token.size(); ++i) {
            const char c = token[i];
            if (c >= '0' && c <= '9')
                digits = true;
            else if (c == '.' && !point)
                point = true;
            else
                return fail();
        }
        if (!digits) return fail();
        Real value = 0;
        const char* first = token.data() + (token[0] == '+' ? 1 : 0);
        const auto [end, err] = decimalToReal(first, token.data() + token.size(), value);
        if (err != std::errc() || end != token.data() + token.size() || !std::isfinite(value) ||
            value < lo || value > hi)
            return fail();
        v = value;
    }
    // The rest of the line after one separating blank (or the whole line when
    // nothing came before), cut to the field's length.
    template <std::size_t N> void text(FixedText<N>& t) {
        if (!ok_) return;
        if (!atLineStart() && pos_ < line_.size()) {
            // An empty text may have lost its separating blank to an editor.
            if (!isBlank(line_[pos_])) return fail();
            ++pos_;
        }
        std::string_view value = line_.substr(pos_);
        for (char c : value)
            if (static_cast<unsigned char>(c) < 32 || c == 127) return fail();
        t = value;
        pos_ = line_.size();
    }
    void stamp(bool skipCheck) {
        if (!ok_) return;
        std::string_view value;
        if (pos_ < line_.size() && isBlank(line_[pos_])) value = line_.substr(pos_ + 1, 23);
        stampMatched_ = value == savedGameStamp;
        if (!stampMatched_ && !skipCheck) versionChanged_ = true;
        pos_ = line_.size();
    }
    void endLine() {
        if (!ok_) return;
        if (!haveLine_) return fail();
        nextLine();
    }
    bool ok() const { return ok_; }
    // A condition the fields just read must meet.
    void check(bool holds) {
        if (!holds) fail();
    }
    bool versionChanged() const { return versionChanged_; }
    void fail() { ok_ = false; }

private:
    bool atLineStart() const { return pos_ == 0; }

    bool field(std::string_view& token) {
        if (!ok_) return false;
        if (!haveLine_) return fail(), false;
        while (pos_ < line_.size() && isBlank(line_[pos_]))
            ++pos_;
        const std::size_t start = pos_;
        while (pos_ < line_.size() && !isBlank(line_[pos_]))
            ++pos_;
        if (pos_ == start) return fail(), false;
        token = line_.substr(start, pos_ - start);
        return true;
    }

    void nextLine() {
        pos_ = 0;
        if (rest_.empty()) {
            haveLine_ = false;
            line_ = {};
            return;
        }
        haveLine_ = true;
        const std::size_t end = rest_.find('\n');
        line_ = rest_.substr(0, end);
        rest_ = end == std::string_view::npos ? std::string_view{} : rest_.substr(end + 1);
        if (!line_.empty() && line_.back() == '\r') line_.remove_suffix(1);
    }

    std::string_view rest_;
    std::string_view line_;
    std::size_t pos_ = 0;
    bool haveLine_ = false;
    bool ok_ = true;
    bool stampMatched_ = false;
    bool versionChanged_ = false;
};

// The file, line by line. The writer and the reader walk the same code, so a
// new field is one call here. S is SimState or const SimState.
template <class IO, class S> void savedGameLines(IO& io, S& s, bool skipVersionCheck) {
    // 1
    io.integer(s.score, 5);
    io.stamp(skipVersionCheck);
    io.endLine();
    // 2
    io.real(s.simClock, 11, 1, 0, clockLimit);
    io.integer(s.clockRate, 3, 1, 6);
    io.integer(s.clockHours, 3, 0, 23);
    io.integer(s.clockMinutes, 3, 0, 59);
    io.integer(s.clockSeconds, 3, 0, 59);
    io.integer(s.tickDelay, 4, 0, 32767);
    io.endLine();
    // 3
    io.integer(s.displayMode, 3, 0, 15);
    io.integer(s.nextDisplayMode, 3, 0, 15);
    io.integer(s.statusCode, 3, 0, 18);
    io.integer(s.awsState, 3, 0, 3);
    io.integer(s.stopKind, 3, 0, 3);
    io.integer(s.bookedLocoType, 3, 0, 38);
    io.integer(s.signalAspect, 3, 0, 3);
    io.integer(s.nextSignalType, 3, 0, 28);
    io.integer(s.nextSignalRoute, 3, 0, 3);
    io.endLine();
    // 4
    io.integer(s.locoType, 3, 16, 24);
    io.check(s.locoType == 16 || s.locoType == 24); // the two traction models
    io.integer(s.stockType, 3, 0, 3);
    io.integer(s.coachCount, 3, 0, 999);
    io.text(s.headcode);
    io.endLine();
    // 5 to 7
    io.text(s.serviceTitle);
    io.endLine();
    io.text(s.yearText);
    io.endLine();
    io.text(s.locoNumber);
    io.endLine();
    // 8
    io.integer(s.locationCount, 5, 1, LocationTable::capacity);
    io.integer(s.slackCount, 5, 1, SlackTable::capacity);
    io.integer(s.signalCount, 5, 1, SignalTable::capacity);
    io.text(s.conditionText);
    io.endLine();
    // 9
    io.text(s.currentLocationName);
    io.endLine();
    // 10
    io.real(s.currentLocationEnd, 8, 2);
    io.real(s.trainPosition, 8, 2);
    io.real(s.routeEnd, 8, 2);
    io.real(s.nextLineSpeedPos, 8, 2);
    io.real(s.nextGradientPos, 8, 2);
    io.real(s.nextLocationPos, 8, 2);
    io.real(s.nextTimingPos, 8, 2);
    io.real(s.nextSignalPos, 8, 2);
    io.real(s.nextSlackPos, 8, 2);
    io.real(s.nextNeutralSectionPos, 8, 2);
    io.real(s.stationLeadIn, 8, 2);
    io.real(s.stationLeadInEnd, 8, 2);
    io.endLine();
    // 11
    io.real(s.slackEndPos, 8, 2);
    io.real(s.awsMagnetPos, 8, 2);
    io.real(s.nextStopPos, 8, 2);
    io.real(s.stripStart, 8, 2);
    io.real(s.stripSpan, 8, 2, 0.01, posLimit); // the strip divides by its span
    io.real(s.trainSpeed, 8, 2, -1000, 1000);
    io.real(s.locoCondition, 8, 2, 0.01, 10);
    io.real(s.traceScale, 8, 2, 0, 1000);
    io.real(s.trainLength, 8, 2, 0, 100);
    io.endLine();
    // 12
    io.integer(s.nextLineSpeedIndex, 4, 1, LineSpeedTable::capacity);
    io.integer(s.nextGradientIndex, 4, 1, GradientTable::capacity);
    io.integer(s.nextLocationIndex, 4, 1, LocationTable::capacity);
    io.integer(s.nextTimingIndex, 4, 1, Timetable::capacity);
    io.integer(s.nextSlackIndex, 4, 1, SlackTable::capacity);
    io.integer(s.nextSignalIndex, 4, 1, SignalTable::capacity);
    io.integer(s.slacksPassed, 3, 0, 32767);
    io.integer(s.signalChecks, 3, 0, 32767);
    io.integer(s.currentStopIndex, 4, 1, Timetable::capacity);
    io.integer(s.nextStopIndex, 4, 1, Timetable::capacity);
    io.integer(s.timingPointCount, 4, 1, Timetable::capacity);
    io.real(s.departureLateness, 5, 1, -1e5, 1e5);
    io.endLine();
    // 13
    io.integer(s.lineSpeed, 4, 0, 999);
    io.integer(s.lineSpeedBeforeSlack, 4, 0, 999);
    io.integer(s.nextLineSpeed, 4, 0, 999);
    io.integer(s.approachSpeed, 4, 0, 999);
    io.integer(s.lineSpeedExcess, 5);
    io.integer(s.currentGradient, 6);
    io.integer(s.brakeStep, 2, 0, 5);
    io.integer(s.powerNotch, 2, 0, 5);
    io.integer(s.brakesUnderPowerTicks, 4, 0, 32767);
    io.integer(s.maxTractiveEffort, 6, 0, 32767);
    io.integer(s.locoMass, 6, 1, 32767); // masses and the top speed are divided by
    io.integer(s.trailingMass, 6, 0, 32767);
    io.integer(s.resistanceMass, 6, 1, 32767);
    io.integer(s.trainMass, 6, 1, 32767);
    io.endLine();
    // 14
    io.integer(s.savedReserved, 6);
    io.integer(s.awsWarningTicks, 4, 0, 32767);
    io.integer(s.redSignalWait, 4);
    io.integer(s.statusTimer, 4);
    io.integer(s.messageTimer, 4);
    io.integer(s.speedMphInt, 5, -1000, 1000);
    io.integer(s.locoMaxSpeed, 4, 1, 999);
    io.integer(s.coachCount, 3, 0, 999);
    io.integer(s.logLineCount, 6, 0, 32767);
    io.flag(s.scoreLogOn, 3);
    io.integer(s.currentLine, 3);
    io.flag(s.electricTraction, 3);
    io.real(s.lateness, 7, 1, -1e5, 1e5);
    io.real(s.departureTime, 11, 1, 0, clockLimit);
    io.real(s.allowance, 4, 0, -1e4, 1e4);
    io.flag(s.inTunnel, 3);
    io.flag(s.speedGraphOn, 3);
    io.endLine();

    // The tables. The counts were read (and bounded) on lines 8 and 12.
    for (int i = 1; io.ok() && i <= s.locationCount; ++i) {
        auto& e = s.locationTable[i];
        io.real(e.position, 8, 2);
        io.integer(e.kind, 3, 0, 13);
        io.real(e.value, 8, 2);
        io.endLine();
    }
    if constexpr (IO::reading) {
        int i = 1;
        for (; io.ok(); ++i) {
            if (i > LineSpeedTable::capacity) return io.fail();
            auto& e = s.lineSpeedTable[i];
            io.real(e.position, 8, 2);
            io.integer(e.speed, 4, 0, 999);
            io.endLine();
            // The first entry beyond the route ends the table, as it ends the
            // writer's copy.
            if (e.position >= beyondRoutePos) break;
        }
        s.lineSpeedCount = static_cast<Int16>(i);
    } else {
        for (int i = 1; i <= LineSpeedTable::capacity; ++i) {
            const auto& e = s.lineSpeedTable[i];
            if (!(e.position < beyondRoutePos)) break;
            io.real(e.position, 8, 2);
            io.integer(e.speed, 4);
            io.endLine();
        }
        io.real(tableEndPos, 8, 2);
        io.integer(125, 4);
        io.endLine();
    }
    for (int i = 1; io.ok() && i <= s.timingPointCount; ++i) {
        auto& e = s.timetable[i];
        io.real(e.position, 8, 2);
        io.integer(e.locationIndex, 5, 1, LocationTable::capacity);
        io.real(e.time, 11, 1, 0, clockLimit);
        io.integer(e.kind, 3, 0, 2);
        io.integer(e.dwell, 5);
        io.endLine();
    }
    for (int i = 1; io.ok() && i <= s.signalCount; ++i) {
        auto& e = s.signalTable[i];
        io.real(e.position, 8, 2);
        io.integer(e.signalType, 3, 0, 28);
        io.integer(e.routeIndicator, 2, 0, 3);
        io.integer(e.cautionChance, 4, 0, 100);
        io.integer(e.cautionChanceAfterCaution, 4, 0, 100);
        io.integer(e.worsenChance, 4, 0, 100);
        io.endLine();
    }
    for (int i = 1; io.ok() && i <= s.slackCount; ++i) {
        auto& e = s.slackTable[i];
        io.real(e.position, 8, 2);
        io.integer(e.speed, 4, 0, 999);
        io.real(e.length, 8, 2, 0, posLimit);
        io.endLine();
    }
}

// What no single field can show: cursors and indices within the tables the
// file itself sized.
bool crossChecksHold(const SimState& s) {
    auto within = [](int index, int count) { return index >= 1 && index <= count; };
    if (!within(s.nextLocationIndex, s.locationCount)) return false;
    if (!within(s.nextSignalIndex, s.signalCount)) return false;
    if (!within(s.nextSlackIndex, s.slackCount)) return false;
    if (!within(s.nextLineSpeedIndex, s.lineSpeedCount)) return false;
    if (s.gradientCount > 0 && !within(s.nextGradientIndex, s.gradientCount)) return false;
    if (!within(s.nextTimingIndex, s.timingPointCount)) return false;
    if (!within(s.currentStopIndex, s.timingPointCount)) return false;
    if (!within(s.nextStopIndex, s.timingPointCount)) return false;
    for (int i = 1; i <= s.timingPointCount; ++i)
        if (!within(s.timetable[i].locationIndex, s.locationCount)) return false;
    return true;
}

} // namespace

std::string formatSavedGame(const SimState& state) {
    Writer w;
    savedGameLines(w, state, false);
    return w.take();
}

LoadResult parseSavedGame(std::string_view text, SimState& into, bool skipVersionCheck) {
    Reader r(text);
    // Line 1 first: a file of another version is reported as such, whatever
    // else it holds.
    Int16 score = 0;
    r.integer(score, 5);
    r.stamp(skipVersionCheck);
    if (r.versionChanged()) return LoadResult::VersionChanged;

    Reader all(text);
    savedGameLines(all, into, skipVersionCheck);
    if (!all.ok() || !crossChecksHold(into)) return LoadResult::Damaged;
    return LoadResult::Loaded;
}

FixedText<12> savedGameTempName(const SimState& state) {
    FixedText<12> name = state.saveFileName.view();
    name += ".new";
    return name;
}

} // namespace vk
