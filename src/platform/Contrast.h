#pragma once

#include "platform/Surface.h"

namespace vk {

// The high-contrast presentation: what each palette entry is shown as so
// that it reads against black. Applied where the page is presented, after
// the game's own palette writes, never to the game's pages or palette.

// The relative luminance (0 black .. 1 white) of a colour as shown, and its
// contrast ratio against black ((L + 0.05) / 0.05, 1 to 21).
double relativeLuminance(Rgb c);
double contrastOnBlack(Rgb c);

// The least lightening of c towards white (its hue kept) that reaches the
// ratio against black; black itself stays black: it is the background.
inline constexpr double highContrastRatio = 4.5;
Rgb raisedContrast(Rgb c, double ratio = highContrastRatio);

} // namespace vk
