/*
 * Takes a run from start to finish: set-up, choice of service or saved game, the drive, and the
 * closing report. The drive repeats one tick, which works out forces, moves the train, advances
 * clock and line, judges the driving, redraws the cab and then handles input until the wall clock
 * reaches the tick's deadline. Everything works on the one SimState in Game, so the order of these
 * steps matters. The drive ends when quitting is requested or a DriveControl says so, and a start
 * that cannot be made is reported as text with exit code 1.
 */
#include "game/MainProgram.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "assessment/Ledger.h"
#include "assessment/MajorBreach.h"
#include "assessment/Report.h"
#include "core/StateCodes.h"
#include "core/TrainStatus.h"
#include "display/Briefing.h"
#include "display/CabScreen.h"
#include "display/Dials.h"
#include "display/Selection.h"
#include "dynamics/Class47.h"
#include "dynamics/Hst.h"
#include "dynamics/Motion.h"
#include "game/DriverCommands.h"
#include "game/GameEffects.h"
#include "game/ShowSounds.h"
#include "game/StartValues.h"
#include "operations/LineOperations.h"
#include "operations/StationStops.h"
#include "route/Allocation.h"
#include "route/RouteContent.h"
#include "route/Services.h"
#include "savegame/Dialogs.h"
#include "savegame/SaveFile.h"
#include "shell/Graphics.h"
#include "shell/Mouse.h"

