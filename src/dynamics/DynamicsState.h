#pragma once

#include "core/Types.h"

namespace vk {

// Traction model fields (Class 47 and HST).
struct DynamicsState {
    Real motorForce = 0;           // klbf, traction motors before the final limits
    Real notchLimit = 0;           // notch above which generator current is high; set below 15 mph
    bool lowSpeedRegime = false;   // speedMphInt was below 15 at this tick's curve stage
    Int16 fieldStage = 0;          // traction-motor field stage 0..3 for the present speed
    Int16 previousFieldStage = 0;  // fieldStage of the previous tick
    bool resyncFieldStage = false; // set by the loader: take the stage over without a report
};

} // namespace vk
