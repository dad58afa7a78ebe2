#include "game/MainProgram.h"

#include <cmath>
#include <cstdio>

#include "assessment/Ledger.h"
#include "assessment/MajorBreach.h"
#include "assessment/Report.h"
#include "core/TrainStatus.h"
#include "display/Briefing.h"
#include "display/CabScreen.h"
#include "display/Dials.h"
#include "dynamics/Class47.h"
#include "dynamics/Hst.h"
#include "dynamics/Motion.h"
#include "game/DriverCommands.h"
#include "game/ShowSounds.h"
#include "game/StartValues.h"
#include "operations/LineOperations.h"
#include "operations/StationStops.h"
#include "route/RouteContent.h"
#include "savegame/Dialogs.h"
#include "shell/Graphics.h"
#include "shell/Mouse.h"
#include "shell/Selection.h"

namespace vk {

namespace {

Real wallSecondOf(const TimeOfDay& t) {
    return t.hours * 3600 + t.minutes * 60 + t.seconds;
}

Int16 truncatedToInt16(Real value) {
    Real t = std::trunc(value);
    if (!(t > -32768.0)) return -32768;
    if (t > 32767.0) return 32767;
    return static_cast<Int16>(t);
}

} // namespace

FixedText<3> maxSpeedTextOf(int locoMaxSpeed) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%3d", locoMaxSpeed);
    return FixedText<3>(buffer);
}

void tractionDispatch(Game& game) {
    SimState& s = game.state;
    const int slipDraw = tractionDrawsWheelSlip(s) ? game.random(30) : noWheelSlip;
    const TractionCost cost = tractionStep(s, slipDraw);
    if (cost.points != 0) takePoints(game, cost.points, cost.reason);
}

void drivingChecks(Game& game) {
    SimState& s = game.state;

    // Brakes under power.
    if (s.powerNotch == 0 || s.brakeStep == 0)
        s.brakesUnderPowerTicks = 0;
    else if (s.brakesUnderPowerTicks < 32767)
        ++s.brakesUnderPowerTicks;
    if (s.brakesUnderPowerTicks > 20) {
        s.statusCode = status::BrakesOverheating;
        takePoints(game, 3, "use of brakes while under power");
    }

    // Emergency brake.
    if (s.brakeStep == 5 && s.statusCode != status::GeneratorOverload)
        s.statusCode = status::EmergencyBrakes;
    if (s.brakeStep == 5 && s.trainSpeed > 0) takePoints(game, 3, "use of emergency brake");

    // Rolling back: a roll-back that keeps its status for ten ticks after the
    // first is out of control.
    if (s.trainSpeed < 0) {
        if (s.statusCode == status::RollingBack) {
            ++s.rollBackTicks;
            if (s.rollBackTicks >= 10) majorBreach(game, breach::rolledBack);
        } else {
            s.statusCode = status::RollingBack;
            takePoints(game, 3, "allowing train to roll backwards");
            s.rollBackTicks = 0;
        }
    } else if (s.statusCode == status::RollingBack) {
        s.statusCode = status::None;
    }

    // AWS horn, and the brake it applies when the driver does not answer.
    if (s.awsState == 1) {
        game.platform.soundOn(awsHornHz);
        s.statusCode = status::AwsWarning;
    } else {
        s.awsWarningTicks = 0;
        game.platform.soundOff();
    }
    if (s.awsState == 1 && s.brakeStep < 5) {
        ++s.awsWarningTicks;
        if (s.awsWarningTicks > 4) {
            s.statusCode = status::AwsAppliedBrakes;
            s.awsState = 0;
            hideMouse(game);
            updateAwsDial(game);
            showMouse(game);
            s.brakeStep = 5;
            takePoints(game, 5, "brakes applied after AWS warning ignored");
        }
    }

    // Speeding, first match only.
    s.lineSpeedExcess = truncatedToInt16(s.trainSpeed - s.lineSpeed);
    s.lineSpeedExcessText = intText(s.lineSpeedExcess, 0).view();

    if (s.trainSpeed > s.lineSpeed + 25) {
        majorBreach(game, overspeedBreachReason(s));
    } else if (s.trainSpeed > s.lineSpeed + 9) {
        s.displayMode = 9; // the official reprimand
        s.messageTimer = 5;
        takePoints(game, 3, "exceeding line speed by more than 9 mph");
    } else if (s.trainSpeed > s.locoMaxSpeed + 3 || s.trainSpeed > s.lineSpeed + 3) {
        takePoints(game, 1, "slightly exceeding line speed");
        s.statusCode = status::ExcessiveSpeed;
    }
}

void waitPhase(Game& game) {
    SimState& s = game.state;
    for (;;) {
        pollCommand(game);
        hideMouse(game);
        if (!s.inputIdle) updateNeedles(game);
        showMouse(game);
        showMouse(game);

        const TimeOfDay now = game.platform.timeOfDay();
        s.lastWallSecond = wallSecondOf(now);
        // Past midnight the reading is small again: the deadline counts as
        // reached, and the next one follows this reading.
        const bool deadlineReached =
            s.lastWallSecond >= s.tickDeadline || (now.hours == 0 && s.tickDeadline > 3600);

        const bool inputWaiting = game.platform.keyWaiting() || clickWaiting(game);
        if (!inputWaiting && (s.quitRequested || deadlineReached)) break;
    }
}

void clockRateStep(SimState& s) {
    if (s.tickDelay < s.lastTickDelay) {
        if (s.clockRate < 6) ++s.clockRate;
    } else if (s.tickDelay > s.lastTickDelay) {
        if (s.clockRate > 1) --s.clockRate;
    }
    s.lastTickDelay = s.tickDelay;
}

void simulationStep(Game& game) {
    tractionDispatch(game);
    moveTrain(game.state);
    clockAndDeparture(game);
    lineOperations(game);
    drivingChecks(game);
}

void runTick(Game& game) {
    SimState& s = game.state;
    s.tickDeadline = s.lastWallSecond + 1;
    simulationStep(game);
    if (game.tickObserver) game.tickObserver->afterDrivingChecks(game);
    updateCabDisplay(game);
    showMouse(game); // undoes one extra hide, if one is outstanding
    waitPhase(game);
    clockRateStep(s);
    if (s.quitRequested) {
        if (s.stopReached)
            game.platform.sleepMs(3000); // the final stop: no question
        else
            quitDialog(game);
    }
}

int mainProgram(Game& game) {
    SimState& s = game.state;
    startGraphics(game, "VLRP");
    s.programTitle = "Velkrane: Kings Cross - Peterborough";
    setStartValues(game);
    detectMouse(game);
    buildRoute(game);
    defineHotSpots(s);
    startupDialog(game);
    if (s.simClock == 0) selectScheduleAndPower(game); // no saved game was continued
    s.maxSpeedText = maxSpeedTextOf(s.locoMaxSpeed);
    showBriefing(game);
    drawCabScreen(game);
    s.lastWallSecond = wallSecondOf(game.platform.timeOfDay()) + 1;

    game.platform.setCloseMeansQuit(true);
    {
        PromptScope prompt(game.platform, Prompt::Cab);
        do {
            runTick(game);
        } while (!s.quitRequested);
    }
    game.platform.setCloseMeansQuit(false);

    inspectorReport(game);
    shutdownGraphics(game);
    return 0;
}

} // namespace vk
