/*
 * Answers the player's spoken questions about the run. A command is turned into a question,
 * answered from the game's state and spoken through the same speech object that remembers the last
 * announcement.
 */
#include "app/desktop/OnDemand.h"

#include "announce/Answers.h"

namespace vk::app {

void RememberingSpeech::say(SpeechKind kind, std::string_view text) {
    if (kind != SpeechKind::Answer) last_ = text;
    inner_.say(kind, text);
}

void OnDemandAnswers::onCommand(controls::Command c) {
    using controls::Command;
    announce::Question q;
    switch (c) {
    case Command::SaySpeed:
        q = announce::Question::Speed;
        break;
    case Command::SaySignal:
        q = announce::Question::Signal;
        break;
    case Command::SayStop:
        q = announce::Question::Stop;
        break;
    case Command::SayTime:
        q = announce::Question::Time;
        break;
    case Command::SayAgain:
        q = announce::Question::Again;
        break;
    default:
        return; // another addition's
    }
    // Spoken as an Answer, so last_ keeps the announcement and asking again repeats that.
    speech_.say(SpeechKind::Answer, announce::answer(q, game_.state, speech_.last()).view());
}

} // namespace vk::app
