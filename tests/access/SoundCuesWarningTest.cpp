// Show sounds where nothing can be heard: each AWS warning shows its own
// number in the dial, and a missing speaker switches the cues on once.

#include <gtest/gtest.h>

#include "platform/SoundCues.h"
#include "platform/Surface.h"

namespace vk::test {
namespace {

SoundCuePlacement placement() {
    SoundCuePlacement p;
    p.hornHz = 440;
    p.ringX = 100;
    p.ringY = 100;
    p.ringRadius = 20;
    p.noteX = 200;
    p.noteY = 50;
    return p;
}

// The dial's inside, as drawn over a blank page.
std::vector<int> dialInside(const SoundCues& cues, std::int64_t atMs) {
    Surface page;
    cues.drawOver(page, atMs);
    std::vector<int> pixels;
    for (int y = 90; y <= 110; ++y)
        for (int x = 88; x <= 112; ++x)
            pixels.push_back(page.pixel(page.visualPage(), x, y));
    return pixels;
}

TEST(ShowSounds, ASecondWarningLooksUnlikeTheFirst) {
    SoundCues cues;
    cues.enable(placement());
    const std::vector<int> blank = dialInside(cues, 0);
    cues.soundOn(440, 1000);
    const std::vector<int> first = dialInside(cues, 1000);
    const int firstLook = cues.look(1000);
    const std::vector<int> firstDark = dialInside(cues, 1300); // the dark half
    cues.soundOff(1600);                                       // acknowledged
    EXPECT_EQ(dialInside(cues, 1700), blank) << "nothing lingers once acknowledged";
    cues.soundOn(440, 2000);
    const std::vector<int> second = dialInside(cues, 2000);
    EXPECT_NE(first, blank);
    EXPECT_EQ(firstDark, blank) << "the number flashes with the ring";
    EXPECT_NE(second, first);
    EXPECT_NE(cues.look(2000), firstLook) << "a presenter watching the look redraws";
    // A tone that is not the horn is no warning.
    cues.soundOff(2500);
    cues.soundOn(880, 2600);
    cues.soundOff(2700);
    cues.soundOn(440, 3000);
    EXPECT_EQ(cues.look(3000) >> 2, 3);
}

TEST(ShowSounds, NoSpeakerSwitchesTheCuesOnOnce) {
    SoundCues cues;
    EXPECT_FALSE(cues.noSpeaker()) << "not placed: nothing to say";
    EXPECT_FALSE(cues.enabled());

    SoundCues placed;
    placed.place(placement());
    EXPECT_TRUE(placed.noSpeaker());
    EXPECT_TRUE(placed.enabled());
    placed.setEnabled(false); // the player's choice stands
    EXPECT_FALSE(placed.noSpeaker());
    EXPECT_FALSE(placed.enabled());
}

} // namespace
} // namespace vk::test
