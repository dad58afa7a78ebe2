#pragma once

#include "core/FixedText.h"
#include "core/Types.h"

namespace vk {

// A real as fixed-point text with `decimals` digits after the point (0 to 9),
// right-aligned with leading blanks in at least `width` characters: the one
// rounding of every figure the screens show and the files hold.
//
// Rounding is of the decimal the value stands for (its shortest exact
// spelling, so 9 / 60 is 0.15), halves away from zero: 0.25 gives 0.3, 0.15
// gives 0.2, -2.25 gives -2.3. A value that rounds to zero has no sign.
// Infinities and NaN are spelt as the C library spells them.
FixedText<64> fixedPointText(Real value, int width, int decimals);

} // namespace vk
