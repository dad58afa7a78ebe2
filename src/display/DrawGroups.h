#pragma once

namespace vk {

// Slots of the cab's elements that are drawn every tick whether or not they
// changed: the surface skips one whose content and pixels are as it left them.
namespace drawgroup {
inline constexpr int Buttons = 0;
inline constexpr int Clock = 1;
inline constexpr int ApproachDistance = 2;
inline constexpr int SignalDistance = 3;
inline constexpr int NeutralSection = 4;
inline constexpr int LocationName = 5;
inline constexpr int DistanceFrom = 6;
inline constexpr int DistanceTo = 7;
} // namespace drawgroup

} // namespace vk
