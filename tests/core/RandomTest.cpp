/*
 * Checks that seeded draws repeat and stay from zero up to, but not including, the limit.
 */
#include <gtest/gtest.h>

#include <array>

#include "core/Random.h"

namespace vk {
namespace {

TEST(Random, SameSeedGivesTheSameDraws) {
    Random a, b;
    a.seed(4321);
    b.seed(4321);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(a.random(97), b.random(97));
}

TEST(Random, DrawsCoverTheWholeRangeAndNothingOutsideIt) {
    Random r;
    r.seed(7);
    std::array<int, 6> seen{};
    for (int i = 0; i < 6000; ++i) {
        int v = r.random(6);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 6);
        ++seen[static_cast<std::size_t>(v)];
    }
    // 6000 draws over six values average 1000 each, so 800 leaves room for chance.
    for (int count : seen)
        EXPECT_GT(count, 800); // roughly uniform
    EXPECT_EQ(r.random(1), 0);
    EXPECT_EQ(r.random(0), 0);
}

} // namespace
} // namespace vk
