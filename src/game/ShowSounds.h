#pragma once

#include "core/CabLayout.h"
#include "platform/SoundCues.h"

namespace vk {

// The AWS horn: the one tone that sounds for as long as the warning stands.
inline constexpr int awsHornHz = 440;

// Where "show sounds" draws on the cab: the ring round the AWS dial (radius
// 20), and the note mark just right of the clock.
inline SoundCuePlacement showSoundsPlacement() {
    SoundCuePlacement p;
    p.hornHz = awsHornHz;
    p.ringX = cabLayout.awsDialX;
    p.ringY = cabLayout.awsDialY;
    p.ringRadius = 20;
    p.noteX = cabLayout.clockX + 84;
    p.noteY = cabLayout.panelY - 3;
    return p;
}

} // namespace vk
