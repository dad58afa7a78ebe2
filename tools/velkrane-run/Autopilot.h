#pragma once

#include <memory>

#include "velkrane-run/InputPort.h"

namespace vk::run {

// The service (1-4) and the motive power (1-2) the autopilot asks for.
struct AutopilotPlan {
    int service = 0;
    int power = 0;
};

// Drives by itself: reads the state and presses the keys a player would.
class Autopilot {
public:
    virtual ~Autopilot() = default;
    // Called on every input poll while the autopilot has the controls.
    virtual void poll(InputPort& port) = 0;
};

// The autopilot for a plan, or null when this build has none.
std::unique_ptr<Autopilot> makeAutopilot(const AutopilotPlan& plan);

} // namespace vk::run
