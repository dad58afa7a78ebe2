#pragma once

#include "core/SimState.h"
#include "dynamics/Class47.h"

namespace vk::test {

// The 1D13's train: a Class 47 in good order and five vehicles (200 t behind
// the locomotive).
inline void useClass47Train(SimState& s) {
    setClass47Defaults(s);
    s.locoType = locoTypeClass47;
    s.locoCondition = 1.0;
    s.trailingMass = 200;
    s.trainMass = 321;
    s.resistanceMass = 315;
}

} // namespace vk::test
