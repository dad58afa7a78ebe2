#include "velkrane-run/Autopilot.h"

namespace vk::run {

// No autopilot yet: the runner refuses --autopilot and "autopilot on".
std::unique_ptr<Autopilot> makeAutopilot(const AutopilotPlan&) {
    return nullptr;
}

} // namespace vk::run
