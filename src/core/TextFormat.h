#pragma once

#include "core/FixedText.h"

namespace vk {

// The last two digits of n's magnitude, with a leading zero: "07".
FixedText<2> twoDigitText(int n);

} // namespace vk
