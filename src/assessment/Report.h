#pragma once

#include <array>
#include <string_view>

#include "core/Game.h"

namespace vk {

// The judgement of the leg at a stop or at the end, shown through the
// effects; returns when the driver has pressed C.
void inspectorReport(Game& game);

// One shown penalty or bonus of the inspector's judgement.
struct ReportAward {
    bool bonus = false;
    int points = 0;
    std::string_view reason;
};

// The judgement of the leg just run, in the order it is announced: at most one
// penalty, or up to three bonuses.
struct ReportJudgement {
    std::array<ReportAward, 3> awards{};
    int count = 0;
};

// Minutes lost on the leg after the credits for a run-down locomotive, a less
// powerful class than rostered, slacks and signal checks.
Real minutesLostAfterCredits(const SimState& state);
ReportJudgement judgeLeg(const SimState& state);

ReportRating rateScore(int score);

} // namespace vk
