#pragma once

#include <string_view>

#include "core/StateCodes.h"

// Words every spoken sentence shares: the announcements, the answers on
// request and the web page's mirror say the same thing the same way.
namespace vk::announce {

// A signal's aspect as a driver names it.
inline std::string_view aspectName(int a) {
    switch (a) {
    case aspect::Clear:
        return "green";
    case aspect::DoubleYellow:
        return "double yellow";
    case aspect::SingleYellow:
        return "single yellow";
    default:
        return "red";
    }
}

// A text drawn on the cab without the blanks that pad it to its field.
inline std::string_view trimmed(std::string_view t) {
    while (!t.empty() && t.back() == ' ')
        t.remove_suffix(1);
    while (!t.empty() && t.front() == ' ')
        t.remove_prefix(1);
    return t;
}

} // namespace vk::announce
