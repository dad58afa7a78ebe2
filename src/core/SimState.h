#pragma once

#include "assessment/AssessmentState.h"
#include "core/CoreState.h"
#include "display/DisplayState.h"
#include "dynamics/DynamicsState.h"
#include "operations/OperationsState.h"
#include "operations/TimekeepingState.h"
#include "route/RouteState.h"
#include "savegame/SavegameState.h"
#include "shell/ShellState.h"

namespace vk {

// The one record of a run. Its fields are declared by the subsystem that owns
// them, but it is a single aggregate and every field is reached by its own
// name: state.trainSpeed, state.signalAspect, state.lastScoreShown.
// Default values are the zeros of program start; setStartValues assigns the
// start values of a run.
struct SimState : CoreState,
                  RouteState,
                  DynamicsState,
                  OperationsState,
                  TimekeepingState,
                  AssessmentState,
                  DisplayState,
                  ShellState,
                  SavegameState {};

} // namespace vk
