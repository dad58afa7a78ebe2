#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace vk::speech {

// One way of turning text into sound. speak() runs on the speaking thread and
// returns when the text has been spoken, or soon after interrupt() is called
// from any other thread; interrupt() itself never waits.
class Voice {
public:
    virtual ~Voice() = default;
    // False when the text could not be spoken at all (the service went away,
    // the program could not be started).
    virtual bool speak(std::string_view text) = 0;
    virtual void interrupt() = 0;
    virtual std::string_view name() const = 0;
};

// The session's speech service (speech-dispatcher), its library loaded at run
// time. Null, with the reason, when the library is missing or no service
// answers.
std::unique_ptr<Voice> openSpeechDispatcher(std::string& error);

struct EspeakOptions {
    std::string program = "espeak-ng"; // looked up on PATH when it has no slash
    std::string voice = "en-gb";
    int wordsPerMinute = 0; // 0: the program's own rate
    std::string wavPath;    // when set, the sound goes to this file instead of the speakers
};

// espeak-ng run as a process, the text given on its standard input, so no
// text can ever be taken for an option or reach a shell.
std::unique_ptr<Voice> makeEspeakVoice(const EspeakOptions& options);

} // namespace vk::speech
