#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "route/RouteTables.h"
#include "support/GameFixture.h"

namespace vk::test {

// A game on the headless platform with empty lineside tables (each holds
// only its end sentinel) and every cursor on that sentinel, so a test adds
// just the entries it is about.
class OperationsTest : public GameTest {
protected:
    SimState& s = state;

    void SetUp() override {
        game.rng.seed(20240601);
        s.beepOn = false;
        s.locoMaxSpeed = 125;
        s.trainLength = 0.1;
        s.minimumDwell = 30;
        s.stationLeadIn = 2.1;
        s.stationLeadInEnd = 1.0;
        s.nextStopPos = 999.0;
        s.nextTimingPos = 999.0;
        s.nextSignalPos = tableEndPos;
        s.nextLocationPos = tableEndPos;
        s.nextGradientPos = tableEndPos;
        s.nextLineSpeedPos = tableEndPos;
        s.nextSlackPos = tableEndPos;
        s.nextNeutralSectionPos = tableEndPos;
    }

    // Tables built from here; call endTables() after the entries.
    void endTables() {
        addLocation(s, tableEndPos, " ", 0, 0);
        addGradient(s, tableEndPos, 0);
        addLineSpeed(s, tableEndPos, 125);
        addSignal(s, tableEndPos, 0, 0, 0, 0, 0);
        s.slackTable[s.slackCount + 1] = {tableEndPos, 125, 0.1};
        s.slackCount = static_cast<Int16>(s.slackCount + 1);
        placeCursorsAtFirstEntries();
    }

    void addSlackEntry(Real position, Int16 speed, Real length) {
        s.slackCount = static_cast<Int16>(s.slackCount + 1);
        s.slackTable[s.slackCount] = {position, speed, length};
    }

    void placeCursorsAtFirstEntries() {
        s.nextLocationIndex = 1;
        s.nextLocationPos = s.locationTable[1].position;
        s.nextGradientIndex = 1;
        s.nextGradientPos = s.gradientTable[1].position;
        s.nextLineSpeedIndex = 1;
        s.nextLineSpeedPos = s.lineSpeedTable[1].position;
        s.nextLineSpeed = s.lineSpeedTable[1].speed;
        s.nextSignalIndex = 1;
        s.nextSignalPos = s.signalTable[1].position;
        s.nextSignalType = s.signalTable[1].signalType;
        s.nextSignalRoute = s.signalTable[1].routeIndicator;
        s.nextSlackIndex = 1;
        s.nextSlackPos = s.slackTable[1].position;
    }

    void moveTo(Real position, Real mph) {
        s.trainPosition = position;
        s.trainSpeed = mph;
        s.speedMphInt = static_cast<Int16>(mph + 0.5);
    }

    // Runs what must end the program with a major breach and returns its reason.
    std::string breachReasonOf(const std::function<void()>& action) {
        tg.pushKey(' ');
        try {
            action();
        } catch (const ProgramExit&) {
            return s.breachReason.str();
        }
        ADD_FAILURE() << "no major breach";
        return {};
    }
};

} // namespace vk::test
