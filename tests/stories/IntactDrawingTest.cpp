// Skipping drawing that would only put back the pixels already there must be
// invisible: whole runs with it on and off show the same pages after every
// tick, byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "stories/Story.h"

namespace vk::test {
namespace {

std::uint64_t digest(const std::uint8_t* p, std::size_t n) {
    std::uint64_t h = 1469598103934665603ULL;
    for (std::size_t i = 0; i < n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * 1099511628211ULL;
    }
    return h;
}

struct Pages {
    std::vector<std::uint64_t> digests; // both pages, at the first poll after each tick
    std::uint64_t drawn = 0;
    std::string summary;
};

Pages wholeRun(int service, int power, bool skipping) {
    Story story(TimeOfDay{7, 30, 0, 0}, run::AutopilotPlan{service, power});
    story.autopilotFromStart();
    story.platform().surface().setSkipIntactDrawing(skipping);
    Pages pages;
    std::size_t seen = 0;
    story.hook = [&](Story& st) {
        if (st.ticks().size() != seen) {
            seen = st.ticks().size();
            const Surface& g = st.platform().surface();
            for (int page = 0; page < 2; ++page)
                pages.digests.push_back(digest(g.pixels(page), Surface::Width * Surface::Height));
        }
        return false;
    };
    story.run();
    pages.drawn = story.platform().surface().drawCount();
    pages.summary = story.summary();
    return pages;
}

TEST(IntactDrawing, WholeRunsShowTheSamePagesAfterEveryTickWithSkippingOnOrOff) {
    for (const auto& [service, power] : {std::pair{1, 1}, std::pair{4, 2}}) {
        const Pages on = wholeRun(service, power, true);
        const Pages off = wholeRun(service, power, false);
        EXPECT_EQ(on.summary, off.summary);
        ASSERT_GT(on.digests.size(), 1000u);
        ASSERT_EQ(on.digests.size(), off.digests.size());
        for (std::size_t i = 0; i < on.digests.size(); ++i)
            ASSERT_EQ(on.digests[i], off.digests[i])
                << "service " << service << ": page " << i % 2 << " after tick " << i / 2 + 1;
        // And the skipping does spare work: far fewer primitives reach the page.
        EXPECT_LT(on.drawn * 10, off.drawn * 7) << on.drawn << " against " << off.drawn;
    }
}

// A player pressing keys at random (dialogs, pause, quit, options, the help
// screen drawn over the cab and taken away again), the same presses at the
// same virtual times both ways: the pages match at every 200th input poll and
// after every tick.
struct EndOfSession {};

Pages randomSession(std::uint32_t seed, bool skipping) {
    std::mt19937 rng(seed);
    auto below = [&](int n) { return static_cast<int>(rng() % static_cast<std::uint32_t>(n)); };
    Story story(TimeOfDay{below(24), below(60), 0, 0},
                run::AutopilotPlan{1 + below(4), 1 + below(2)});
    story.autopilotFromStart();
    story.platform().surface().setSkipIntactDrawing(skipping);
    Pages pages;
    std::size_t seen = 0;
    long polls = 0;
    double nextKeyAt = 5;
    story.hook = [&](Story& st) {
        ++polls;
        const Surface& g = st.platform().surface();
        if (st.ticks().size() != seen || polls % 200 == 0) {
            seen = st.ticks().size();
            for (int page = 0; page < 2; ++page)
                pages.digests.push_back(digest(g.pixels(page), Surface::Width * Surface::Height));
        }
        if (polls > 150000 || seen > 2500) throw EndOfSession{};
        if (st.now() >= nextKeyAt) {
            static const std::string letters = "NYC123456789ZXzx<>PQqGS+- FBWLTO?";
            st.press(letters[static_cast<std::size_t>(below(static_cast<int>(letters.size())))]);
            if (below(8) == 0) st.press(below(2) == 0 ? keys::Escape : keys::Enter);
            nextKeyAt = st.now() + 0.2 + below(40) * 0.5;
        }
        return false;
    };
    try {
        story.run();
    } catch (const EndOfSession&) {}
    pages.drawn = story.platform().surface().drawCount();
    return pages;
}

TEST(IntactDrawing, RandomSessionsShowTheSamePagesWithSkippingOnOrOff) {
    for (std::uint32_t seed : {7u, 1234u, 98765u}) {
        const Pages on = randomSession(seed, true);
        const Pages off = randomSession(seed, false);
        ASSERT_GT(on.digests.size(), 100u);
        ASSERT_EQ(on.digests.size(), off.digests.size()) << "seed " << seed;
        for (std::size_t i = 0; i < on.digests.size(); ++i)
            ASSERT_EQ(on.digests[i], off.digests[i]) << "seed " << seed << ", sample " << i / 2;
        EXPECT_LT(on.drawn, off.drawn);
    }
}

} // namespace
} // namespace vk::test
