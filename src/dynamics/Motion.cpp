#include "dynamics/Motion.h"

#include <cmath>

#include "core/StateCodes.h"

namespace vk {

namespace {

// Gravity along the track per tonne of a 1 in 1 gradient: a tonne of 2240 lb
// weighs 2.24 klbf.
constexpr Real gradientKlbfPerTonne = 2.24;
// klbf per tonne to mph per second, with g = 32 ft/s^2:
// 32 * 1000 / 2240 * 3600 / 5280.
constexpr Real mphPerSecondPerKlbfTonne = 9.7403;

// The stock braked as Mk 3: an HST, or Mk 3a or Mk 4 coaches.
bool hasMk3Brakes(const SimState& s) {
    return s.locoType == locoTypeHst || s.stockType == 2 || s.stockType == 3;
}

} // namespace

Real fullBrakeRate(const SimState& s, Real v) {
    Real rate = v < 50 ? (50 - v) * 0.016 : 0;
    return (rate + (hasMk3Brakes(s) ? 2.065 : 1.25)) * 1.11;
}

Int16 roundedSpeed(Real speed) {
    Real r = std::trunc(speed + 0.5);
    // Far outside any real speed, but a damaged saved game must not turn the
    // conversion into undefined behaviour.
    if (!(r > -32768.0)) return -32768;
    if (r > 32767.0) return 32767;
    return static_cast<Int16>(r);
}

Int16 chooseEffectiveClockRate(const SimState& s, Real v) {
    if (v < 25 && s.displayMode != message::AwaitingGuard &&
        s.displayMode != message::WaitingForSignal)
        return 1;
    if (s.clockRate > 2 && (s.stopKind != stop::None || s.nearNeutralSection)) return 2;
    return s.clockRate;
}

void moveTrain(SimState& s) {
    moveTrain(s, chooseEffectiveClockRate(s, s.trainSpeed));
}

void moveTrain(SimState& s, Int16 tickSeconds) {
    const Real v = s.trainSpeed;

    // Resistance opposes the motion, and there is none at a stand.
    if (v > -0.1 && v < 0.1)
        s.trainResistance = 0;
    else if (v < -0.1)
        s.trainResistance = -s.trainResistance;

    const Real gradientForce =
        s.currentGradient == 0 ? 0 : s.trainMass * gradientKlbfPerTonne / s.currentGradient;
    const Real netForce = s.tractiveForce - s.trainResistance - gradientForce;
    const Real forceAcceleration = netForce * mphPerSecondPerKlbfTonne / s.trainMass;

    Real brakeDeceleration = -(s.brakeStep * fullBrakeRate(s, v) / 5);
    if (v < 0) brakeDeceleration = -brakeDeceleration;
    const Real acceleration = forceAcceleration + brakeDeceleration;

    s.effectiveClockRate = tickSeconds;
    const Real seconds = s.effectiveClockRate;

    Real stepDistance = seconds * (v + 0.5 * seconds * acceleration) / 3600;
    s.trainSpeed = v + seconds * acceleration;

    // The brake holds a standing train and stops a slow roll-back at once.
    if (s.trainSpeed <= 0.8 && std::fabs(brakeDeceleration) > std::fabs(forceAcceleration)) {
        s.trainSpeed = 0;
        stepDistance = 0;
    }
    if (s.trainSpeed > -0.1 && s.trainSpeed < 0.1 && acceleration == 0) s.trainSpeed = 0;

    s.speedMphInt = roundedSpeed(s.trainSpeed);
    s.trainPosition += stepDistance;
}

} // namespace vk
