#pragma once

#include "core/FixedText.h"
#include "core/Types.h"

namespace vk {

// Line operations: route tracking, signals and AWS, stations, timekeeping.
struct OperationsState {
    bool stopReached = false;
    Real stationLeadIn = 0;     // miles before the next stop where the approach starts
    Real stationLeadInEnd = 0;  // miles before the next stop after which it is not started
    Real lateness = 0;          // minutes, at the last timing point
    Real departureLateness = 0; // minutes, at the last departure
    FixedText<20> timingText;
    Real allowance = 0;     // minutes of recovery allowance on the current leg
    Int16 minimumDwell = 0; // seconds
    Code8 nextDisplayMode = 0;
    Real awsMagnetPos = 0;
    Code8 signalAspect = 0; // 0 clear, 1 double yellow, 2 single yellow, 3 danger
    bool restrictiveSignalAhead = false;
    bool signalRedraw = false;
    bool linesideRedraw = false;
    Int16 redSignalWait = 0;
    Int16 signalChecks = 0;
    Code8 nextSignalRoute = 0;
    Int16 lineSpeedBeforeSlack = 0;
    Int16 approachSpeed = 0;
    Real slackEndPos = 0; // 0 = not in a slack
    Int16 lastLineSpeedIndex = 0;
    Int16 lastSlackIndex = 0;
    Int16 slacksPassed = 0;
    Int16 currentLine = 0;
    bool inTunnel = false;
    FixedText<4> yearText;

    // Station stops and departures.
    Real departureTime = 0; // seconds since midnight; 0 = no departure pending
    Real extraDelay = 0;    // seconds of unscheduled standing time at the current stop
    FixedText<30> delayText;
};

} // namespace vk
