#include "platform/LargeBand.h"

namespace vk {

std::array<std::string_view, 2> largeBandRows(std::string_view line) {
    while (!line.empty() && line.back() == ' ')
        line.remove_suffix(1);
    const std::size_t cols = LargeBandColumns;
    if (line.size() <= cols) return {line, {}};
    // At the last blank that lets the first row fit, so long as the rest
    // fits the second; else at the row's end (a band line is two rows at most).
    std::size_t cut = line.rfind(' ', cols);
    if (cut == std::string_view::npos || cut == 0 || line.size() - cut - 1 > cols) cut = cols;
    std::string_view rest = line.substr(cut);
    if (!rest.empty() && rest.front() == ' ' && cut != cols) rest.remove_prefix(1);
    if (rest.size() > cols) rest = rest.substr(0, cols);
    return {line.substr(0, cut), rest};
}

} // namespace vk
