#pragma once

#include <string_view>

#include "controls/Controls.h"
#include "core/FixedText.h"
#include "core/Game.h"
#include "platform/Speech.h"

namespace vk::app {

// The speech the announcements go through, remembering the last sentence
// for "say again" (an answer is not an announcement: it is not remembered).
class RememberingSpeech : public Speech {
public:
    explicit RememberingSpeech(Speech& inner) : inner_(inner) {}
    void say(SpeechKind kind, std::string_view text) override;
    void cancel() override { inner_.cancel(); }
    std::string_view last() const { return last_.view(); }

private:
    Speech& inner_;
    FixedText<160> last_;
};

// The on-demand commands of the command table (say-speed ... say-again),
// answered from the run's state and spoken at once. Called from the input
// poll: it reads the state, never the game's keys.
class OnDemandAnswers : public controls::AdditionCommands {
public:
    OnDemandAnswers(RememberingSpeech& speech, const Game& game) : speech_(speech), game_(game) {}
    void onCommand(controls::Command c) override;

private:
    RememberingSpeech& speech_;
    const Game& game_;
};

} // namespace vk::app
