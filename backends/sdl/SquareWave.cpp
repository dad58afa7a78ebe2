/*
 * Renders the tone sample by sample; phase, loudness and sounding pitch carry over between calls,
 * so consecutive buffers join without a jump.
 */
#include "backends/sdl/SquareWave.h"

#include <algorithm>
#include <cmath>

namespace vk {

void SquareWave::fill(std::int16_t* out, int samples, int targetHz) {
    if (targetHz < 0) targetHz = 0;
    targetHz = std::min(targetHz, sampleRate_ / 2);
    float want = targetHz > 0 ? Volume : 0.0f;
    // At 44100 Hz the ramp lasts 176.4 samples, so a full fade takes about 177 steps.
    float step = Volume / static_cast<float>(sampleRate_ * RampSeconds);
    for (int i = 0; i < samples; ++i) {
        if (amplitude_ <= 0.0f) {
            sounding_ = targetHz; // a new tone starts at the top of its wave
            phase_ = 0;
        }
        if (amplitude_ < want) amplitude_ = std::min(want, amplitude_ + step);
        if (amplitude_ > want) amplitude_ = std::max(want, amplitude_ - step);
        double next = phase_ + static_cast<double>(sounding_) / sampleRate_;
        bool edge = (phase_ < 0.5 && next >= 0.5) || next >= 1.0;
        if (next >= 1.0) next -= std::floor(next);
        phase_ = next;
        // With targetHz at 0 the old pitch stays, so the fade-out keeps its wave until the
        // amplitude reaches zero.
        if (edge && targetHz > 0 && targetHz != sounding_) sounding_ = targetHz;
        float v = phase_ < 0.5 ? amplitude_ : -amplitude_;
        out[i] = static_cast<std::int16_t>(std::lround(v * 32767.0f));
    }
    silent_ = targetHz == 0 && amplitude_ <= 0.0f;
}

} // namespace vk
