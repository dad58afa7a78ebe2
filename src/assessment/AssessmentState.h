#pragma once

#include "core/FixedText.h"
#include "core/Types.h"

namespace vk {

// Points ledger, reprimands and the inspector's report.
struct AssessmentState {
    // The reason of a major breach, kept so the runner can report it.
    FixedText<80> breachReason;
};

} // namespace vk
