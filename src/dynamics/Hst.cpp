/*
 * Computes HST traction from plain arguments, with an overload that binds them to the run state.
 * The notch is passed by reference, so an overspeed trip changes powerNotch itself.
 */
#include "dynamics/Hst.h"

namespace vk {

namespace {

// Horsepower per mph to klbf for one fifth of full rail power (0.375 / 5).
constexpr Real klbfPerHpMphPerNotch = 0.075;
constexpr Real fullRailHorsepower = 3267;
constexpr int tripSpeed = 128;

} // namespace

void setHstDefaults(SimState& s) {
    s.locoMaxSpeed = 125;
    s.locoMass = 90;
    s.maxTractiveEffort = 36;
}

void hstTraction(Real condition, Int16 speed, Int16& notch, Real& tractiveForce, Real& resistance,
                 Int16& result) {
    result = 0;
    const int v = speed < 0 ? 0 : speed;

    Real force;
    if (v < 35) {
        // At a stand in notch 5 and full condition this gives 77, cut to the limit of 38.5; notch
        // 2 gives 30.8 and is not limited.
        force = notch * ((1.2 * (35 - v) + 35) * condition) / 5;
        const Real limit = 0.1 * (35 - v) + 35;
        if (limit < force) {
            force = limit;
            result = 2;
        }
    } else {
        // Constant power: the force falls as 1/v.
        force = notch * condition * fullRailHorsepower * klbfPerHpMphPerNotch / v;
    }

    // Requiring a notch above 0 means the trip is not reported again while coasting too fast with
    // power off.
    if (speed > tripSpeed && notch > 0) {
        notch = 0;
        result = 3;
    }
    if (notch == 0) force = 0;

    tractiveForce = (notch == 0 || force < 0) ? 0 : force;
    resistance = v * v * 0.000453 + (v * 0.006512 + 0.641);
}

void hstTraction(SimState& s, Real locoCondition, int speedMphInt) {
    hstTraction(locoCondition, static_cast<Int16>(speedMphInt), s.powerNotch, s.tractiveForce,
                s.trainResistance, s.tractionResult);
}

} // namespace vk
