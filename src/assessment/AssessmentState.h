#pragma once

#include "core/Types.h"

namespace vk {

// Points ledger, reprimands and the inspector's report.
struct AssessmentState {};

} // namespace vk
