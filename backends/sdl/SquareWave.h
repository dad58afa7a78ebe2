#pragma once

#include <cstdint>

namespace vk {

// The PC speaker as a square wave: a tone fades in and out over a few
// milliseconds so it starts and stops without a click, and a change of pitch
// waits for an edge of the wave. Runs on the audio thread; plain state.
class SquareWave {
public:
    static constexpr float Volume = 0.12f;       // of full scale: audible, not harsh
    static constexpr double RampSeconds = 0.004; // fade in and out

    explicit SquareWave(int sampleRate = 44100)
        : sampleRate_(sampleRate > 0 ? sampleRate : 44100) {}

    // Fills samples with the tone at targetHz (0: silence).
    void fill(std::int16_t* out, int samples, int targetHz);
    // Faded right out with no tone asked for.
    bool silent() const { return silent_; }
    int sampleRate() const { return sampleRate_; }

private:
    int sampleRate_;
    double phase_ = 0;
    float amplitude_ = 0;
    int sounding_ = 0;
    bool silent_ = true;
};

} // namespace vk
