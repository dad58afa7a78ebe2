#pragma once

#include <cstdint>

namespace vk {

// The program's one random generator: a small fixed engine (SplitMix64), so
// the same seed gives the same draws on every platform and compiler.
class Random {
public:
    void seed(std::uint64_t value) { state_ = value; }

    // A uniform whole number from 0 to n - 1; 0 when n < 1.
    int random(int n) {
        if (n < 1) return 0;
        // Multiply-shift on the top 32 bits: unbiased enough for game draws
        // and identical everywhere.
        std::uint64_t r = next() >> 32;
        return static_cast<int>((r * static_cast<std::uint64_t>(n)) >> 32);
    }

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    std::uint64_t state() const { return state_; }
    void setState(std::uint64_t s) { state_ = s; }

private:
    std::uint64_t state_ = 0;
};

} // namespace vk
