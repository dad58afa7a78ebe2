#pragma once

#include <string_view>

#include "core/FixedText.h"
#include "core/SimState.h"

namespace vk {

// The reasons given on the breach screen.
namespace breach {
inline constexpr std::string_view signalAtDanger = "Over-running a signal at danger";
inline constexpr std::string_view omittedStop = "Omitting scheduled stop";
inline constexpr std::string_view overrunPlatform = "Overrunning platform";
inline constexpr std::string_view startedAgainstSignal = "Starting before signal has cleared";
inline constexpr std::string_view startedBeforeRightAway =
    "Starting before guard has given \"Right away\"";
inline constexpr std::string_view rolledBack = "Rolling backwards out of control";
} // namespace breach

// "Exceeding line speed by " + lineSpeedExcessText + " mph".
FixedText<40> overspeedBreachReason(const SimState& state);

} // namespace vk
