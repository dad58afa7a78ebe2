/*
 * Keeps only the last two decimal digits, so 107 and -7 both give "07".
 */
#include "core/TextFormat.h"

#include <string_view>

namespace vk {

FixedText<2> twoDigitText(int n) {
    if (n < 0) n = -n;
    n %= 100;
    const char digits[2] = {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
    return FixedText<2>(std::string_view(digits, 2));
}

} // namespace vk
