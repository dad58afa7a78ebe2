/*
 * Plays a recording through once to learn the first and last cab clock of its run, and builds the
 * test that tells a replay when a wanted clock time has come. A watcher on the game's hub notes
 * the clock at each tick. Times are compared as seconds since the first tick, so a run across
 * midnight keeps its order. The span has to be filled before the test is made, because the test
 * keeps its own copy.
 */
#include "recorder/ReplayMoment.h"

#include <cstdio>
#include <memory>

#include "recorder/KeptFiles.h"
#include "recorder/ReplayPlatform.h"

namespace vk::rec {

namespace {

class SpanWatch : public RunObserver {
public:
    explicit SpanWatch(ClockSpan& span) : span_(span) {}
    void afterDrivingChecks(const Game& game) override {
        const int now = cabClockSeconds(game.state);
        // Only the first tick sets first; last moves on with each tick, so it holds the final
        // reading however the run ends.
        if (!span_.ticked) span_.first = now;
        span_.ticked = true;
        span_.last = now;
    }

private:
    ClockSpan& span_;
};

} // namespace

int cabClockSeconds(const SimState& s) {
    return s.clockHours * 3600 + s.clockMinutes * 60 + s.clockSeconds;
}

bool parseClock(const std::string& text, int& seconds) {
    int h = 0, m = 0, sec = 0;
    char rest = 0;
    if (text.size() != 8 || std::sscanf(text.c_str(), "%2d:%2d:%2d%c", &h, &m, &sec, &rest) != 3 ||
        text[2] != ':' || text[5] != ':')
        return false;
    // %2d also takes signs and leading blanks, so "+1: 2:03" gets past the scan; only digits may
    // stand here.
    for (std::size_t i : {0u, 1u, 3u, 4u, 6u, 7u})
        if (text[i] < '0' || text[i] > '9') return false;
    if (h > 23 || m > 59 || sec > 59) return false;
    seconds = h * 3600 + m * 60 + sec;
    return true;
}

std::string clockText(int seconds) {
    char buffer[16];
    // Hours wrap at 24, so 90061 gives 01:01:01.
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", seconds / 3600 % 24, seconds / 60 % 60,
                  seconds % 60);
    return buffer;
}

bool recordedClockSpan(const std::string& path, Platform& inner,
                       const std::function<int(Game&)>& program, ClockSpan& span,
                       std::string& error) {
    span = ClockSpan{};
    JournalReader reader;
    if (!reader.openFile(path, error)) return false;
    ReplayFolder folder;
    if (!folder.enter(reader.header().files, {}, error)) return false;
    ReplayPlatform replay(inner, reader);
    auto game = std::make_unique<Game>(replay);
    game->hub.add(&replay);
    SpanWatch watch(span);
    game->hub.add(&watch);
    try {
        program(*game);
    } catch (const ReplayStopped& stopped) {
        error = "line " + std::to_string(stopped.line) + ": " + stopped.reason;
        return false;
    } catch (...) {
        // Every other way out of the program (its exit, input run out) is
        // the run's own end, as recorded.
    }
    return true;
}

std::function<bool(const Game&)> reachesMoment(const ClockSpan& span, int moment) {
    // With a first tick at 23:50:00, a moment of 00:10:00 gives a target of 1200 seconds, not a
    // negative one.
    const int target = span.since(moment);
    return [span, target](const Game& game) {
        return span.since(cabClockSeconds(game.state)) >= target;
    };
}

} // namespace vk::rec
