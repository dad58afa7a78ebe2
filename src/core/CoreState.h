#pragma once

#include "core/FixedText.h"
#include "core/Types.h"

namespace vk {

// locoType and bookedLocoType codes.
inline constexpr Code8 locoTypeClass47 = 16;
inline constexpr Code8 locoTypeHst = 24;

// The dynamics, the main loop and the controls.
struct CoreState {
    Real simClock = 0;            // seconds since midnight; exactly 0 until a run is loaded
    Real trainPosition = 0;       // miles from Kings Cross, at the front of the train
    Real trainSpeed = 0;          // mph, negative when rolling back
    Int16 speedMphInt = 0;        // trainSpeed + 0.5 truncated toward zero
    Int16 powerNotch = 0;         // 0..5
    Int16 brakeStep = 0;          // 0..5, 5 = emergency
    Int16 clockRate = 0;          // 1..6, chosen by the driver
    Int16 effectiveClockRate = 0; // simulated seconds this tick advances
    Int16 lastTickDelay = 0;      // tickDelay at the previous tick
    Code8 statusCode = 0;         // TrainStatus
    Code8 awsState = 0;           // 0 normal, 1 warning, 2 acknowledged, 3 isolated
    Int16 score = 0;
    Int16 scoreAtStart = 0;
    bool quitRequested = false;
    Code8 locoType = 0;       // 16 Class 47, 24 HST
    Code8 bookedLocoType = 0; // 16 or 24
    Code8 stockType = 0;      // 0 Mk 1, 1 Mk 2, 2 Mk 3a, 3 Mk 4
    Int16 coachCount = 0;
    Int16 locoMaxSpeed = 0; // mph
    FixedText<3> maxSpeedText;
    Int16 locoMass = 0;          // tonnes
    Int16 maxTractiveEffort = 0; // klbf
    Int16 trailingMass = 0;      // tonnes
    Int16 trainMass = 0;         // tonnes
    Int16 resistanceMass = 0;    // tonnes
    Real locoCondition = 0;      // 0.87, 0.95, 1.0 or 1.05
    bool electricTraction = false;
    Real tractiveForce = 0;    // klbf, never negative
    Real trainResistance = 0;  // klbf
    Int16 tractionResult = 0;  // 0 nothing, 1 field change, 2 current limited, 3 overspeed trip
    Int16 currentGradient = 0; // N of 1 in N, + rising, - falling, 0 level
    Int16 lineSpeed = 0;       // mph
    Code8 displayMode = 0;     // driver message code
    Int16 messageTimer = 0;    // redraws left, -1 = stays
    Code8 stopKind = 0;        // 0 none, 1 slack, 2 permanent reduction, 3 station stop
    bool inputIdle = false;

    // Main loop.
    Real lastWallSecond = 0;
    Real tickDeadline = 0;
    Int16 brakesUnderPowerTicks = 0;
    Int16 rollBackTicks = 0;
    Int16 awsWarningTicks = 0;
    Int16 lineSpeedExcess = 0;
    FixedText<5> lineSpeedExcessText;
};

} // namespace vk
