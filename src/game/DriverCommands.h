#pragma once

#include "core/Game.h"

namespace vk {

// Handles at most one key or click of the driver; sleeps 100 ms when none waits.
void pollCommand(Game& game);

// Acts on one command character (already upper case); others do nothing.
void actOnCommand(Game& game, int command);

// "S": when a departure is pending, moves the clock on in one step to 45
// seconds before the booked departure of the current stop.
void cutShortStop(Game& game);
Real cutShortTarget(const SimState& state); // booked departure - 45 s

} // namespace vk
