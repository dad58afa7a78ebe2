#include "coach/Reference.h"

#include <cmath>

namespace vk::coach {

ReferenceResult referenceOptimum(const TrainModel& train, const Track& fineTrack, double seconds,
                                 Grid grid) {
    ReferenceResult out;
    Planner fine(grid);
    // The price on time whose plan, followed in fine steps (as the planner's
    // plan is measured), arrives at `seconds`: bisection on log lambda.
    Planner::Result fast = fine.solve(train, fineTrack, 0, 20.0);
    if (!fast.feasible) return out;
    double lo = std::log(1e-5);
    double hi = std::log(20.0);
    Planner::Result f;
    for (int k = 0; k < 40 && hi - lo > 1e-4; ++k) {
        const double mid = 0.5 * (lo + hi);
        fine.solve(train, fineTrack, 0, std::exp(mid));
        f = fine.follow(train, 0, 10);
        if (f.feasible && f.seconds <= seconds)
            hi = mid;
        else
            lo = mid;
    }
    fine.solve(train, fineTrack, 0, std::exp(hi));
    f = fine.follow(train, 0, 10);
    out.feasible = f.feasible;
    out.energyKwh = f.energyKwh;
    out.seconds = f.seconds;
    return out;
}

} // namespace vk::coach
