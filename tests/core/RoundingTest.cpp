#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/Rounding.h"

namespace vk {
namespace {

TEST(Rounding, HalvesGoAwayFromZero) {
    struct Case {
        double value;
        int width, decimals;
        const char* text;
    };
    const Case cases[] = {
        // Exact ties in binary, which the C library would round to even.
        {0.25, 5, 1, "  0.3"},
        {0.75, 5, 1, "  0.8"},
        {2.25, 5, 1, "  2.3"},
        {-2.25, 5, 1, " -2.3"},
        {2.5, 0, 0, "3"},
        {-2.5, 0, 0, "-3"},
        {0.125, 0, 2, "0.13"},
        // Ties as written, not exact in binary: 9, 21 and 33 seconds in minutes.
        {9.0 / 60, 5, 1, "  0.2"},
        {21.0 / 60, 5, 1, "  0.4"},
        {33.0 / 60, 5, 1, "  0.6"},
        {76.265, 8, 2, "   76.27"},
        {1.005, 0, 2, "1.01"},
        // Below and above a half.
        {0.24, 5, 1, "  0.2"},
        {0.2500001, 5, 1, "  0.3"},
        {76.27, 5, 1, " 76.3"},
        // Carries through nines, and past the width.
        {9.95, 5, 1, " 10.0"},
        {99.95, 5, 1, "100.0"},
        {999.96, 0, 1, "1000.0"},
        // Zero and what rounds to it carry no sign.
        {0.0, 5, 1, "  0.0"},
        {-0.0, 5, 1, "  0.0"},
        {-0.04, 5, 1, "  0.0"},
        {0.05, 5, 1, "  0.1"},
        {1e-20, 0, 2, "0.00"},
        {0.049999, 0, 1, "0.0"},
        // Whole numbers and the widths of the saved file.
        {3.0, 5, 1, "  3.0"},
        {14940.0, 11, 1, "    14940.0"},
        {-12.0, 7, 1, "  -12.0"},
        {123456789.25, 0, 1, "123456789.3"},
        {4503599627370495.5, 0, 0, "4503599627370496"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fixedPointText(c.value, c.width, c.decimals).view(), c.text)
            << c.value << " in " << c.width << "." << c.decimals;
}

TEST(Rounding, ValuesNoFileHoldsStayBounded) {
    EXPECT_EQ(fixedPointText(std::numeric_limits<double>::infinity(), 0, 1).view(), "inf");
    EXPECT_EQ(fixedPointText(-1e300, 0, 2).size(), 64u); // the first 64 characters
    EXPECT_EQ(fixedPointText(1e300, 0, 2).view().substr(0, 4), "1000");
    EXPECT_EQ(fixedPointText(5e-324, 0, 9).view(), "0.000000000");
}

} // namespace
} // namespace vk
