#pragma once

#include <string_view>

#include "core/FixedText.h"
#include "core/Game.h"
#include "core/TextFormat.h"

namespace vk {

void setNormalColours(Game& game);
void setHighlightColours(Game& game);
void drawBanner(Game& game, std::string_view title);
void clearMessageLine(Game& game);
void showMessage(Game& game, std::string_view text);
void pauseAfterMessage(Game& game);
void pressAnyKey(Game& game);
int readKey(Game& game);             // Escape opens the options screen; never returns 27
FixedText<10> enterText(Game& game); // assign the result to the destination field
void waitMs(Game& game, int ms);
void tone(Game& game, int hz, int ms);

// Waits, sleeping 1 ms between polls, until a key is waiting or a click is
// pending. Leaves both to the caller.
void waitKeyOrClick(Game& game);

// The banner's second line: the version and how to reach the options.
inline constexpr std::string_view BannerNotice = "Version 0.1.0          Esc: options";

} // namespace vk
