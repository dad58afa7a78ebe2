#include "core/Rounding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace vk {

namespace {

// The shortest scientific spelling of a non-negative finite value that reads
// back as the same value. The web build's library has no floating-point
// to_chars; there the fewest printf digits that read back give the same text.
char* shortestScientific(char* first, char* last, Real value) {
#if defined(__EMSCRIPTEN__)
    for (int digits = 1; digits <= 17; ++digits) {
        const int n =
            std::snprintf(first, static_cast<std::size_t>(last - first), "%.*e", digits - 1, value);
        if (n < 0 || n >= last - first) break;
        if (std::strtod(first, nullptr) == value) return first + n;
    }
    const int n = std::snprintf(first, static_cast<std::size_t>(last - first), "%.16e", value);
    return first + std::clamp(n, 0, static_cast<int>(last - first) - 1);
#else
    return std::to_chars(first, last, value, std::chars_format::scientific).ptr;
#endif
}

} // namespace

FixedText<64> fixedPointText(Real value, int width, int decimals) {
    decimals = std::clamp(decimals, 0, 9);
    width = std::clamp(width, 0, 40);
    char out[512];
    if (!std::isfinite(value)) {
        std::snprintf(out, sizeof out, "%*.*f", width, decimals, value);
        return FixedText<64>(out);
    }

    // The shortest spelling that reads back as this value: d.ddde±x.
    char sci[48];
    *shortestScientific(sci, sci + sizeof sci - 1, std::fabs(value)) = '\0';
    char digits[32];
    int count = 0;
    const char* p = sci;
    for (; *p != '\0' && *p != 'e'; ++p)
        if (*p != '.') digits[count++] = *p;
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;

    // Digit i weighs 10^(exponent - i); the units kept are 10^-decimals.
    const int keep = exponent + decimals + 1;
    char units[400];
    int n = 0;
    if (keep > 0) {
        for (int i = 0; i < keep; ++i)
            units[n++] = i < count ? digits[i] : '0';
        if (keep < count && digits[keep] >= '5') {
            int i = n - 1;
            while (i >= 0 && units[i] == '9')
                units[i--] = '0';
            if (i >= 0) {
                ++units[i];
            } else {
                std::copy_backward(units, units + n, units + n + 1);
                units[0] = '1';
                ++n;
            }
        }
    } else if (keep == 0 && digits[0] >= '5') {
        units[n++] = '1';
    }
    // At least one digit before the point.
    const int pad = std::max(0, decimals + 1 - n);
    std::copy_backward(units, units + n, units + n + pad);
    std::fill(units, units + pad, '0');
    n += pad;

    const bool zero = std::all_of(units, units + n, [](char c) { return c == '0'; });
    int first = 0;
    while (first < n - decimals - 1 && units[first] == '0')
        ++first;
    char number[420];
    int m = 0;
    if (std::signbit(value) && !zero) number[m++] = '-';
    for (int i = first; i < n - decimals; ++i)
        number[m++] = units[i];
    if (decimals > 0) {
        number[m++] = '.';
        for (int i = n - decimals; i < n; ++i)
            number[m++] = units[i];
    }
    // Right-aligned in the width (printf's "%*s", by hand: several a tick).
    const int blanks = std::max(0, width - m);
    std::fill(out, out + blanks, ' ');
    std::copy(number, number + m, out + blanks);
    return FixedText<64>(std::string_view(out, static_cast<std::size_t>(blanks + m)));
}

} // namespace vk
