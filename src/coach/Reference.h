#pragma once

#include "coach/Planner.h"

namespace vk::coach {

// The offline reference: the same program on a fine grid, with the price on
// time searched until the plan arrives within a second of `seconds`.
struct ReferenceResult {
    bool feasible = false;
    double energyKwh = 0;
    double seconds = 0;
};
ReferenceResult referenceOptimum(const TrainModel& train, const Track& fineTrack, double seconds,
                                 Grid grid = {0.01, 0.25});

} // namespace vk::coach
