/*
 * Turns the state of the run into lines of plain text. composeMirror first joins the prompt's
 * fixed wording from promptChoices with the question asked, then, once the run is being driven,
 * adds four spoken answers and the line built by statusLine. The state is only read, so calls can
 * come in any order.
 */
#include "announce/Mirror.h"

#include "announce/Answers.h"
#include "announce/Words.h"
#include "core/TrainStatus.h"

namespace vk::announce {

namespace {

using Line = Mirror::Line;

// The status line, then the driver message of the panel as drawn (its
// header, the headcode and title, left out), runs of blanks made one.
Line statusLine(const SimState& s) {
    Line t = "Status: ";
    const std::string_view status = trimmed(trainStatus(s.statusCode).text);
    t += status.empty() ? std::string_view{"none"} : status;
    t += ".";
    std::string_view l1 = trimmed(s.lastMessageLine1Shown.view());
    const std::string_view l2 = trimmed(s.lastMessageLine2Shown.view());
    // The test for an empty headcode matters: any text starts with an empty one, so without it
    // each first line would be dropped as the panel's header.
    if (!s.headcode.empty() && l1.substr(0, s.headcode.size()) == s.headcode.view()) l1 = {};
    if (l1.empty() && l2.empty()) return t;
    t += " Message: ";
    // The flag outlives each part, so blanks are merged across the joins too: "A  B" and "C" give
    // "A B C".
    bool blank = false;
    for (std::string_view part : {l1, std::string_view{" "}, l2}) {
        for (char c : part) {
            if (c == ' ' && blank) continue;
            blank = c == ' ';
            t += std::string_view{&c, 1};
        }
    }
    return t;
}

} // namespace

std::string_view promptChoices(Prompt prompt) {
    switch (prompt) {
    case Prompt::None:
        return "";
    case Prompt::Cab:
        return "Driving: the cab's keys.";
    case Prompt::Question:
        return "A question: Y for yes, N for no.";
    case Prompt::Service:
        return "Choose a service: keys 1 to 4.";
    case Prompt::Power:
        return "Choose the motive power: keys 1 or 2.";
    case Prompt::Number:
        return "Type a locomotive number, or Enter for the depot's choice.";
    case Prompt::Report:
        return "The inspector's report: C to continue.";
    case Prompt::Message:
        return "A message: the + key to go on.";
    case Prompt::AnyKey:
        return "Any key to go on.";
    case Prompt::Options:
        return "The options: one letter.";
    }
    return "";
}

Mirror composeMirror(const SimState& s, Prompt prompt, bool driving, std::string_view asked) {
    Mirror m;
    m.prompt = promptChoices(prompt);
    // At the cab's keys or with no prompt, a question read out earlier no longer applies and is
    // left out.
    if (prompt != Prompt::Cab && prompt != Prompt::None && !asked.empty()) {
        m.prompt += " ";
        m.prompt += trimmed(asked);
    }
    if (!driving) return m;
    // The on-demand answers, word for word as the desktop speaks them.
    m.speed = answer(Question::Speed, s, {});
    m.signal = answer(Question::Signal, s, {});
    m.stop = answer(Question::Stop, s, {});
    m.time = answer(Question::Time, s, {});
    m.status = statusLine(s);
    return m;
}

} // namespace vk::announce
