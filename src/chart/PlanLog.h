#pragma once

#include <vector>

#include "chart/PlanTrace.h"
#include "coach/EnergyMeter.h"
#include "coach/Planner.h"
#include "core/Game.h"

namespace vk::chart {

// Watches a run for its chart and, at each departure, makes the coach's
// least-energy plan of the section to the next stop (the booked time less
// the coach's margin, from the state as the train moves off), keeping its
// speed along the line and its energy; the energy meter gives what was
// driven. Where a plan's own run ends short of its stop (the grid cannot
// follow it through), the plan goes on from where the train then is, as the
// coach's does. It reads the state and writes nothing.
class PlanLog : public RunObserver {
public:
    void afterDrivingChecks(const Game& game) override;
    // The plans and the sections' energy so far.
    PlanTrace trace() const;
    int plans() const { return static_cast<int>(plannedKwh_.size()); }

private:
    void plan(const SimState& s, bool continuing);

    coach::EnergyMeter meter_;
    coach::Planner planner_;
    coach::TrainModel train_;
    int plannedStop_ = 0; // the stop of the last section planned
    double planEnd_ = 0;  // where the last plan's own run ends
    double planStop_ = 0; // and where it was meant to end
    std::vector<std::vector<PlanPoint>> speeds_;
    struct Planned {
        int section = 0; // the meter's section
        double kwh = 0;
    };
    std::vector<Planned> plannedKwh_;
};

} // namespace vk::chart
