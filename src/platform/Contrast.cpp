#include "platform/Contrast.h"

#include <cmath>

namespace vk {

namespace {

double linear(std::uint8_t channel) {
    const double v = channel / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

Rgb towardsWhite(Rgb c, double t) {
    auto mix = [t](std::uint8_t v) {
        return static_cast<std::uint8_t>(std::lround(v + t * (255 - v)));
    };
    return Rgb{mix(c.r), mix(c.g), mix(c.b)};
}

} // namespace

double relativeLuminance(Rgb c) {
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double contrastOnBlack(Rgb c) {
    return (relativeLuminance(c) + 0.05) / 0.05;
}

Rgb raisedContrast(Rgb c, double ratio) {
    if (c == Rgb{0, 0, 0} || contrastOnBlack(c) >= ratio) return c;
    // The ratio grows with the mix: halve the interval down to a step.
    double low = 0, high = 1;
    for (int i = 0; i < 20; ++i) {
        const double mid = (low + high) / 2;
        if (contrastOnBlack(towardsWhite(c, mid)) >= ratio)
            high = mid;
        else
            low = mid;
    }
    Rgb out = towardsWhite(c, high);
    // Rounding to whole intensities may fall short by a hair: a step more.
    auto up = [](std::uint8_t& v) { v = v < 255 ? static_cast<std::uint8_t>(v + 1) : v; };
    while (contrastOnBlack(out) < ratio && !(out == Rgb{255, 255, 255})) {
        up(out.r);
        up(out.g);
        up(out.b);
    }
    return out;
}

} // namespace vk
