#pragma once

#include <array>
#include <string>
#include <string_view>

#include "coach/Coach.h"
#include "platform/Band.h"

namespace vk::coach {

// The coach's line in the band for the advice as it stands (the coach's own
// words, bandTextOf, cut to Band::Columns characters); empty when there is
// no advice (standing at a stop, the run not started).
std::string bandLineOf(const Advice& advice);

// The coach's line of the band as the window and the web page both keep it:
// the words go to the band only when they change, the coach command switches
// the line (off clears only the coach's own line; a notice says which), and
// the words stay known while the line is off, so switching it on shows them
// at once. The band is asked for at each use (null: none yet).
class BandLine {
public:
    explicit BandLine(bool shown) : shown_(shown) {}

    bool shown() const { return shown_; }
    // The coach's words now (empty: no advice).
    void say(Band* band, std::string_view words);
    void say(Band* band, const Advice& advice);
    // The run is over: its advice goes.
    void clear(Band* band);
    // The coach command.
    void toggle(Band* band);

private:
    void show(Band* band) const;

    bool shown_;
    std::array<char, Band::Columns + 1> words_{};
};

} // namespace vk::coach
