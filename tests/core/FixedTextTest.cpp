/*
 * Checks that fixed-capacity text cuts off what does not fit, whether constructed, assigned or
 * appended.
 */
#include <gtest/gtest.h>

#include "core/FixedText.h"

namespace vk {
namespace {

TEST(FixedText, KeepsTheFirstCharactersOfALongerValue) {
    FixedText<4> code = "VLRPX";
    EXPECT_EQ(code.view(), "VLRP");
    FixedText<3> suffix;
    suffix = "SAVE";
    EXPECT_EQ(suffix, "SAV");
    suffix = "";
    EXPECT_TRUE(suffix.empty());
}

TEST(FixedText, AppendingStopsAtCapacityAndKeepsTrailingSpaces) {
    FixedText<8> name = "VLRP";
    name += ".";
    name += "SAVED";
    // Four characters, one and then three fill the eight; "ED" is dropped.
    EXPECT_EQ(name.view(), "VLRP.SAV");
    FixedText<20> timing = "on time        ";
    EXPECT_EQ(timing.size(), 15u);
}

} // namespace
} // namespace vk
