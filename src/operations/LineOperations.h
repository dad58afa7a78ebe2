#pragma once

#include "core/Game.h"

namespace vk {

// Location, gradient, line speed, slack, station and signal steps in that
// order; a major breach in any step ends the pass (and the program).
void lineOperations(Game& game);

// The route-tracking steps of the pass, in the order it runs them.
void locationStep(Game& game);
void gradientStep(SimState& state);
void lineSpeedSteps(Game& game);
void slackSteps(Game& game);

// Twenty spaces: the name shown while no place is being passed.
inline constexpr const char* noLocationName = "                    ";

} // namespace vk
