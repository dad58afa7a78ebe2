/*
 * Gives each announcement kind a fixed lower-case name, as a view of a string literal, so it stays
 * valid for the whole run.
 */
#include "platform/Speech.h"

namespace vk {

std::string_view speechKindName(SpeechKind kind) {
    switch (kind) {
    case SpeechKind::Signal:
        return "signal";
    case SpeechKind::Restriction:
        return "restriction";
    case SpeechKind::Stop:
        return "stop";
    case SpeechKind::Aws:
        return "aws";
    case SpeechKind::Message:
        return "message";
    case SpeechKind::Report:
        return "report";
    case SpeechKind::Prompt:
        return "prompt";
    case SpeechKind::Screen:
        return "screen";
    case SpeechKind::Answer:
        return "answer";
    }
    // Reached only by a value outside the enumerators.
    return "message";
}

} // namespace vk
