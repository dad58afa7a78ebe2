// The headless platform's timed keys, through the ring's wrap and growth: they
// come out in time order, those due together in the order they were pushed.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "backends/headless/HeadlessPlatform.h"

namespace vk {
namespace {

TEST(HeadlessQueue, KeysComeOutInTimeOrderAcrossTheRingsWrapAndGrowth) {
    HeadlessPlatform p;
    p.setIdleLimitSeconds(0);
    struct Pushed {
        double due;
        int key;
    };
    std::vector<Pushed> pending;
    int next = 1;
    // Fill part of the ring and read most of it, so later pushes wrap round.
    for (int i = 0; i < 50; ++i) {
        p.pushKey(next, 0.0);
        pending.push_back({0.0, next++});
    }
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(p.readKey(), pending[static_cast<std::size_t>(i)].key);
    pending.erase(pending.begin(), pending.begin() + 40);
    // Then far more than it holds, out of order and with many ties.
    for (int i = 0; i < 300; ++i) {
        const double due = 1.0 + (i * 37 % 11) * 0.5;
        p.pushKey(next, due);
        pending.push_back({due, next++});
    }
    EXPECT_EQ(p.queuedKeys(), pending.size());
    std::stable_sort(pending.begin(), pending.end(),
                     [](const Pushed& a, const Pushed& b) { return a.due < b.due; });
    for (const Pushed& k : pending)
        ASSERT_EQ(p.readKey(), k.key);
    EXPECT_EQ(p.queuedKeys(), 0u);
}

} // namespace
} // namespace vk
