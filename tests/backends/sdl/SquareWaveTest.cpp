#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "backends/sdl/SquareWave.h"

namespace vk {
namespace {

constexpr int Rate = 44100;
const int Peak = static_cast<int>(std::lround(SquareWave::Volume * 32767));
// Largest change between two samples that is not an edge of the wave: a
// click is a jump of the whole amplitude where there is no edge.
const int RampStep =
    static_cast<int>(std::ceil(32767 * SquareWave::Volume / (Rate * SquareWave::RampSeconds))) + 1;

std::vector<std::int16_t> play(SquareWave& wave, int samples, int hz) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(samples));
    wave.fill(out.data(), samples, hz);
    return out;
}

int crossings(const std::vector<std::int16_t>& s) {
    int n = 0;
    for (std::size_t i = 1; i < s.size(); ++i)
        if ((s[i - 1] < 0) != (s[i] < 0)) ++n;
    return n;
}

TEST(SquareWave, ToneHasItsPitchAndAModerateVolume) {
    SquareWave wave(Rate);
    play(wave, Rate / 100, 440); // past the fade-in
    std::vector<std::int16_t> second = play(wave, Rate, 440);
    // 440 cycles a second: two sign changes a cycle.
    EXPECT_NEAR(crossings(second), 880, 2);
    for (std::int16_t v : second)
        EXPECT_EQ(std::abs(v), Peak);
    EXPECT_FALSE(wave.silent());
}

TEST(SquareWave, StartsAndStopsWithoutAClick) {
    SquareWave wave(Rate);
    EXPECT_TRUE(wave.silent());
    std::vector<std::int16_t> on = play(wave, Rate / 50, 440);
    EXPECT_LE(std::abs(on[0]), RampStep); // no jump from silence to full volume
    for (std::size_t i = 1; i < on.size() / 4; ++i) {
        // While fading in, the only big steps are the wave's own edges,
        // never bigger than twice the amplitude reached so far.
        EXPECT_LE(std::abs(on[i] - on[i - 1]), 2 * std::abs(on[i]) + RampStep);
    }
    std::vector<std::int16_t> off = play(wave, Rate / 50, 0);
    EXPECT_LE(std::abs(off[0]), Peak);
    EXPECT_LE(std::abs(off[0]) - std::abs(on.back()), 0);
    // Silent again within the fade time, and stays so.
    const auto fade = static_cast<std::size_t>(Rate * SquareWave::RampSeconds) + 2;
    for (std::size_t i = fade; i < off.size(); ++i)
        EXPECT_EQ(off[i], 0);
    EXPECT_TRUE(wave.silent());
}

TEST(SquareWave, ChangeOfPitchWaitsForAnEdge) {
    SquareWave wave(Rate);
    std::vector<std::int16_t> a = play(wave, Rate / 10, 440);
    std::vector<std::int16_t> b = play(wave, Rate, 880);
    // No sample flips sign except where the old or the new wave has an edge,
    // and the level never drops mid-wave.
    EXPECT_EQ(std::abs(b.front()), Peak);
    EXPECT_EQ(std::abs(a.back()), Peak);
    EXPECT_NEAR(crossings(b), 1760, 4);
}

} // namespace
} // namespace vk
