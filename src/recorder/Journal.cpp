/*
 * Turns text into journal fields and bodies into checked lines, and holds the small helpers the
 * reader uses to undo both. Escaping keeps blanks out of a field, which lets a line be split on
 * single spaces.
 */
#include "recorder/Journal.h"

#include <cstdint>
#include <string>

#include "recorder/JournalFormat.h"

namespace vk::rec {

using namespace format;

namespace format {

// Two hex digits closing every line after the first, so a changed character
// or a line cut short is seen as damage rather than read as another answer.
unsigned lineCheck(std::string_view body) {
    // This is 32-bit FNV-1a, its four bytes then folded together by XOR. An empty body leaves
    // 0x811c9dc5, and 81^1c^9d^c5 gives c5.
    std::uint32_t h = 2166136261u;
    for (char c : body) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return (h ^ (h >> 8) ^ (h >> 16) ^ (h >> 24)) & 0xffu;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// How many answer fields each kind carries (after the two deltas).
int fieldCount(EntryKind kind) {
    // NoInput counts as 0 here, though the reader also accepts it with one field.
    switch (kind) {
    case EntryKind::KeyWaiting:
    case EntryKind::NoInput:
        return 0;
    case EntryKind::Presses:
        return 3;
    case EntryKind::Tick:
    case EntryKind::Graphics:
    case EntryKind::Repeat:
        return 2;
    default:
        return 1;
    }
}

} // namespace format

std::string escapeField(std::string_view text) {
    if (text.empty()) return "-";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // A text that is just "-" becomes "%2d", since a bare "-" means empty; within longer text
        // the dash stays as it is.
        if (c > 0x20 && c < 0x7f && c != '%' && text != "-") {
            out += ch;
        } else {
            out += '%';
            out += hexDigits[c >> 4];
            out += hexDigits[c & 15];
        }
    }
    return out;
}

bool unescapeField(std::string_view field, std::string& text) {
    text.clear();
    if (field == "-") return true;
    if (field.empty()) return false;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '%') {
            text += field[i];
            continue;
        }
        // Both digits must be present: "%4" is refused, while "%41" gives "A". On failure text
        // keeps what was decoded so far.
        if (i + 2 >= field.size()) return false;
        const int hi = hexValue(field[i + 1]);
        const int lo = hexValue(field[i + 2]);
        if (hi < 0 || lo < 0) return false;
        text += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

std::string withLineCheck(std::string_view body) {
    // The check covers the body alone, without the blank before it, just as stripCheck computes
    // it.
    const unsigned check = lineCheck(body);
    std::string line(body);
    line += ' ';
    line += hexDigits[check >> 4];
    line += hexDigits[check & 15];
    line += '\n';
    return line;
}

} // namespace vk::rec
