/*
 * Samples the simulation's traction stage at each whole speed and notch, then answers the
 * planner's questions about acceleration from the stored tables. trainModelOf fills the tables;
 * acceleration reads them at the nearest whole mph, without interpolating, and adds gravity and
 * braking.
 */
#include "coach/TrainModel.h"

#include <cmath>
#include <memory>

#include "dynamics/Class47.h"
#include "dynamics/Motion.h"
#include "dynamics/Traction.h"

namespace vk::coach {

namespace {

constexpr double mphPerSecondPerKlbfTonne = 9.7403;

// Rounds to the nearest table entry and clamps to its ends: 59.6 reads entry 60, 150 reads entry
// 140.
int wholeSpeed(double v) {
    const int i = static_cast<int>(v + 0.5);
    return i < 0 ? 0 : (i > TrainModel::maxSpeed ? TrainModel::maxSpeed : i);
}

} // namespace

double gravityAcceleration(int gradient) {
    // Rising 1 in 100 gives about -0.218 mph/s.
    return gradient == 0 ? 0.0 : -2.24 * mphPerSecondPerKlbfTonne / gradient;
}

double TrainModel::tractiveForce(int notch, double v) const {
    if (notch <= 0) return 0;
    return force[static_cast<std::size_t>(notch > 5 ? 5 : notch)]
                [static_cast<std::size_t>(wholeSpeed(v))];
}

double TrainModel::acceleration(int notch, int brake, double v, int gradient) const {
    const std::size_t i = static_cast<std::size_t>(wholeSpeed(v));
    // Resistance counts as nothing at a stand, or it would push a stationary train backwards.
    const double r = v < 0.1 ? 0.0 : resistance[i];
    const double f = tractiveForce(notch, v);
    return (f - r) * mphPerSecondPerKlbfTonne / mass + gravityAcceleration(gradient) -
           brake * fullBrake[i] / 5;
}

TrainModel trainModelOf(const SimState& state) {
    TrainModel m;
    m.mass = state.trainMass > 0 ? state.trainMass : 1;
    m.topSpeed = state.locoMaxSpeed;
    m.condition = state.locoCondition;
    // The game's own traction stage on a scratch copy of the train: every
    // field it reads is set, and its draws are neutral.
    auto scratch = std::make_unique<SimState>(state);
    for (int v = 0; v <= TrainModel::maxSpeed; ++v) {
        for (int n = 0; n < TrainModel::notches; ++n) {
            SimState& s = *scratch;
            s.trainSpeed = v;
            s.speedMphInt = static_cast<Int16>(v);
            s.powerNotch = static_cast<Int16>(n);
            s.currentGradient = 0;
            s.statusCode = 0;
            s.resyncFieldStage = true;
            tractionStep(s, noWheelSlip);
            // If the stage changes the notch, its force belongs to another notch, so this entry is
            // 0.
            m.force[static_cast<std::size_t>(n)][static_cast<std::size_t>(v)] =
                s.powerNotch == n ? s.tractiveForce : 0.0;
            if (n == 0) m.resistance[static_cast<std::size_t>(v)] = s.trainResistance;
        }
        m.fullBrake[static_cast<std::size_t>(v)] = fullBrakeRate(state, v);
    }
    return m;
}

} // namespace vk::coach
