#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backends/speech/Voice.h"
#include "platform/Speech.h"

namespace vk::speech {

struct DesktopSpeechOptions {
    bool trySpeechDispatcher = true; // false: espeak-ng only
    EspeakOptions espeak;
};

// The desktop's speech: announcements wait in a small ring and one thread of
// its own speaks them, through speech-dispatcher when the session has it and
// espeak-ng otherwise. say() and cancel() only take a short lock: nothing the
// voice does (connecting, speaking, a service that hangs) reaches the game.
class DesktopSpeech : public Speech {
public:
    explicit DesktopSpeech(DesktopSpeechOptions options);
    // With voices of the caller's own, tried in order on the speaking thread
    // (tests). A voice that fails to speak is dropped for the next one.
    using VoiceFactory = std::function<std::unique_ptr<Voice>(std::string& error)>;
    explicit DesktopSpeech(std::vector<VoiceFactory> voices);
    ~DesktopSpeech() override;
    DesktopSpeech(const DesktopSpeech&) = delete;
    DesktopSpeech& operator=(const DesktopSpeech&) = delete;

    void say(SpeechKind kind, std::string_view text) override;
    void cancel() override;

    // Waits at most the given time for everything queued to be spoken; true
    // when it was. For tests and a tidy end, never for the game's loop.
    bool waitUntilQuiet(double seconds);
    // The voice that spoke last ("speech-dispatcher", "espeak-ng"), or what
    // went wrong when none could ("" before the first text).
    std::string status() const;
    // Texts spoken to the end, dropped as stale, and lost to a voice failing.
    struct Counts {
        int spoken = 0;
        int replaced = 0;
        int failed = 0;
    };
    Counts counts() const;

    // What the game's side and the speaking thread share (opaque).
    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

} // namespace vk::speech
