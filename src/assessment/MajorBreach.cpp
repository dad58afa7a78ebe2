/*
 * Builds the overspeed reason from excess text already in the state, computing nothing.
 */
#include "assessment/MajorBreach.h"

namespace vk {

FixedText<40> overspeedBreachReason(const SimState& state) {
    FixedText<40> reason = "Exceeding line speed by ";
    reason += state.lineSpeedExcessText.view();
    reason += " mph";
    return reason;
}

} // namespace vk
