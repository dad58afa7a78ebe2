#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace vk::test {

// A parameterised test's name made of its case's fields, so that the name is
// the same from build to build (without one, the runner's listing prints the
// case's raw bytes, padding included). Letters and digits are kept, a minus
// sign reads "Minus", a decimal point "p"; anything else is dropped.
template <typename... Parts> std::string caseParamName(const Parts&... parts) {
    std::ostringstream text;
    ((text << parts << '_'), ...);
    std::string name;
    for (char c : text.str()) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            name += c;
        else if (c == '-')
            name += "Minus";
        else if (c == '.')
            name += 'p';
        else if (c == '_' && !name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name;
}

} // namespace vk::test
