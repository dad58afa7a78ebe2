#include "announce/Braking.h"

#include <algorithm>

#include "dynamics/Motion.h"

namespace vk::announce {

namespace {

// mph per second that a 1 in 1 rise adds to the deceleration: 2.24 klbf per
// tonne times the motion's klbf-per-tonne to mph-per-second factor.
constexpr Real gravityMphPerSecond = 2.24 * 9.7403;
constexpr Real hearingSeconds = 6; // to hear a short sentence and act on it

Real gradientDeceleration(Int16 gradient) {
    return gradient == 0 ? 0 : gravityMphPerSecond / gradient;
}

} // namespace

Real brakingDistance(const SimState& s, Real fromMph, Real toMph, Int16 gradient, int brakeStep) {
    if (fromMph <= toMph) return 0;
    toMph = std::max<Real>(toMph, 0);
    const Real slope = gradientDeceleration(gradient);
    auto rateAt = [&](Real v) { return brakeStep * fullBrakeRate(s, v) / 5 + slope; };
    // v dv / a, in mph seconds, to miles, between two speeds at one rate.
    auto part = [](Real high, Real low, Real rate) {
        return (high * high - low * low) / (2 * rate) / 3600;
    };
    Real miles = 0;
    Real v = fromMph;
    // Above 50 mph the full-brake rate is one figure: one step.
    if (v > 50) {
        const Real low = std::max<Real>(toMph, 50);
        const Real rate = rateAt(v);
        if (rate <= 0.01) return 999; // this brake cannot hold the train on this gradient
        miles += part(v, low, rate);
        v = low;
    }
    // Below it the rate rises as the speed falls: 1 mph slices, each at the
    // rate of its faster end, the lower of the two.
    while (v > toMph) {
        const Real next = std::max(toMph, v - 1);
        const Real rate = rateAt(v);
        if (rate <= 0.01) return 999;
        miles += part(v, next, rate);
        v = next;
    }
    return miles;
}

Int16 leastHelpfulGradientAhead(const SimState& s, Real to) {
    Int16 worst = s.currentGradient;
    auto helps = [](Int16 g) { return gradientDeceleration(g); };
    // The table holds where each gradient starts; the cursor is the next start.
    for (int i = s.nextGradientIndex; GradientTable::inRange(i); ++i) {
        const GradientEntry& e = s.gradientTable[i];
        if (e.position >= to || e.position >= tableEndPos) break;
        if (helps(e.gradient) < helps(worst)) worst = e.gradient;
    }
    return worst;
}

Real reactionDistance(const SimState& s, Real speedMph) {
    const int rate = std::max<int>({1, s.clockRate, s.effectiveClockRate});
    return std::max<Real>(speedMph, 0) * (2 * rate + hearingSeconds) / 3600;
}

} // namespace vk::announce
