#pragma once

#include "core/FixedText.h"
#include "core/Types.h"

namespace vk {

// Cab layout constants and the display's last-shown values. Each last-shown
// value holds what its element last drew; the element redraws only when the
// value it mirrors differs.
struct DisplayState {
    // Cab layout, in pixels; assigned once by setStartValues.
    Int16 stripX = 0, stripY = 0;
    Int16 dialsX = 0, dialsY = 0;
    Int16 panelX = 0, panelY = 0;
    Int16 viewX = 0, viewY = 0;
    Int16 trackInfoX = 0, trackInfoY = 0;
    Int16 graphTop = 0, graphHeight = 0;
    Int16 clockX = 0;
    Int16 stripWidth = 0;
    Int16 awsDialX = 0, awsDialY = 0;

    // Dials.
    Int16 lastPowerShown = 0;
    Int16 lastBrakeShown = 0;
    Code8 lastAwsStateShown = 0;

    // Status panel, clock rate and track block.
    Int16 lastScoreShown = 0;
    Int16 lastClockRateShown = 0;
    Code8 lastStatusShown = 0;
    Int16 statusTimer = 0; // panel updates left before the status line clears
    Code8 lastDisplayModeShown = 0;
    // The driver message's two lines as drawn, so that a standing message is
    // written again when a figure in it changes.
    FixedText<80> lastMessageLine1Shown, lastMessageLine2Shown;
    Int16 lastExcessShown = 0; // the excess the reprimand message last showed
    Real lastMilepostPos = 0;
    Real lastTimingPosShown = 0;
    Int16 lastStopIndexShown = 0; // the stop the timing-point rows name
    Int16 lastGradientShown = 0;
    Int16 lastLineSpeedShown = 0;
    int lastLineShown =
        0; // wider than currentLine, so that invalidation can pick a number no line has
    Int16 lastSpeedShown = 0;
    bool nearNeutralSection = false; // within half a mile of a neutral section (read by the motion)

    // Route-ahead strip and graph area.
    Code8 lastStopKindShown = 0;
    Real stripStart = 0;
    Real stripSpan = 0;
    Real lastStripStart = 0;
    Real lastStripSpan = 0;
    Real traceScale = 0;
    bool speedGraphOn = false;
    bool traceActive = false;

    // Lineside view.
    Int16 lastSignalIndexShown = 0;
    Code8 lastAspectShown = 0;
    Int16 lastSignalSize = 0;
    Int16 lastLineSpeedBoardSize = 0;
    Int16 lastSlackBoardSize = 0;

    // Route-ahead strip and lineside view.
    Int16 trainMarkX = 0;    // screen x of the head of the train marker; -100 = none drawn
    Int16 trainLengthPx = 0; // train length in strip pixels
    Int16 tracePenX = 0, tracePenY = 0; // end of the last speed-trace segment

    // Briefing: the rostered class's name, kept for the inspector's report.
    FixedText<20> bookedClassName;
};

} // namespace vk
