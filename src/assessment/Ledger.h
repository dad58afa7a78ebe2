#pragma once

#include <string_view>

#include "core/Game.h"

namespace vk {

// Changes the score, saturating at the limits of its 16-bit range.
void addToScore(SimState& state, int delta);

void takePoints(Game& game, int points, std::string_view reason); // silent
void announceLoss(Game& game, int points, std::string_view reason);
void announceBonus(Game& game, int points, std::string_view reason);
void writeScoreLog(Game& game, int signedPoints, std::string_view reason);

} // namespace vk
