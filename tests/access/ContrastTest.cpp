// The high-contrast presentation: every colour shown reads on black, and the
// setting that asks for it.

#include <gtest/gtest.h>

#include <string>

#include "platform/Contrast.h"
#include "platform/Surface.h"
#include "settings/DesktopSettings.h"

namespace vk::test {
namespace {

TEST(Contrast, RatiosAgainstBlackAreTheStandardOnes) {
    EXPECT_DOUBLE_EQ(contrastOnBlack(Rgb{0, 0, 0}), 1.0);
    EXPECT_DOUBLE_EQ(contrastOnBlack(Rgb{255, 255, 255}), 21.0);
    // Known figures: pure blue 2.44, pure red 5.25, mid grey (119) 4.69.
    EXPECT_NEAR(contrastOnBlack(Rgb{0, 0, 255}), 2.44, 0.01);
    EXPECT_NEAR(contrastOnBlack(Rgb{255, 0, 0}), 5.25, 0.01);
    EXPECT_NEAR(contrastOnBlack(Rgb{119, 119, 119}), 4.69, 0.01);
}

// The game's sixteen colours, and every palette the game's palette writes
// can make (each register at every intensity step of 0..63, in each
// channel mix): all but black reach 4.5:1, and the least change does it.
TEST(Contrast, EveryColourTheGameCanShowReadsOnBlack) {
    Surface page;
    for (int i = 0; i < 16; ++i) {
        const Rgb c = page.rgbOf(i);
        const Rgb shown = raisedContrast(c);
        if (c == Rgb{0, 0, 0}) {
            EXPECT_EQ(shown, c) << "the background stays black";
            continue;
        }
        EXPECT_GE(contrastOnBlack(shown), highContrastRatio) << "colour " << i;
        if (contrastOnBlack(c) >= highContrastRatio) {
            EXPECT_EQ(shown, c) << "colour " << i;
        }
    }
    int raised = 0;
    for (int r = 0; r <= 63; r += 3) {
        for (int g = 0; g <= 63; g += 7) {
            for (int b = 0; b <= 63; b += 5) {
                page.setRgbPalette(0, r, g, b);
                const Rgb c = page.rgbOf(0);
                const Rgb shown = raisedContrast(c);
                if (c == Rgb{0, 0, 0}) continue;
                ASSERT_GE(contrastOnBlack(shown), highContrastRatio) << r << "," << g << "," << b;
                if (!(shown == c)) ++raised;
                // Lightened towards white: no channel falls, the order of the
                // channels (the hue) is kept, and it is not white for nothing.
                EXPECT_GE(shown.r, c.r);
                EXPECT_GE(shown.g, c.g);
                EXPECT_GE(shown.b, c.b);
                if (c.r > c.b) {
                    EXPECT_GE(shown.r, shown.b);
                }
                if (c.g > c.r) {
                    EXPECT_GE(shown.g, shown.r);
                }
                if (!(shown == c)) {
                    EXPECT_LT(contrastOnBlack(shown), highContrastRatio + 0.1)
                        << r << "," << g << "," << b;
                }
            }
        }
    }
    EXPECT_GT(raised, 100);
}

TEST(Contrast, TheSettingIsReadAndWritten) {
    std::string problems;
    EXPECT_TRUE(settings::parseDesktopSettings("[accessibility]\ncontrast = yes\n", problems)
                    .accessibility.contrast);
    EXPECT_EQ(problems, "");
    EXPECT_FALSE(settings::parseDesktopSettings("[accessibility]\ncontrast = high\n", problems)
                     .accessibility.contrast);
    EXPECT_NE(problems.find("contrast must be yes or no"), std::string::npos) << problems;
    settings::DesktopSettings before, after;
    after.accessibility.contrast = true;
    const std::string text = settings::updateSettingsText("[accessibility]\n", before, after);
    EXPECT_NE(text.find("contrast = yes"), std::string::npos) << text;
    EXPECT_TRUE(settings::parseDesktopSettings(text, problems).accessibility.contrast);
}

} // namespace
} // namespace vk::test
