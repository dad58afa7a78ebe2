#include "coach/EnergyMeter.h"

#include <cmath>

#include "dynamics/Motion.h"

namespace vk::coach {

namespace {

// mph per second of acceleration for a klbf on a tonne (as the motion has it).
constexpr double mphPerSecondPerKlbfTonne = 9.7403;

} // namespace

void EnergyMeter::observe(const SimState& s) {
    if (!started_) {
        started_ = true;
        lastPosition_ = s.trainPosition;
        lastSpeed_ = s.trainSpeed;
        lastStopIndex_ = s.currentStopIndex;
        sectionCount_ = 1;
        sections_[0].fromMile = s.trainPosition;
        sections_[0].toMile = s.trainPosition;
        return;
    }
    const double dx = s.trainPosition - lastPosition_;
    const double v0 = lastSpeed_;
    EnergyTotals tick;
    if (s.tractiveForce > 0 && dx > 0) tick.tractionKwh = s.tractiveForce * dx * kwhPerKlbfMile;
    if (s.brakeStep > 0 && s.trainMass > 0) {
        const double decel = s.brakeStep * fullBrakeRate(s, v0) / 5;
        const double force = decel * s.trainMass / mphPerSecondPerKlbfTonne;
        tick.brakeKwh = force * std::fabs(dx) * kwhPerKlbfMile;
        // A train the brake holds is stopped dead: what it still carried goes too.
        if (dx == 0 && s.trainSpeed == 0 && v0 != 0)
            tick.brakeKwh +=
                s.trainMass / mphPerSecondPerKlbfTonne * v0 * v0 / 7200 * kwhPerKlbfMile;
    }
    tickTraction_ = tick.tractionKwh;
    tickKw_ = s.effectiveClockRate > 0 ? tick.tractionKwh * 3600 / s.effectiveClockRate : 0;
    run_.add(tick);

    if (between_ && dx != 0 && sectionCount_ < maxSections) {
        // Away from the stop: the next section begins.
        EnergySection& next = sections_[static_cast<std::size_t>(sectionCount_++)];
        next.fromMile = lastPosition_;
        next.toMile = lastPosition_;
        between_ = false;
    }
    EnergySection& now = sections_[static_cast<std::size_t>(sectionCount_ - 1)];
    now.totals.add(tick);
    now.toMile = s.trainPosition;
    if (s.currentStopIndex != lastStopIndex_) {
        // Arrived at a stop: the section ends here.
        now.stopIndex = s.currentStopIndex;
        between_ = true;
    }
    lastStopIndex_ = s.currentStopIndex;
    lastPosition_ = s.trainPosition;
    lastSpeed_ = s.trainSpeed;
}

} // namespace vk::coach
