#pragma once

#include <cstdint>

namespace vk {

// What the game is waiting for. Input devices without letters (a game
// controller) use it to give the keys that fit; the keyboard ignores it.
enum class Prompt : std::uint8_t {
    None,     // between screens
    Cab,      // driving: the cab commands
    Question, // a Yes/No question on the message line
    Service,  // the service choice, keys 1-4
    Power,    // the motive-power choice, keys 1-2
    Number,   // the locomotive number (Enter lets the depot choose)
    Report,   // the inspector's report, waiting for C
    Message,  // a message waiting for the + key
    AnyKey,   // "press any key"
    Options,  // the options screen, one letter
};

// Hears each change of the prompt (the game's run events).
class PromptSink {
public:
    virtual void promptChanged(Prompt p) = 0;

protected:
    ~PromptSink() = default;
};

} // namespace vk
