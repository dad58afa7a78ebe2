#include "app/runner/EarChannel.h"

namespace vk::run {

std::string EarChannel::ask(announce::Question q) {
    if (game_ == nullptr) return {};
    const announce::AnswerText a = announce::answer(q, game_->state, log_.lastText());
    log_.addAnswer(*game_, a.view());
    return a.str();
}

void EarChannel::promptChanged(const Game&, Prompt prompt) {
    prompt_ = prompt;
}

void EarChannel::textShown(const Game&, std::string_view text, Point, int) {
    // The questions begin so; their Yes/No pieces follow as texts of their own.
    if (text.rfind("Do you", 0) == 0) question_ = std::string(text);
}

} // namespace vk::run
