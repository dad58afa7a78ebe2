// The journal's line format, shared by its writer and reader: the check
// closing each line, hex digits, and the number of answer fields by kind.
#pragma once

#include <string_view>

#include "recorder/Journal.h"

namespace vk::rec::format {

inline constexpr char hexDigits[] = "0123456789abcdef";

// Two hex digits closing every line after the first, so a changed character
// or a line cut short is seen as damage rather than read as another answer.
unsigned lineCheck(std::string_view body);

int hexValue(char c);

// How many answer fields each kind carries (after the two deltas).
int fieldCount(EntryKind kind);

} // namespace vk::rec::format
