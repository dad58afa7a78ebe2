#include "app/runner/Prompts.h"

#include <cstdint>

#include "platform/Font8x8.h"

namespace vk::run {

namespace {

// Where the message line and the line under it start their text.
constexpr int MessageY = Surface::MaxY - 29;
constexpr int PauseX = 10;
constexpr int PauseY = Surface::MaxY - 14;

} // namespace

bool showsText(const Surface& screen, int x, int y, std::string_view text) {
    if (x < 0 || y < 0 || y + 7 > Surface::MaxY) return false;
    if (x + 8 * static_cast<int>(text.size()) - 1 > Surface::MaxX) return false;
    // Whole text on the page (checked above): plain indexing is safe.
    const std::uint8_t* pixels = screen.pixels(screen.visualPage());
    int ink = -1; // the text's colour, from its first lit pixel
    // One glyph at a time, lit pixels first, so that a page without the text
    // is told apart within a glyph or two.
    auto glyphMatches = [&](std::size_t i, bool lit) {
        const unsigned char* glyph = kFont8x8 + static_cast<unsigned char>(text[i]) * 8;
        const int gx = x + 8 * static_cast<int>(i);
        for (int row = 0; row < 8; ++row) {
            for (int col = 0; col < 8; ++col) {
                if (((glyph[row] & (0x80u >> col)) != 0) != lit) continue;
                const int p = pixels[(y + row) * Surface::Width + gx + col];
                if (lit && ink < 0) ink = p;
                if (lit ? p != ink : p == ink) return false;
            }
        }
        return true;
    };
    std::size_t blankUntil = 0; // leading blank glyphs, checked once the ink is known
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!glyphMatches(i, true)) return false;
        if (ink < 0) {
            blankUntil = i + 1;
            continue;
        }
        if (!glyphMatches(i, false)) return false;
    }
    if (ink < 0) return false; // nothing but blanks: no text to see
    for (std::size_t i = 0; i < blankUntil; ++i)
        if (!glyphMatches(i, false)) return false;
    return true;
}

namespace {

// True when the 8x8 cell at (x, y) is all one colour: no text starts there.
bool blankCell(const Surface& screen, int x, int y) {
    const std::uint8_t* pixels = screen.pixels(screen.visualPage());
    const std::uint8_t first = pixels[y * Surface::Width + x];
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col)
            if (pixels[(y + row) * Surface::Width + x + col] != first) return false;
    return true;
}

} // namespace

Prompt shownPrompt(const Surface& screen) {
    // Most of the time both lines are empty: look no further.
    if (!blankCell(screen, PauseX + 8, PauseY) &&
        showsText(screen, PauseX, PauseY, " Press + key to continue "))
        return Prompt::PlusToContinue;
    if (blankCell(screen, 0, MessageY)) return Prompt::None;
    if (showsText(screen, 0, MessageY, "Press any key or click the mouse to continue") ||
        showsText(screen, 0, MessageY, "Press any key to continue"))
        return Prompt::AnyKey;
    if (showsText(screen, 0, MessageY, "Press ") && showsText(screen, 48, MessageY, "C") &&
        showsText(screen, 56, MessageY, " to Continue"))
        return Prompt::PressC;
    if (showsText(screen, 0, MessageY, "Do you want to continue a saved game ("))
        return Prompt::ContinueQuestion;
    if (showsText(screen, 0, MessageY, "Do you want to save your present position ("))
        return Prompt::SaveQuestion;
    if (showsText(screen, 0, MessageY, "Do you really want to quit (")) return Prompt::QuitQuestion;
    return Prompt::None;
}

} // namespace vk::run
