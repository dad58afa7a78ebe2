#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "announce/Answers.h"
#include "app/runner/Autopilot.h"
#include "platform/Prompt.h"

namespace vk::run {

// All a driver who cannot see the screen gets: the announcements as they
// are made (the log's lines), the answers to the on-demand questions, and
// what a screen reader reads of the prompts (the prompt the game waits at
// and the question drawn on the message line).
class Ears {
public:
    virtual ~Ears() = default;
    // Every announcement line so far, oldest first ("HH:MM:SS  MM.MM kind text").
    virtual std::string_view heard() const = 0;
    // The answer, as spoken (and logged).
    virtual std::string ask(announce::Question q) = 0;
    virtual Prompt prompt() const = 0;
    // The last Yes/No question drawn, empty before any.
    virtual std::string_view question() const = 0;
};

// The ear-only driver: an autopilot that reads nothing of the state and
// nothing of the page, only what the ears give it.
std::unique_ptr<Autopilot> makeEarDriver(const AutopilotPlan& plan, Ears& ears);

// What the driver makes of one answer (exposed for its tests): a distance in
// miles from "in 1.2 miles" or "in 350 yards", negative when none.
double heardDistance(std::string_view text, std::string_view after);

} // namespace vk::run
