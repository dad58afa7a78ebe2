/*
 * Works out the pulling force and running resistance of the Class 47 for one step. class47Curve
 * must run first: it sets the force from speed and notch, and below 15 mph also the notch limit
 * that class47Limits reads. class47Limits then applies high current, wheel slip and the overspeed
 * trip, and returns any penalty. class47DrawsWheelSlip tells beforehand whether the slip draw will
 * be compared.
 */
#include "dynamics/Class47.h"

#include <cmath>

#include "core/TrainStatus.h"

namespace vk {

// Each squared term reaches zero at its own speed, so the curve has no jump at 20, 35 or 65. At 65
// only the straight part is left: 23.5 - 10.4 = 13.1.
Real class47CurveValue(int v) {
    Real a = v < 65 ? 0.00594 * ((65 - v) * (65 - v)) : 0;
    Real b = v < 35 ? 0.0262 * ((35 - v) * (35 - v)) : 0;
    Real c = v < 20 ? 0.2103 * ((20 - v) * (20 - v)) : 0;
    return (23.5 - 0.16 * v) + a + b + c;
}

Int16 class47FieldStage(int speedMphInt) {
    if (speedMphInt < 28) return 0;
    if (speedMphInt < 42) return 1;
    if (speedMphInt < 62) return 2;
    return 3;
}

int class47SlipMargin(const SimState& s) {
    // Level track is tested first to avoid dividing by zero. At 1 in 200 up and half a notch over
    // the limit, the margin is 20 - 10 - 5 = 5.
    int k = s.currentGradient == 0 ? 0 : 2000 / s.currentGradient;
    auto headroom = static_cast<int>(std::trunc((s.notchLimit - s.powerNotch) * 10));
    return static_cast<Int16>(20 - k + headroom);
}

Real class47Resistance(const SimState& s) {
    const Real v = s.trainSpeed;
    Real r = 0.001 * (s.resistanceMass * (v / 22.97 + v * v / 1148) + 3.1 * s.trailingMass +
                      4.5 * s.locoMass);
    if (v > 95) r += s.resistanceMass * (v - 95) * 0.00025;
    return r;
}

void setClass47Defaults(SimState& s) {
    s.locoMaxSpeed = 95;
    s.locoMass = 121;
    s.maxTractiveEffort = 62;
    s.fieldStage = 0;
    s.previousFieldStage = 0;
}

namespace {

// The notch above which the generator current is high, below 15 mph.
Real lowSpeedNotchLimit(int speedMphInt) {
    return speedMphInt * 0.25 + 1.75;
}

} // namespace

// Repeats the conditions of class47Limits without changing the state; the two must be altered
// together.
bool class47DrawsWheelSlip(const SimState& s) {
    if (s.speedMphInt >= 15) return false;
    if (s.speedMphInt < 0 && s.powerNotch > 0) return false;
    const Real limit = lowSpeedNotchLimit(s.speedMphInt);
    return s.powerNotch > limit - 1.5 && s.powerNotch > limit - 1;
}

void class47Curve(SimState& s) {
    s.lowSpeedRegime = false;
    const int v = s.speedMphInt < 0 ? 0 : s.speedMphInt;
    s.motorForce = s.powerNotch * (class47CurveValue(v) * s.locoCondition) / 5;

    s.previousFieldStage = s.fieldStage;
    s.fieldStage = class47FieldStage(s.speedMphInt);
    // Treats the present stage as the previous one too, so this step reports no stage change.
    if (s.resyncFieldStage) {
        s.previousFieldStage = s.fieldStage;
        s.resyncFieldStage = false;
    }
    s.tractionResult = (s.fieldStage != s.previousFieldStage && s.powerNotch != 0) ? 1 : 0;

    if (s.speedMphInt < 15) {
        s.lowSpeedRegime = true;
        s.notchLimit = lowSpeedNotchLimit(s.speedMphInt);
    }
}

TractionCost class47Limits(SimState& s, int slipDraw) {
    TractionCost cost;
    const Real startingLimit = s.maxTractiveEffort * s.locoCondition;

    if (s.lowSpeedRegime) {
        if (s.speedMphInt < 0 && s.powerNotch > 0) {
            // Power against a roll-back: the generator works flat out.
            s.statusCode = status::HighGenCurrent;
            s.motorForce = startingLimit;
        } else if (s.powerNotch > s.notchLimit - 1.5) {
            s.motorForce = startingLimit;
            if (s.powerNotch > s.notchLimit - 1) {
                s.statusCode = status::HighGenCurrent;
                const int margin = class47SlipMargin(s);
                if (margin < slipDraw && s.trainSpeed < 0.7) {
                    s.statusCode = status::WheelSlip;
                    s.motorForce /= 2;
                }
            }
        }
    }

    // With the default top speed of 95 this trips from 103 mph. It precedes the zero-notch test so
    // that the force drops in the same step.
    if (s.speedMphInt > s.locoMaxSpeed + 7) {
        s.powerNotch = 0;
        s.statusCode = status::HighSpeedTrip;
        cost = {10, "exceeding top speed by more than 7 mph"};
    }
    if (s.powerNotch == 0) s.motorForce = 0;

    s.tractiveForce = s.motorForce;
    if (s.powerNotch == 0 || s.tractiveForce < 0) s.tractiveForce = 0;

    s.trainResistance = class47Resistance(s);
    return cost;
}

} // namespace vk
