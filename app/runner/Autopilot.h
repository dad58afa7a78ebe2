#pragma once

#include <memory>

#include "app/runner/InputPort.h"
#include "core/SimState.h"

namespace vk::run {

// The service (1-4) and the motive power (1-2) the autopilot asks for.
// Zero means "whatever is offered first" (service 1, the rostered power).
struct AutopilotPlan {
    int service = 0;
    int power = 0;
    int clockRate = 6; // the clock multiplier it runs at once in the cab
    bool eco = false;  // drive by the coach's least-energy plan
    // Drive as a person reading the coach's advice would: from its text
    // alone, two seconds late, one notch step a second (a test of advice).
    bool followAdvice = false;
};

// Drives by itself: reads the state and presses the keys a player would.
class Autopilot {
public:
    virtual ~Autopilot() = default;
    // Called on every input poll while the autopilot has the controls.
    virtual void poll(InputPort& port) = 0;
    // While a script still has keys or clicks to come, the save and quit
    // questions are left to it for half a minute; every other prompt the
    // autopilot answers at once.
    virtual void setScriptWillAnswer(bool) {}
};

// The autopilot for a plan, or null when this build has none.
std::unique_ptr<Autopilot> makeAutopilot(const AutopilotPlan& plan);

// The driving decision of one tick, from what the cab shows: the controller
// positions to move to. Exposed so the braking rules can be tested alone.
struct Controls {
    int power = 0;     // 0..5
    int brake = 0;     // 0..5
    bool firm = false; // standing, or braking for what is ahead: not to be overruled
};
// readSignalTypes: plan to stop at the first signal that can show danger by
// the signal types (three beyond a clear one, or two where the one between
// shows no double yellow), instead of always two beyond a clear one.
Controls decideControls(const SimState& state, bool readSignalTypes = false);

} // namespace vk::run
