#pragma once

#include "core/Types.h"

namespace vk {

// The five lineside tables with their cursors, and the timetable.
struct RouteState {};

} // namespace vk
