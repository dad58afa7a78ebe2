#pragma once

#include <array>

#include "core/FixedText.h"
#include "core/Types.h"

namespace vk {

// One clickable rectangle; right and bottom are the last column and row inside.
struct HotSpot {
    Int16 left = 0;
    Int16 top = 0;
    Int16 right = 0;
    Int16 bottom = 0;
    Int16 group = 0;
    Int16 id = 0;
};

inline constexpr int HotSpotCapacity = 40; // entries 1..39; 0 unused
inline constexpr int HotSpotGroupCount = 6;

// Graphics start-up, options, file names, mouse and hot spots.
struct ShellState {
    Int16 savedTextMode = 0;
    Int16 graphDriver = 0;
    Int16 graphMode = 0;
    Int16 screenMaxX = 0;
    Int16 screenMaxY = 0;
    bool beepOn = false;
    bool waitForKey = false;
    bool scoreLogOn = false;
    Int16 tickDelay = 0;    // options F and S; steps clockRate
    Int16 logLineCount = 0; // score-log lines written in this run
    FixedText<4> programCode;
    FixedText<3> fileSuffix;
    FixedText<8> saveFileName;
    FixedText<60> programTitle;
    bool optionsOpen = false; // the options screen is showing (no second one over it)

    bool mousePresent = false;
    bool clickPending = false;
    Int16 clickX = 0;
    Int16 clickY = 0;

    std::array<HotSpot, HotSpotCapacity> hotSpots{};
    Int16 hotSpotCount = 0;
    // Per group 1..6: the contiguous range of its entries (index 0 unused).
    std::array<Int16, HotSpotGroupCount + 1> firstRegion{};
    std::array<Int16, HotSpotGroupCount + 1> lastRegion{};
};

} // namespace vk
