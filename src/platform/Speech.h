#pragma once

#include <cstdint>
#include <string_view>

namespace vk {

// What an announcement is about. A newer announcement of a kind replaces one
// of the same kind that has not been spoken yet, so a stale aspect or
// distance is never read out after the fresh one.
enum class SpeechKind : std::uint8_t {
    Signal,
    Restriction,
    Stop,
    Aws,
    Message,
    Report,
    Prompt, // a question or prompt the game waits at
    Screen, // a screen read out before the run
    Answer,
};
inline constexpr int SpeechKindCount = 9;

std::string_view speechKindName(SpeechKind kind);

// Speaks short sentences. Neither call waits for speech: the text is queued
// and spoken off the caller's thread (or by the page's own speech service),
// so the game's loop never stops for it.
class Speech {
public:
    virtual ~Speech() = default;
    // Queues the text; an unspoken older text of the same kind is dropped.
    virtual void say(SpeechKind kind, std::string_view text) = 0;
    // Drops everything queued and silences what is being spoken.
    virtual void cancel() = 0;
};

// Says nothing: speech switched off, or no way to speak.
class NoSpeech : public Speech {
public:
    void say(SpeechKind, std::string_view) override {}
    void cancel() override {}
};

} // namespace vk
