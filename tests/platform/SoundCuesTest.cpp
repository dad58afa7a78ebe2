#include <gtest/gtest.h>

#include "platform/SoundCues.h"

namespace vk {
namespace {

SoundCues enabledCues() {
    SoundCuePlacement p;
    p.hornHz = 440;
    p.ringX = 100;
    p.ringY = 100;
    p.ringRadius = 20;
    p.noteX = 200;
    p.noteY = 50;
    SoundCues cues;
    cues.enable(p);
    return cues;
}

constexpr int Ring = 1;
constexpr int Note = 2;

TEST(SoundCues, HornFlashesFromItsStartAndRepeatedSoundingKeepsThePhase) {
    SoundCues cues = enabledCues();
    cues.soundOn(440, 1000);
    cues.soundOn(440, 1100); // sounded again by the next tick
    struct Case {
        int atMs;
        int look;
    };
    for (const Case& c : {Case{1000, Ring}, Case{1249, Ring}, Case{1250, 0}, Case{1499, 0},
                          Case{1500, Ring}, Case{2000, Ring}, Case{2250, 0}}) {
        EXPECT_EQ(cues.look(c.atMs) & (Ring | Note), c.look) << "at " << c.atMs;
    }
    cues.soundOff(2300);
    EXPECT_EQ(cues.look(2500), 0); // the horn leaves no hold behind
}

TEST(SoundCues, OtherTonesShowTheNoteForTheirLengthAndAHoldAfter) {
    SoundCues cues = enabledCues();
    EXPECT_EQ(cues.look(0), 0);
    cues.soundOff(10); // silence told again is not the end of a tone
    EXPECT_EQ(cues.look(20), 0);

    cues.soundOn(2000, 1000);
    EXPECT_EQ(cues.look(1005), Note);
    cues.soundOff(1010);
    EXPECT_EQ(cues.look(1010 + SoundCues::NoteHoldMs - 1), Note);
    EXPECT_EQ(cues.look(1010 + SoundCues::NoteHoldMs), 0);

    // A tone that interrupts the horn ends the flashing and shows the note.
    cues.soundOn(440, 5000);
    cues.soundOn(138, 5100);
    EXPECT_EQ(cues.look(5500), Note);
    cues.soundOff(5500);
    cues.soundOff(5600);
    EXPECT_EQ(cues.look(5799), Note);
    EXPECT_EQ(cues.look(5800), 0);
}

// Less motion: the ring is lit, unflashing, for as long as the horn sounds.
TEST(SoundCues, SteadyCuesKeepTheRingLitWhileTheHornSounds) {
    SoundCues cues = enabledCues();
    cues.setSteady(true);
    cues.soundOn(440, 1000);
    // The ring, with the first warning's number in the dial.
    for (int at : {1000, 1250, 1499, 1750, 3000})
        EXPECT_EQ(cues.look(at), Ring | 1 << 2) << "at " << at;
    cues.soundOff(3100);
    EXPECT_EQ(cues.look(3200), 0);
    cues.setSteady(false); // and flashing again when asked
    cues.soundOn(440, 4000);
    EXPECT_EQ(cues.look(4250), 0);
}

TEST(SoundCues, DisabledCuesNeverShowAndDrawNothing) {
    SoundCues cues;
    cues.soundOn(440, 0);
    EXPECT_EQ(cues.look(0), 0);
    cues.soundOn(2000, 10);
    EXPECT_EQ(cues.look(11), 0);
    Surface page;
    const Surface before = page;
    cues.drawOver(page, 11);
    EXPECT_EQ(page.drawCount(), before.drawCount());
}

} // namespace
} // namespace vk
