#pragma once

#include <cstdint>

#include "platform/Surface.h"

namespace vk {

// Where the cues of "show sounds" go on the cab, and which tone is the horn.
struct SoundCuePlacement {
    int hornHz = 0; // the AWS horn's frequency; every other tone is a note
    int ringX = 0;  // centre and radius of the AWS dial
    int ringY = 0;
    int ringRadius = 0;
    int noteX = 0; // top left of the note mark's 12x14 box
    int noteY = 0;
};

// "Show sounds": what the speaker does, drawn for a player who cannot hear
// it. While the horn sounds the AWS dial's ring flashes; any other tone shows
// a note mark for its length (held a little, so a chime of 10 ms tones can be
// seen). The cues are drawn over a copy of the shown page when it is
// presented, never into the game's pages, so no screen the game draws, and
// nothing it reads back, changes.
class SoundCues {
public:
    static constexpr int FlashHalfPeriodMs = 250; // ring on, ring off
    static constexpr int NoteHoldMs = 300;        // the mark stays this long after a tone
    static constexpr int MaxWarningShown = 99;    // the number in the dial: two digits

    void enable(const SoundCuePlacement& placement);
    bool enabled() const { return enabled_; }
    // Where the cues go, kept while they are off so the player can switch
    // them on and off during a run; setEnabled does nothing before place.
    void place(const SoundCuePlacement& placement) {
        at_ = placement;
        placed_ = true;
    }
    bool placed() const { return placed_; }
    void setEnabled(bool on) { enabled_ = on && placed_; }
    // Steady: the ring stays lit for as long as the horn sounds instead of
    // flashing, for a player who asks for less motion.
    void setSteady(bool on) { steady_ = on; }

    // No sound can be heard (no audio device): the cues go on by themselves,
    // once; the player may switch them off again. True the first time, when
    // the cues are placed, so the platform says so once.
    bool noSpeaker();

    // What the platform's speaker was told, at the platform's own time.
    void soundOn(int hz, std::int64_t nowMs);
    void soundOff(std::int64_t nowMs);

    // What the cues look like now: 0 nothing, bit 0 the ring lit, bit 1 the
    // note mark, and from bit 2 up, with the ring, the number of the warning
    // whose horn sounds (1 for the run's first): a second warning after an
    // acknowledged one shows its own number. A platform that presents only
    // on change watches this.
    int look(std::int64_t nowMs) const;
    // Draws the cues of look(nowMs) on the visual page of a copy of the page.
    void drawOver(Surface& shown, std::int64_t nowMs) const;

private:
    bool enabled_ = false;
    bool steady_ = false;
    bool placed_ = false;
    SoundCuePlacement at_;
    int hz_ = 0;
    std::int64_t hornSinceMs_ = 0;
    int hornCount_ = 0; // horn soundings so far: the warnings' numbers
    bool noSpeaker_ = false;
    bool noteSounding_ = false;
    bool noteEverSounded_ = false;
    std::int64_t noteEndedMs_ = 0;
};

} // namespace vk
