#pragma once

#include <string_view>

#include "core/Game.h"

namespace vk {

// The clock advance followed by the departure steps (one procedure).
void clockAndDeparture(Game& game);
void departureSteps(Game& game);
void stationSteps(Game& game); // part of the line-operations pass
void drawExtraDelay(Game& game, int longestDelay);
void announceDelay(Game& game);

// The station steps one by one, in the order stationSteps runs them.
void approachToStop(Game& game);      // 1
void runningPastStop(Game& game);     // 2
void reachingTimingPoint(Game& game); // 3
void standingShort(Game& game);       // 4

// Booked departure from the stop last reached: its time plus its dwell.
Real bookedDeparture(const SimState& state);

inline constexpr std::string_view startingBeforeSignal = "Starting before signal has cleared";
inline constexpr std::string_view startingBeforeGuard =
    "Starting before guard has given \"Right away\"";
inline constexpr std::string_view omittingStop = "Omitting scheduled stop";
inline constexpr std::string_view overrunningPlatform = "Overrunning platform";

} // namespace vk