namespace vk {

namespace {

// Seconds since midnight: 23:59:59 gives 86399 and the next second gives 0, which is why waitPhase
// treats the first hour specially.
Real wallSecondOf(const TimeOfDay& t) {
    return t.hours * 3600 + t.minutes * 60 + t.seconds;
}

Int16 truncatedToInt16(Real value) {
    Real t = std::trunc(value);
    // Converting a value outside the Int16 range would be undefined, so it is clamped first. The
    // test is written negated so that NaN, which fails each comparison, also ends up at -32768.
    if (!(t > -32768.0)) return -32768;
    if (t > 32767.0) return 32767;
    return static_cast<Int16>(t);
}

} // namespace

FixedText<3> maxSpeedTextOf(int locoMaxSpeed) {
    char buffer[16];
    // Padded to three places to fill the field: 95 becomes " 95" and 125 stays "125".
    std::snprintf(buffer, sizeof buffer, "%3d", locoMaxSpeed);
    return FixedText<3>(buffer);
}

void tractionDispatch(Game& game) {
    SimState& s = game.state;
    // The question must be put before tractionStep, which changes the state that the answer
    // depends on.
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
    // Twenty ticks in a row are free. From the 21st, each tick costs 3 points until power or brake
    // is off, since charging does not reset the count.
    if (s.brakesUnderPowerTicks > 20) {
        s.statusCode = status::BrakesOverheating;
        takePoints(game, 3, "use of brakes while under power");
    }

    // Emergency brake.
    if (s.brakeStep == 5 && s.statusCode != status::GeneratorOverload)
        s.statusCode = status::EmergencyBrakes;
    // Charged on each tick that the train still moves. A brake applied by the AWS further down is
    // set after this check, so it is first seen here on the next tick.
    if (s.brakeStep == 5 && s.trainSpeed > 0) takePoints(game, 3, "use of emergency brake");

    // Rolling back: a roll-back that keeps its status for ten ticks after the
    // first is out of control.
    if (s.trainSpeed < 0) {
        if (s.statusCode == status::RollingBack) {
            ++s.rollBackTicks;
            if (s.rollBackTicks >= 10) {
                declareBreach(game, breach::rolledBack);
                return;
            }
        } else {
            // Also reached when another status, such as the emergency brake's above, has replaced
            // RollingBack in the meantime: the 3 points are taken again and the count starts over.
            s.statusCode = status::RollingBack;
            takePoints(game, 3, "allowing train to roll backwards");
            s.rollBackTicks = 0;
        }
    } else if (s.statusCode == status::RollingBack) {
        s.statusCode = status::None;
    }

    // AWS horn, and the brake it applies when the driver does not answer.
    if (s.awsState == aws::Warning) {
        game.fx().awsHorn(game, true);
        s.statusCode = status::AwsWarning;
    } else {
        s.awsWarningTicks = 0;
        game.fx().awsHorn(game, false);
    }
    if (s.awsState == aws::Warning && s.brakeStep < 5) {
        ++s.awsWarningTicks;
        // Four counted ticks pass and the fifth applies the brake. A full brake already set by the
        // driver holds the count where it is without clearing it.
        if (s.awsWarningTicks > 4) {
            s.statusCode = status::AwsAppliedBrakes;
            // With the warning over, the next tick takes the other branch above, which silences
            // the horn and clears the count.
            s.awsState = aws::Normal;
            game.fx().awsIndicatorChanged(game);
            s.brakeStep = 5;
            takePoints(game, 5, "brakes applied after AWS warning ignored");
        }
    }

    // Speeding, first match only.
    s.lineSpeedExcess = truncatedToInt16(s.trainSpeed - s.lineSpeed);
    s.lineSpeedExcessText = intText(s.lineSpeedExcess, 0).view();

    // Largest excess first, or the milder tests would catch the worse cases. On a 100 mph line,
    // above 125 is a breach, above 109 costs 3 points a tick and above 103 costs 1. The
    // locomotive's own limit counts only in the last test: with a maximum of 95, a speed of 99
    // already costs a point there.
    if (s.trainSpeed > s.lineSpeed + 25) {
        declareBreach(game, overspeedBreachReason(s));
        return;
    } else if (s.trainSpeed > s.lineSpeed + 9) {
        s.displayMode = message::SpeedReprimand; // the official reprimand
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
        // Kept for the next tick, whose deadline rununs from this reading.
        s.lastWallSecond = wallSecondOf(now);
        // Past midnight the reading is small again: the deadline counts as
        // reached, and the next one follows this reading.
        const bool deadlineReached =
            s.lastWallSecond >= s.tickDeadline || (now.hours == 0 && s.tickDeadline > 3600);

        const bool inputWaiting = game.platform.keyWaiting() || clickWaiting(game);
        // Input that is still waiting is handled before the tick may end, even after the deadline
        // or a request to quit.
        if (!inputWaiting && (s.quitRequested || deadlineReached)) break;
    }
}

// A shorter tickDelay than last tick raises the clock rate and a longer one lowers it, by one step
// however big the change, within the same 1 to 6 as the + and - commands.
void clockRateStep(SimState& s) {
    if (s.tickDelay < s.lastTickDelay) {
        if (s.clockRate < 6) ++s.clockRate;
    } else if (s.tickDelay > s.lastTickDelay) {
        if (s.clockRate > 1) --s.clockRate;
    }
    s.lastTickDelay = s.tickDelay;
}

// The order matters. Traction sets the force and resistance that moveTrain integrates, and
// moveTrain may zero or reverse the resistance in place, so it needs a fresh value each tick.
// moveTrain also sets effectiveClockRate, the step by which the clock then moves, and the checks
// come last to judge the new speed.
void simulationStep(Game& game) {
    tractionDispatch(game);
    moveTrain(game.state);
    clockAndDeparture(game);
    lineOperations(game);
    drivingChecks(game);
}

void runTick(Game& game) {
    SimState& s = game.state;
    // Counted from the last clock reading, not from now, so the time spent computing and drawing
    // is part of the second.
    s.tickDeadline = s.lastWallSecond + 1;
    simulationStep(game);
    game.hub.tick();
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

void startPhase(Game& game) {
    SimState& s = game.state;
    startGraphics(game, "VLRP");
    s.programTitle = "Velkrane: Kings Cross - Peterborough";
    setStartValues(game);
    detectMouse(game);
    buildRoute(game);
    defineHotSpots(s);
}

// Returns false with the reason in error when the run cannot start; the state is then not to be
// driven.
bool chooseRunPhase(Game& game, const RunStart& start, std::string& error) {
    SimState& s = game.state;
    switch (start.kind) {
    case RunStart::Kind::Menus:
        startupDialog(game);
        if (s.simClock == 0) selectScheduleAndPower(game); // no saved game was continued
        return true;
    case RunStart::Kind::SavedFile: {
        std::ifstream in(start.savedFile, std::ios::binary);
        if (!in) {
            error = start.savedFile + ": cannot be read";
            return false;
        }
        const std::string text{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
        // Into a copy: the run takes nothing over unless the whole file is good.
        auto copy = std::make_unique<SimState>(s);
        switch (parseSavedGame(text, *copy, false)) {
        case LoadResult::Loaded:
            break;
        case LoadResult::VersionChanged:
            error = start.savedFile + ": saved by another version of the program";
            return false;
        case LoadResult::Damaged:
            error = start.savedFile + ": the saved file is damaged";
            return false;
        }
        // Done on the copy as well, so the running state is replaced in a single assignment by one
        // that is ready to use.
        afterSavedGameLoaded(*copy);
        s = *copy;
        return true;
    }
    case RunStart::Kind::Service:
        // Power 2 exists only for services 3 and 4: service 3 with power 2 passes, service 2 with
        // power 2 is refused.
        if (start.service < 1 || start.service > 4 || start.power < 1 || start.power > 2 ||
            (start.service < 3 && start.power != 1)) {
            error = "no service " + std::to_string(start.service) + " with power " +
                    std::to_string(start.power);
            return false;
        }
        // What the menus do once the choices are made, the number left to
        // the depot.
        loadService(s, start.service);
        // Needs the timetable that loadService has just filled; entry 1 is the starting station.
        s.departureTime = s.timetable[1].time;
        s.locoNumber = "";
        allocateLoco(game, start.power);
        applyFormation(s);
        return true;
    }
    return false;
}

void drivePhase(Game& game, DriveControl* control) {
    SimState& s = game.state;
    s.maxSpeedText = maxSpeedTextOf(s.locoMaxSpeed);
    showBriefing(game);
    drawCabScreen(game);
    // runTick adds one second more, so the first tick's deadline lies two seconds after this
    // reading.
    s.lastWallSecond = wallSecondOf(game.platform.timeOfDay()) + 1;

    game.platform.setCloseMeansQuit(true);
    {
        PromptScope prompt(game.platform, Prompt::Cab);
        game.hub.runStarted();
        // At least one tick is run. The control, which may be null, is asked after a tick and only
        // if quitting has not been requested.
        do {
            runTick(game);
        } while (!s.quitRequested && !(control && control->endDrive(game)));
    }
    game.platform.setCloseMeansQuit(false);
    game.hub.runEnded();
}

void endPhase(Game& game) {
    inspectorReport(game);
    shutdownGraphics(game);
}

int mainProgram(Game& game, const RunStart& start, DriveControl* control) {
    // The game's own effects for this run, unless the caller gave some.
    GameEffects own;
    // Puts the caller's effects pointer back on each way out. It is declared after own and so
    // destroyed before it, which keeps game.effects from pointing at an object that is gone.
    struct Restore {
        Game& game;
        Effects* before;
        ~Restore() { game.effects = before; }
    } restore{game, game.effects};
    if (game.effects == nullptr) game.effects = &own;
    startPhase(game);
    std::string error;
    if (!chooseRunPhase(game, start, error)) {
        // Leaves graphics before the error is given as a line of text.
        shutdownGraphics(game);
        game.platform.textLine(error);
        return 1;
    }
    drivePhase(game, control);
    endPhase(game);
    return 0;
}

int mainProgram(Game& game) {
    return mainProgram(game, RunStart{});
}

} // namespace vk
