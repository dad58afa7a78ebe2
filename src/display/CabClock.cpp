// The clock box, the clock-rate text and the number texts the cab screen's
// elements share. Kept apart from the screen sequencing so that the panel and
// the dials can be used without the strip and the lineside view.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "core/Rounding.h"
#include "display/CabScreen.h"
#include "display/DrawGroups.h"
#include "shell/MessageLine.h"

namespace vk {

namespace {

// twoDigitText covers 0..99; a clock read from a file may hold anything.
FixedText<2> twoDigits(long long n) {
    return twoDigitText(static_cast<int>(n < 0 ? 0 : (n > 99 ? 99 : n)));
}

} // namespace

long long truncated(Real value) {
    constexpr Real Limit = 1e9;
    if (!(value == value)) return 0; // NaN
    if (value > Limit) return static_cast<long long>(Limit);
    if (value < -Limit) return -static_cast<long long>(Limit);
    return static_cast<long long>(value);
}

FixedText<24> intText(long long value, int width) {
    // Not through printf: the panel shows several a tick.
    char digits[24];
    char* end = std::to_chars(digits, digits + sizeof digits, value).ptr; // 20 at most
    const int n = static_cast<int>(end - digits);
    char buffer[48];
    const int blanks = std::max(0, (width < 0 ? 0 : (width > 20 ? 20 : width)) - n);
    std::fill(buffer, buffer + blanks, ' ');
    std::copy(digits, end, buffer + blanks);
    return FixedText<24>(std::string_view(buffer, static_cast<std::size_t>(blanks + n)));
}

FixedText<32> realText(Real value, int width, int decimals) {
    return FixedText<32>(fixedPointText(value, width, decimals).view());
}

FixedText<8> formatTimeOfDay(Real secondsOfDay) {
    const long long m = truncated(secondsOfDay / 60);
    const long long s = truncated(secondsOfDay) - 60 * m;
    long long h = m / 60;
    const long long minutes = m - 60 * h;
    if (h > 23) h -= 24;
    FixedText<8> text = twoDigits(h).view();
    text += ":";
    text += twoDigits(minutes).view();
    text += ":";
    text += twoDigits(s).view();
    return text;
}

void showClock(Game& game) {
    const SimState& s = game.state;
    Surface& g = game.gfx();
    int hours = s.clockHours;
    if (hours > 23) hours -= 24;
    FixedText<8> text = twoDigits(hours).view();
    text += ":";
    text += twoDigits(s.clockMinutes).view();
    text += ":";
    text += twoDigits(s.clockSeconds).view();
    const Surface::Group same(g, drawgroup::Clock, text.view());
    g.setFillStyle(1, Cyan);
    g.bar(s.clockX, s.panelY - 2, s.clockX + 79, s.panelY + 9);
    g.setFillStyle(1, Black);
    g.setColor(White);
    g.outTextXY(s.clockX + 8, s.panelY, text);
}

void showClockRate(Game& game) {
    SimState& s = game.state;
    Surface& g = game.gfx();
    g.setFillStyle(1, Black);
    g.bar(0, s.panelY + 139, s.panelX - 1, s.panelY + 149);
    FixedText<16> text = "Clock x";
    text += intText(s.clockRate, 3).view();
    g.setColor(Yellow);
    g.outTextXY(5, s.panelY + 140, text);
    g.setColor(White);
    s.lastClockRateShown = s.clockRate;
}

} // namespace vk
