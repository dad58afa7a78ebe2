#pragma once

#include "core/FixedText.h"
#include "core/Game.h"

namespace vk {

// The whole program: start-up, the tick loop and the end. Returns the exit code
// of a normal end (0); other ends go through Platform::exitProgram.
int mainProgram(Game& game);

// One pass of the tick loop (steps 1 to 10); the caller leaves the loop when
// quitRequested is still set afterwards.
void runTick(Game& game);
// The simulation part of a tick (steps 2 to 6): traction, motion, clock and
// departure, line operations, driving checks. Draws nothing and waits for nothing.
void simulationStep(Game& game);
void tractionDispatch(Game& game);
void drivingChecks(Game& game);
void waitPhase(Game& game);
void clockRateStep(SimState& state);

// locoMaxSpeed right-aligned in three characters (" 95", "125").
FixedText<3> maxSpeedTextOf(int locoMaxSpeed);

} // namespace vk
