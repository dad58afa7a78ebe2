#pragma once

#include "core/Types.h"

namespace vk {

// Pixel positions of the cab screen's elements; setStartValues copies them
// into the run state, where the display reads them.
struct CabLayout {
    Int16 stripX, stripY;
    Int16 dialsX, dialsY;
    Int16 panelX, panelY;
    Int16 viewX, viewY;
    Int16 trackInfoX, trackInfoY;
    Int16 graphTop, graphHeight;
    Int16 clockX;
    Int16 stripWidth;
    Int16 awsDialX, awsDialY;
};

inline constexpr CabLayout cabLayout{
    .stripX = 20,
    .stripY = 30,
    .dialsX = 430,
    .dialsY = 230,
    .panelX = 120,
    .panelY = 150,
    .viewX = 0,
    .viewY = 150,
    .trackInfoX = 442,
    .trackInfoY = 150,
    .graphTop = 90,
    .graphHeight = 50,
    .clockX = 330,
    .stripWidth = 600,
    .awsDialX = 520,
    .awsDialY = 210,
};

} // namespace vk
