#pragma once

#include <functional>
#include <string>

#include "core/Game.h"
#include "recorder/Journal.h"

namespace vk::rec {

// The cab clock as the cab shows it, in seconds of the day.
int cabClockSeconds(const SimState& state);
// "HH:MM:SS" -> seconds of the day; false when it is not a time.
bool parseClock(const std::string& text, int& seconds);
std::string clockText(int seconds);

// The cab clock of a recorded run's first and last tick.
struct ClockSpan {
    bool ticked = false;
    int first = 0; // seconds of the day
    int last = 0;
    // Seconds since the first tick of a clock reading, across midnight.
    int since(int seconds) const { return ((seconds - first) % 86400 + 86400) % 86400; }
    bool holds(int seconds) const { return ticked && since(seconds) <= since(last); }
};

// Plays the recording through over inner (a headless platform: nothing is
// shown or waited for), as fast as it goes, in a folder of its own holding its
// files, to find its clock span. False with why when it cannot be played to
// its end.
bool recordedClockSpan(const std::string& path, Platform& inner,
                       const std::function<int(Game&)>& program, ClockSpan& span,
                       std::string& error);

// The replay's test for --from: the first tick whose cab clock is at or after
// moment (within the run's span).
std::function<bool(const Game&)> reachesMoment(const ClockSpan& span, int moment);

} // namespace vk::rec
