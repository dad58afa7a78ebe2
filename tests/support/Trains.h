#pragma once

#include "core/SimState.h"
#include "dynamics/Class47.h"
#include "dynamics/Hst.h"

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

// An HST set in good order: two power cars and Mk 3a trailers, 425 t.
inline void useHstTrain(SimState& s) {
    setHstDefaults(s);
    s.locoType = locoTypeHst;
    s.locoCondition = 1.0;
    s.trainMass = 425;
    s.trailingMass = 285;
    s.resistanceMass = 275;
    s.stockType = 2;
}

} // namespace vk::test
