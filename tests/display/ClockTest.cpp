#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string_view>
#include <vector>

#include "DisplayTestSupport.h"
#include "display/CabScreen.h"

namespace vk::test {
namespace {

TEST(TimeOfDayText, WholeSecondsWithHoursPastMidnightWrapped) {
    struct Case {
        Real seconds;
        const char* text;
    };
    const Case cases[] = {
        {0, "00:00:00"},
        {25 * 3600 + 60 + 1.9, "01:01:01"}, // hours less 24, fraction dropped
        {23 * 3600 + 59 * 60 + 59, "23:59:59"},
        {6 * 3600 + 50 * 60, "06:50:00"},
        {4 * 3600 + 31 * 60 + 60, "04:32:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatTimeOfDay(c.seconds).view(), c.text) << c.seconds;
}

TEST(NumberText, MinimumWidthsAndRounding) {
    EXPECT_EQ(intText(7, 4).view(), "   7");
    EXPECT_EQ(intText(7, 0).view(), "7");
    EXPECT_EQ(intText(-12, 4).view(), " -12");
    EXPECT_EQ(intText(123456, 4).view(), "123456"); // a width is a minimum
    EXPECT_EQ(realText(3, 5, 1).view(), "  3.0");
    EXPECT_EQ(realText(76.27, 5, 1).view(), " 76.3");
    EXPECT_EQ(realText(21.2, 6, 1).view(), "  21.2");
    EXPECT_EQ(realText(0.25, 5, 1).view(), "  0.3"); // halves away from zero
    EXPECT_EQ(realText(-1.25, 5, 1).view(), " -1.3");
    EXPECT_EQ(realText(-0.01, 5, 1).view(), "  0.0");
}

TEST(NumberText, WholeNumbersAreSpeltAsPrintfSpellsThem) {
    // The figures are spelt by hand; printf's "%*lld" is the yardstick, over
    // the ends of the range, the signs, every digit count and every width
    // (including those beyond the largest shown).
    std::vector<long long> values = {0, std::numeric_limits<long long>::min(),
                                     std::numeric_limits<long long>::max(),
                                     std::numeric_limits<long long>::min() + 1};
    for (long long p = 1, k = 0; k < 18; ++k, p *= 10)
        for (long long v : {p - 1, p, p + 7, -p, -(p - 1), -(p + 3)})
            values.push_back(v);
    for (long long v : values) {
        for (int width = -3; width <= 25; ++width) {
            char expected[32];
            std::snprintf(expected, sizeof expected, "%*lld", std::clamp(width, 0, 20), v);
            EXPECT_EQ(intText(v, width).view(), std::string_view(expected)) << v << " in " << width;
        }
    }
}

TEST(Truncation, TowardZeroAndBounded) {
    EXPECT_EQ(truncated(1.9), 1);
    EXPECT_EQ(truncated(-1.9), -1);
    EXPECT_EQ(truncated(1e300), 1000000000);
    EXPECT_EQ(truncated(-1e300), -1000000000);
}

using ClockTest = PanelTest;

TEST_F(ClockTest, ClockBoxShowsTheIntegerClockWithHour24AsMidnight) {
    state.clockHours = 24;
    state.clockMinutes = 5;
    state.clockSeconds = 9;
    showClock(game);
    EXPECT_TRUE(allPixels(gfx, 330, 148, 409, 149, Cyan));
    EXPECT_TRUE(allPixels(gfx, 330, 158, 409, 159, Cyan));
    // The digits are white on the cyan box: compare them as a white-only mask.
    auto expected = std::make_unique<Surface>();
    expected->setFillStyle(1, Cyan);
    expected->bar(330, 148, 409, 159);
    expected->setColor(White);
    expected->outTextXY(338, 150, "00:05:09");
    for (int y = 148; y <= 159; ++y)
        for (int x = 330; x <= 409; ++x)
            ASSERT_EQ(gfx.getPixel(x, y), expected->getPixel(x, y)) << x << "," << y;
}

TEST_F(ClockTest, ClockRateTextRedrawsItsOwnArea) {
    gfx.setFillStyle(1, White);
    gfx.bar(0, 285, 130, 300); // something in and around the area
    state.clockRate = 6;
    showClockRate(game);
    EXPECT_TRUE(textAt(gfx, 5, 290, "Clock x  6", Yellow));
    EXPECT_TRUE(allPixels(gfx, 0, 289, 4, 299, Black));
    EXPECT_TRUE(allPixels(gfx, 85, 289, 119, 299, Black));
    EXPECT_TRUE(allPixels(gfx, 120, 289, 130, 299, White)); // outside its area
    EXPECT_EQ(state.lastClockRateShown, 6);
}

} // namespace
} // namespace vk::test
