// A monkey at the keyboard and the mouse: random keys and clicks from a fixed
// seed, through every screen the game reaches, starting the program again
// whenever it ends, until enough ticks have passed. Nothing may crash, trip a
// sanitizer or hang. Half the program runs are the monkey alone; in the other
// half the autopilot drives and the monkey only meddles now and then, so that
// stations, reports, the end of the run and the saved game are reached too.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>

#include "image/PngImage.h"
#include "stories/Story.h"
#include "support/ParamName.h"
#include "support/ScratchDir.h"

namespace vk::test {
namespace {

// Ends a program run from inside an input poll, as the platform's own exits do.
struct EndThisRun {
    bool hung = false;
};

constexpr double HangSeconds = 3 * 3600.0;     // virtual seconds without a tick
constexpr std::size_t TicksPerRunLimit = 6000; // a run going nowhere is cut short

class Monkey {
public:
    explicit Monkey(std::uint32_t seed) : rng_(seed) {}

    int below(int n) { return static_cast<int>(rng_() % static_cast<std::uint32_t>(n)); }

    // One random input into the story now.
    void act(Story& story) {
        int roll = below(100);
        if (roll < 60) {
            static const std::string common = "NYC~123456789047ZXzx<>,.PQqGS+-? FSBWLTO";
            story.press(common[static_cast<std::size_t>(below(static_cast<int>(common.size())))]);
        } else if (roll < 70) {
            static const int special[] = {keys::Escape, keys::Enter, keys::Backspace};
            story.press(special[below(3)]);
        } else if (roll < 78) {
            story.press(33 + below(94)); // any printable character
        } else if (roll < 90) {
            const SimState& s = story.state();
            if (s.hotSpotCount > 0) {
                const HotSpot& h = s.hotSpots[static_cast<std::size_t>(
                    1 + below(std::min<int>(s.hotSpotCount, HotSpotCapacity - 1)))];
                int w = std::max(1, h.right - h.left + 1);
                int ht = std::max(1, h.bottom - h.top + 1);
                story.click(h.left + below(w), h.top + below(ht));
            } else {
                story.click(below(640), below(350));
            }
        } else {
            story.click(below(700) - 30, below(400) - 25); // anywhere, off the screen too
        }
    }

    double delay(double mean) {
        std::exponential_distribution<double> d(1.0 / mean);
        return d(rng_);
    }

private:
    std::mt19937 rng_;
};

void runMonkey(std::uint32_t seed, std::size_t tickTarget) {
    const std::string hangShot =
        (std::filesystem::current_path() / ("monkey-hang-" + std::to_string(seed) + ".png"))
            .string();
    ScratchDir dir("monkey-" + std::to_string(seed));
    Monkey monkey(seed);
    std::size_t ticks = 0;
    int runs = 0;
    int completed = 0;
    // Screens seen at an input poll, over the whole session.
    bool sawCab = false, sawOptions = false, sawReport = false, sawBreach = false;
    while (ticks < tickTarget) {
        ++runs;
        bool driven = monkey.below(2) == 0;
        TimeOfDay start{monkey.below(24), monkey.below(60), monkey.below(60), monkey.below(100)};
        Story story(start, run::AutopilotPlan{1 + monkey.below(4), 1 + monkey.below(2),
                                              1 + monkey.below(6)});
        story.platform().setMousePresent(monkey.below(4) != 0);
        if (driven) story.autopilotFromStart();
        double nextAt = 0;
        double lastTickWall = 0;
        std::string hangNote;
        std::size_t seenTicks = 0;
        story.hook = [&](Story& st) {
            double now = st.now();
            const SimState& seen = st.state();
            sawCab = sawCab || (seen.lastWallSecond != 0 && !seen.quitRequested);
            sawOptions = sawOptions || seen.optionsOpen;
            sawReport = sawReport || (seen.stopReached && seen.trainPosition > 0.5);
            sawBreach = sawBreach || !seen.breachReason.empty();
            if (st.ticks().size() != seenTicks) {
                seenTicks = st.ticks().size();
                lastTickWall = now;
            }
            if (now - lastTickWall > HangSeconds) {
                const SimState& s = st.state();
                hangNote = "driven=" + std::to_string(driven) +
                           " cab=" + std::to_string(s.lastWallSecond != 0) +
                           " quit=" + std::to_string(s.quitRequested) +
                           " stop=" + std::to_string(s.stopReached) +
                           " options=" + std::to_string(s.optionsOpen) +
                           " ticks=" + std::to_string(seenTicks) +
                           " mouse=" + std::to_string(st.platform().mousePresent());
                writePagePng(st.screen(), st.screen().visualPage(), hangShot);
                throw EndThisRun{true};
            }
            if (seenTicks >= TicksPerRunLimit) throw EndThisRun{false};
            if (now >= nextAt) {
                monkey.act(st);
                // While the autopilot drives, meddle now and then; when a
                // screen waits for an answer, give one soon.
                bool running = now - lastTickWall < 5.0;
                nextAt = now + monkey.delay(driven && running ? 40.0 : 0.6);
            }
            return false;
        };
        bool hung = false;
        try {
            run::Outcome outcome = story.run();
            if (outcome.kind == run::Outcome::Kind::Completed) ++completed;
            EXPECT_NE(outcome.kind, run::Outcome::Kind::NoInput) << story.summary();
        } catch (const EndThisRun& end) {
            hung = end.hung;
        }
        ASSERT_FALSE(hung) << "run " << runs << " waited " << HangSeconds
                           << " virtual seconds without a tick: " << hangNote << " (screen in "
                           << hangShot << ")";
        ticks += story.ticks().size();
    }
    EXPECT_TRUE(sawCab);
    EXPECT_TRUE(sawOptions);
    EXPECT_TRUE(sawReport);
    EXPECT_TRUE(sawBreach);
    std::cout << "monkey " << seed << ": " << ticks << " ticks in " << runs << " program runs, "
              << completed << " completed" << std::endl;
    ::testing::Test::RecordProperty("ticks", static_cast<int>(ticks));
    ::testing::Test::RecordProperty("runs", runs);
}

class MonkeyAtTheControls : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(MonkeyAtTheControls, NeverBreaksTheGame) {
    runMonkey(GetParam(), 25000);
}

INSTANTIATE_TEST_SUITE_P(FixedSeeds, MonkeyAtTheControls,
                         ::testing::Values(1u, 20261222u, 47401u, 43198u),
                         [](const auto& info) { return caseParamName("Seed", info.param); });

} // namespace
} // namespace vk::test
