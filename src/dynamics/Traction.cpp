/*
 * Runs one tick of traction on the model that locoType selects, then turns tractionResult into a
 * status, a tripped notch and a cost. The slip draw matters to the Class 47 branch alone.
 */
#include "dynamics/Traction.h"

#include "core/TrainStatus.h"
#include "dynamics/Class47.h"
#include "dynamics/Hst.h"

namespace vk {

bool tractionDrawsWheelSlip(const SimState& s) {
    return s.locoType != locoTypeHst && class47DrawsWheelSlip(s);
}

TractionCost tractionStep(SimState& s, int slipDraw) {
    TractionCost cost;
    s.tractionResult = 0;
    if (s.locoType == locoTypeHst) {
        hstTraction(s, s.locoCondition, s.speedMphInt);
    } else {
        class47Curve(s);
        cost = class47Limits(s, slipDraw);
    }

    switch (s.tractionResult) {
    case 1:
        s.statusCode = status::GenFieldChange;
        break;
    case 2:
        s.statusCode = status::MaxOutputCurrent;
        break;
    case 3:
        s.powerNotch = 0;
        s.statusCode = status::HighSpeedTrip;
        cost = {5, "triggering overspeed trip"};
        break;
    default:
        break;
    }

    if (s.powerNotch == 0) {
        // Idling fills only an empty status, so a trip reported above, which also leaves the notch
        // at 0, stays on show.
        if (s.statusCode == status::None && !s.electricTraction)
            s.statusCode = status::EngineIdling;
    } else if (s.statusCode == status::EngineIdling) {
        s.statusCode = status::None;
    }
    return cost;
}

} // namespace vk
