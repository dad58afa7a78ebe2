#pragma once

#include <array>
#include <string_view>

#include "core/Types.h"
#include "platform/Surface.h"

namespace vk {

// Codes of the status line ("Status:" and the text, in its colour).
namespace status {
inline constexpr Code8 None = 0;
inline constexpr Code8 EngineIdling = 1;
inline constexpr Code8 GenFieldChange = 2;
inline constexpr Code8 WheelSlip = 3;
inline constexpr Code8 HighGenCurrent = 4;
inline constexpr Code8 HighSpeedTrip = 5;
inline constexpr Code8 GeneratorOverload = 6;
inline constexpr Code8 MaxOutputCurrent = 7;
inline constexpr Code8 BrakesOverheating = 8;
inline constexpr Code8 RollingBack = 9;
inline constexpr Code8 EmergencyBrakes = 10;
inline constexpr Code8 AwsAppliedBrakes = 11;
inline constexpr Code8 AwsWarning = 12;
inline constexpr Code8 ExcessiveSpeed = 13;
inline constexpr Code8 TransmissionChange = 14;
inline constexpr Code8 HighMotorCurrent = 15;
inline constexpr Code8 GearChange = 16;
inline constexpr Code8 TransmissionTrip = 17;
inline constexpr Code8 HighTorqueLevel = 18;
inline constexpr Code8 Last = 18;
} // namespace status

struct TrainStatus {
    std::string_view text; // trailing blanks overwrite a longer previous text
    Colour colour;
};

// Indexed by code; entry 0 (no status) shows nothing.
inline constexpr std::array<TrainStatus, status::Last + 1> trainStatuses{{
    {"", Black},
    {"Engine idling", White},
    {"Gen. field change", White},
    {"Wheel slip", Yellow},
    {"High gen. current  ", Yellow},
    {"High speed trip    ", LightRed},
    {"Generator overload ", LightRed},
    {"Max. output current", Yellow},
    {"Brakes overheating ", LightRed},
    {"Rolling back", Yellow},
    {"Emergency brakes", LightRed},
    {"AWS applied brakes", LightRed},
    {"AWS warning", Yellow},
    {"Excessive speed", LightRed},
    {"Transmission change", White},
    {"High motor current", Yellow},
    {"Gear change      ", White},
    {"Transmission trip ", LightRed},
    {"High torque level", Yellow},
}};

// The status of a code; an unknown code (a damaged saved game) shows nothing.
constexpr const TrainStatus& trainStatus(int code) {
    return code >= 0 && code <= status::Last ? trainStatuses[static_cast<std::size_t>(code)]
                                             : trainStatuses[0];
}

} // namespace vk
