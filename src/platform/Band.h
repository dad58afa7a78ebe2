#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vk {

// Who writes in the band; each has a fixed line.
enum class BandSource : std::uint8_t {
    Coach,  // line 1: the coach's advice
    Lesson, // line 1: the lesson's text, during a lesson
    Points, // line 2: points as they are won or lost
    Notice, // line 2: a notice, for a few seconds
    Count
};

// The band: the one place where the additions show text, beside the game's
// pages and never in them. Two fixed lines of up to Columns characters (more are cut).
// A backend shows it (the window's strip under the picture) or logs it (the
// runner, one file for each source, with the run's time and mile); the game
// never sees it, and a recording neither journals it nor counts it.
class Band {
public:
    static constexpr int Lines = 2;
    static constexpr int Columns = 78;    // with a margin either side of the picture's width
    static constexpr int NoticeMs = 5000; // how long a notice stays

    static constexpr int lineOf(BandSource s) {
        return s == BandSource::Coach || s == BandSource::Lesson ? 1 : 2;
    }
    static constexpr std::string_view sourceName(BandSource s) {
        switch (s) {
        case BandSource::Coach:
            return "coach";
        case BandSource::Lesson:
            return "lesson";
        case BandSource::Points:
            return "points";
        case BandSource::Notice:
            return "notice";
        case BandSource::Count:
            break;
        }
        return "band";
    }

    virtual ~Band() = default;
    // Puts the text on the source's line, in place of what was there. A hold
    // above 0 clears it again that many milliseconds later (the backend's own
    // clock: a recording never sees it); notices hold NoticeMs.
    virtual void show(BandSource source, std::string_view text, int holdMs = 0) = 0;
    // Clears the source's line if the source wrote what is on it: switching
    // the coach off does not wipe a lesson's text.
    virtual void clear(BandSource source) = 0;
};

// A band's two lines in memory, with the hold times kept: what the window
// draws and the headless platform keeps for its tests.
class BandLines {
public:
    struct Line {
        char text[Band::Columns + 1] = {};
        BandSource source = BandSource::Count; // Count: nobody's, empty
        std::int64_t untilMs = 0;              // 0: until replaced
    };

    // True when the shown lines changed.
    bool show(BandSource source, std::string_view text, int holdMs, std::int64_t nowMs) {
        Line& l = lines_[Band::lineOf(source) - 1];
        const std::size_t n = text.size() < Band::Columns ? text.size() : Band::Columns;
        bool changed = l.source != source || std::string_view(l.text) != text.substr(0, n);
        for (std::size_t i = 0; i < n; ++i) {
            // The font has every byte, but a control character is a fault.
            const unsigned char c = static_cast<unsigned char>(text[i]);
            l.text[i] = c < ' ' ? ' ' : static_cast<char>(c);
        }
        l.text[n] = '\0';
        l.source = source;
        l.untilMs = holdMs > 0 ? nowMs + holdMs : 0;
        if (changed) ++version_; // the same advice again draws nothing
        return changed;
    }
    bool clear(BandSource source) {
        Line& l = lines_[Band::lineOf(source) - 1];
        if (l.source != source) return false;
        l = Line{};
        ++version_;
        return true;
    }
    // Clears the lines whose hold is over; true when one was.
    bool expire(std::int64_t nowMs) {
        bool any = false;
        for (Line& l : lines_) {
            if (l.untilMs != 0 && nowMs >= l.untilMs) {
                l = Line{};
                any = true;
            }
        }
        if (any) ++version_;
        return any;
    }
    std::string_view text(int line) const { return lines_[line - 1].text; }
    const Line& line(int line) const { return lines_[line - 1]; }
    std::uint32_t version() const { return version_; }

private:
    Line lines_[Band::Lines];
    std::uint32_t version_ = 0;
};

} // namespace vk
