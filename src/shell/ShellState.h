#pragma once

#include "core/FixedText.h"
#include "core/Types.h"

namespace vk {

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

    bool mousePresent = false;
    bool clickPending = false;
    Int16 clickX = 0;
    Int16 clickY = 0;
};

} // namespace vk
