#pragma once

#include <gtest/gtest.h>

#include "game/StartValues.h"
#include "support/GameFixture.h"
#include "support/PixelChecks.h"

namespace vk::test {

// A game at the start values of a run, on a black screen, with a small
// three-point service: Kings Cross (depart 04:09:00), a pass at Finsbury Park
// (04:13:30) and a stop at Stevenage (04:31:00, dwell 60 s).
class PanelTest : public GameTest {
protected:
    void SetUp() override {
        setStartValues(game);
        SimState& s = state;
        s.locationTable[1] = {0.0, "Kings Cross", 1, 0};
        s.locationTable[2] = {2.43, "Finsbury Park", 2, 0};
        s.locationTable[3] = {27.66, "Stevenage", 1, 0};
        s.locationTable[4] = {999.99, "", 0, 0};
        s.locationCount = 4;
        s.timetable[1] = {0.0, 1, 4 * 3600 + 9 * 60, 2, 0};
        s.timetable[2] = {2.43, 2, 4 * 3600 + 13 * 60 + 30, 1, 0};
        s.timetable[3] = {27.66, 3, 4 * 3600 + 31 * 60, 2, 60};
        s.timingPointCount = 3;
        s.currentStopIndex = 1;
        s.nextStopIndex = 3;
        s.nextStopPos = 27.66;
        s.nextTimingIndex = 2;
        s.nextTimingPos = 2.43;
        s.routeEnd = 76.27;
        s.headcode = "1D13";
        s.serviceTitle = "04.09 Kings Cross - Leeds";
        s.locoNumber = "47401";
        s.maxSpeedText = " 95";
        s.currentLocationName = "Kings Cross";
        s.nextSignalPos = 0.25;
        s.nextNeutralSectionPos = 999.99;
        s.nextSlackPos = 999.99;
        s.nextLineSpeedPos = 1.5;
        s.lineSpeed = 15;
    }
};

} // namespace vk::test
