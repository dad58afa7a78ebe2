#pragma once

#include "core/Types.h"

namespace vk {

// Traction model fields (Class 47 and HST).
struct DynamicsState {};

} // namespace vk
