#pragma once

#include "core/FixedText.h"
#include "core/Game.h"

namespace vk {

#include <string>

// How the run is chosen: the menus (the program's own start-up dialog and
// selection), a saved file continued, or a service and power given, with the
// locomotive allocated by the same draws as the menus' Enter.
struct RunStart {
    enum class Kind { Menus, SavedFile, Service };
    Kind kind = Kind::Menus;
    std::string savedFile; // SavedFile
    int service = 1;       // Service: 1-4
    int power = 1;         // Service: 1 Class 47, 2 HST (services 3 and 4 only)
};

// Asked between ticks whether the drive ends there (a lesson's verdict): no
// quit question then, straight to the end.
class DriveControl {
public:
    virtual bool endDrive(const Game& game) = 0;

protected:
    ~DriveControl() = default;
};

// The program's phases, in order. startPhase: graphics, start values, mouse,
// route. chooseRunPhase: false (with the reason) when a given saved file or
// service cannot be taken. drivePhase: the briefing, the cab and the tick loop
// until the driver quits, the last stop, or control ends it. endPhase: the
// inspector's report and the end of graphics.
void startPhase(Game& game);
bool chooseRunPhase(Game& game, const RunStart& start, std::string& error);
void drivePhase(Game& game, DriveControl* control = nullptr);
void endPhase(Game& game);

// The whole program: start-up, the tick loop and the end. Returns the exit code
// of a normal end (0); other ends go through Platform::exitProgram.
int mainProgram(Game& game);
// The same with the run chosen as given; 1 when it cannot be taken.
int mainProgram(Game& game, const RunStart& start, DriveControl* control = nullptr);

// One pass of the tick loop (steps 1 to 10); the caller leaves the loop when
// quitRequested is still set afterwards.
void runTick(Game& game);
// The simulation part of a tick (steps 2 to 6): traction, motion, clock and
// departure, line operations, driving checks. It draws, sounds and waits only
// through game.fx(): with the null effects, not at all.
void simulationStep(Game& game);
void tractionDispatch(Game& game);
void drivingChecks(Game& game);
void waitPhase(Game& game);
void clockRateStep(SimState& state);

// locoMaxSpeed right-aligned in three characters (" 95", "125").
FixedText<3> maxSpeedTextOf(int locoMaxSpeed);

} // namespace vk
