#pragma once

#include <string>
#include <string_view>

#include "announce/Answers.h"
#include "app/runner/AnnouncementOutput.h"
#include "app/runner/EarDriver.h"
#include "core/Game.h"

namespace vk::run {

// The runner's side of the ears: the announcements log, the answers asked
// (by "ask" lines or the ear-only driver) added to it, and the prompt with
// the question drawn, heard through the run hub.
class EarChannel : public Ears, public RunObserver {
public:
    explicit EarChannel(AnnouncementOutput& log) : log_(log) {}
    // The run it hears; nothing is answered before.
    void attach(const Game& game) { game_ = &game; }

    std::string_view heard() const override { return log_.lines(); }
    std::string ask(announce::Question q) override;
    Prompt prompt() const override { return prompt_; }
    std::string_view question() const override { return question_; }

    void promptChanged(const Game& game, Prompt prompt) override;
    void textShown(const Game& game, std::string_view text, Point at, int colour) override;

private:
    const Game* game_ = nullptr;
    AnnouncementOutput& log_;
    Prompt prompt_ = Prompt::None;
    std::string question_;
};

} // namespace vk::run
