#pragma once

#include "core/FixedText.h"
#include "core/Game.h"

namespace vk {

void drawCabScreen(Game& game);
void updateCabDisplay(Game& game);
void redrawCabScreen(Game& game);
void invalidateCabDisplay(SimState& state);
void showClock(Game& game);
FixedText<8> formatTimeOfDay(Real secondsOfDay); // "HH:MM:SS"

// The "Clock x" text with the clock rate; drawn by the status panel when the
// rate changed.
void showClockRate(Game& game);

// Number texts shared by the cab screen's elements. An integer is
// right-aligned with leading spaces in at least `width` characters (width 0:
// no padding). A real is rounded (halves away from zero) to `decimals`
// digits after the point and right-aligned in at least `width` characters.
FixedText<24> intText(long long value, int width);
FixedText<32> realText(Real value, int width, int decimals);

// Whole part of a real, toward zero, held within +/- one thousand million so
// that a wild value from a saved file cannot overflow the conversion.
long long truncated(Real value);

} // namespace vk
