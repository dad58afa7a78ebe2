/*
 * Pairs one hand-built simulation state with the text it is expected to have when saved, so both
 * directions can be checked against fixed data. Nothing in the code links the two: a value changed
 * in the state must also be changed by hand in its column of the text. Several decimals carry more
 * digits than the text keeps, so a state read back from the text can match them only to the saved
 * precision.
 */
#pragma once

#include <string>

#include "core/SimState.h"

namespace vk::test {

// A small run in mid-journey with every saved field set to something that
// shows its width, sign or rounding.
inline SimState knownRun() {
    SimState s;
    s.programCode = "VLRP";
    s.fileSuffix = "SAV";
    s.saveFileName = "VLRP.SAV";
    s.score = 87;
    // Agrees with the clock fields below: 4 h 12 min 3 s is 15123 s. The extra .46 shows the
    // rounding to one decimal, as the text has 15123.5.
    s.simClock = 15123.46;
    s.clockRate = 3;
    s.clockHours = 4;
    s.clockMinutes = 12;
    s.clockSeconds = 3;
    s.tickDelay = 15;
    s.displayMode = 0;
    s.nextDisplayMode = 11;
    s.statusCode = 12;
    s.awsState = 1;
    s.stopKind = 3;
    s.bookedLocoType = 24;
    s.signalAspect = 2;
    s.nextSignalType = 5;
    s.nextSignalRoute = 1;
    s.locoType = 16;
    s.stockType = 1;
    s.coachCount = 8;
    s.headcode = "1D13";
    s.serviceTitle = "04.09 Kings Cross - Leeds";
    s.yearText = "1980";
    s.locoNumber = "47401";
    s.locationCount = 3;
    s.slackCount = 2;
    s.signalCount = 2;
    s.conditionText = "run-down";
    s.currentLocationName = "Finsbury Park";
    s.currentLocationEnd = 2.52;
    // Saved with two decimals, so 12.346 becomes 12.35.
    s.trainPosition = 12.346;
    s.routeEnd = 76.27;
    s.nextLineSpeedPos = 13.5;
    s.nextGradientPos = 12.8;
    s.nextLocationPos = 14.02;
    s.nextTimingPos = 17.6;
    s.nextSignalPos = 12.9;
    s.nextSlackPos = 999.99;
    s.nextNeutralSectionPos = 999.99;
    s.stationLeadIn = 2.1;
    s.stationLeadInEnd = 1.0;
    s.slackEndPos = 0;
    s.awsMagnetPos = 12.78;
    s.nextStopPos = 27.5;
    s.stripStart = 12;
    s.stripSpan = 8;
    s.trainSpeed = 87.456;
    s.locoCondition = 0.87;
    s.traceScale = 50.0 / 95.0;
    s.trainLength = 0.09;
    s.nextLineSpeedIndex = 2;
    s.nextGradientIndex = 7;
    s.nextLocationIndex = 3;
    s.nextTimingIndex = 2;
    s.nextSlackIndex = 2;
    s.nextSignalIndex = 2;
    s.slacksPassed = 1;
    s.signalChecks = 0;
    s.currentStopIndex = 1;
    s.nextStopIndex = 2;
    s.timingPointCount = 2;
    s.departureLateness = 0.54;
    s.lineSpeed = 100;
    s.lineSpeedBeforeSlack = 0;
    s.nextLineSpeed = 125;
    s.approachSpeed = 0;
    // The speed of 87 less the line speed of 100, which also puts a minus sign into its column.
    s.lineSpeedExcess = -13;
    s.currentGradient = -200;
    s.brakeStep = 0;
    s.powerNotch = 4;
    s.brakesUnderPowerTicks = 0;
    s.maxTractiveEffort = 62;
    s.locoMass = 121;
    s.trailingMass = 180;
    s.resistanceMass = 245;
    // The sum of locoMass and trailingMass, 121 + 180.
    s.trainMass = 301;
    s.awsWarningTicks = 2;
    s.redSignalWait = 0;
    s.statusTimer = 4;
    s.messageTimer = -1;
    s.speedMphInt = 87;
    s.locoMaxSpeed = 95;
    s.logLineCount = 5;
    s.scoreLogOn = true;
    s.currentLine = 1;
    s.electricTraction = false;
    s.lateness = -2.46;
    s.departureTime = 0;
    // Rounded to a whole number in the text, where 2.6 stands as 3.
    s.allowance = 2.6;
    s.inTunnel = false;
    s.speedGraphOn = true;

    // Rows are filled from index 1, and the counts set in this function equal the highest index
    // filled. The names in this table do not appear in the saved rows, which hold only the
    // position and the two numbers.
    s.locationTable[1] = {0.0, "Kings Cross", 1, 0};
    s.locationTable[2] = {2.43, "Finsbury Park", 2, 0};
    s.locationTable[3] = {999.99, "End", 0, 0};
    s.lineSpeedTable[1] = {0.0, 15};
    s.lineSpeedTable[2] = {13.5, 125};
    s.lineSpeedTable[3] = {999.99, 90};
    s.lineSpeedCount = 3;
    s.timetable[1] = {0.0, 1, 14940, 2, 0};
    s.timetable[2] = {2.43, 2, 15120, 1, 1};
    s.signalTable[1] = {0.2, 5, 0, 0, 20, 10};
    s.signalTable[2] = {999.99, 0, 3, 99, 40, 35};
    s.slackTable[1] = {12.5, 20, 0.75};
    s.slackTable[2] = {999.99, 20, 0};
    return s;
}

// knownRun() as saved, line by line.
inline const std::string& knownRunFile() {
    // Built on the first call and shared by later ones, hence the const reference. Each saved line
    // ends in CR LF, so a comparison must use the bytes without newline translation. Neighbouring
    // literals join, and the long line of positions is split over two of them.
    static const std::string file =
        "   87 Revised     18 Nov 1997\r\n"
        "    15123.5  3  4 12  3  15\r\n"
        "  0 11 12  1  3 24  2  5  1\r\n"
        " 16  1  8 1D13\r\n"
        "04.09 Kings Cross - Leeds\r\n"
        "1980\r\n"
        "47401\r\n"
        "    3    2    2 run-down\r\n"
        "Finsbury Park\r\n"
        "    2.52   12.35   76.27   13.50   12.80   14.02   17.60   12.90  999.99  999.99"
        "    2.10    1.00\r\n"
        "    0.00   12.78   27.50   12.00    8.00   87.46    0.87    0.53    0.09\r\n"
        "   2   7   3   2   2   2  1  0   1   2   2  0.5\r\n"
        " 100   0 125   0  -13  -200 0 4   0    62   121   180   245   301\r\n"
        "     0   2   0   4  -1   87  95  8     5  1  1  0   -2.5        0.0   3  0  1\r\n"
        "    0.00  1    0.00\r\n"
        "    2.43  2    0.00\r\n"
        "  999.99  0    0.00\r\n"
        "    0.00  15\r\n"
        "   13.50 125\r\n"
        "  999.99 125\r\n"
        "    0.00    1    14940.0  2    0\r\n"
        "    2.43    2    15120.0  1    1\r\n"
        "    0.20  5 0   0  20  10\r\n"
        "  999.99  0 3  99  40  35\r\n"
        "   12.50  20    0.75\r\n"
        "  999.99  20    0.00\r\n";
    return file;
}

} // namespace vk::test
