#pragma once

#include <string_view>

#include "core/FixedText.h"
#include "core/SimState.h"
#include "platform/Prompt.h"

namespace vk::announce {

// The run as text a screen reader can browse at leisure, beside the cab: the
// on-demand answers (the speed, the signal, the stop, the time) as the
// desktop speaks them, the status line and message, and the prompt. Composed from a read-only state
// into fixed buffers, so making it every tick allocates nothing.
struct Mirror {
    using Line = FixedText<160>;
    Line speed;  // the speed and the limit now, the handles
    Line signal; // the next signal: aspect, milepost, distance
    Line stop;   // the next stop, its booked time and distance
    Line time;   // the clock, early or late at the last timing point
    Line status; // the status line and the driver message
    Line prompt; // what the game waits for, and the answers it takes

    friend bool operator==(const Mirror& a, const Mirror& b) {
        return a.speed.view() == b.speed.view() && a.signal.view() == b.signal.view() &&
               a.stop.view() == b.stop.view() && a.time.view() == b.time.view() &&
               a.status.view() == b.status.view() && a.prompt.view() == b.prompt.view();
    }
};

// The answers a prompt takes, as a player would give them.
std::string_view promptChoices(Prompt prompt);

// The mirror of the state at a prompt. Before the run (driving false) only
// the prompt says anything; asked is the last question or screen the game
// read out (the announcements' texts), empty when none.
Mirror composeMirror(const SimState& state, Prompt prompt, bool driving, std::string_view asked);

} // namespace vk::announce
