#pragma once

#include <string_view>

#include "platform/Surface.h"

namespace vk::run {

// The prompts that wait for an answer, told apart by what the shown page
// displays, as a player reads them.
enum class Prompt {
    None,
    PlusToContinue,   // " Press + key to continue " after a message
    AnyKey,           // "Press any key (or click the mouse) to continue"
    PressC,           // the inspector's report: "Press C to Continue"
    ContinueQuestion, // "Do you want to continue a saved game (Yes/No) ?"
    SaveQuestion,     // "Do you want to save your present position (Yes/No) ?"
    QuitQuestion,     // "Do you really want to quit (Yes/No) ?"
};

Prompt shownPrompt(const Surface& screen);

// True when the shown page has the text at (x, y) in the 8x8 font, in one
// colour on a background of another, whatever those colours are.
bool showsText(const Surface& screen, int x, int y, std::string_view text);

} // namespace vk::run
