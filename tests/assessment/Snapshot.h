#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "backends/headless/HeadlessPlatform.h"
#include "platform/Surface.h"

namespace vk::test {

// Takes a picture of the screen each time the game first waits for input,
// then gives it the next of the prepared answers: the way to see a screen
// that is gone again once the player has answered it.
class SnapshotSource : public InputSource {
public:
    explicit SnapshotSource(std::vector<int> answers) : answers_(std::move(answers)) {}

    void poll(HeadlessPlatform& platform) override {
        if (platform.queuedKeys() > 0 || next_ >= answers_.size()) return;
        // A screen that swallows typed-ahead keys polls again at once; only a
        // poll after a little waiting is a new question.
        if (next_ > 0 && platform.elapsedMs() - answeredAtMs_ < 20) return;
        shots_.push_back(std::make_unique<Surface>(platform.surface()));
        platform.pushKey(answers_[next_++]);
        answeredAtMs_ = platform.elapsedMs();
    }
    bool active() const override { return next_ < answers_.size(); }

    std::size_t count() const { return shots_.size(); }
    const Surface& shot(std::size_t i) const { return *shots_.at(i); }

private:
    std::vector<int> answers_;
    std::size_t next_ = 0;
    std::int64_t answeredAtMs_ = 0;
    std::vector<std::unique_ptr<Surface>> shots_;
};

// Whether a picture shows exactly this text in this colour on black, drawn
// left- and top-justified at (x, y) with the 8x8 font: the text's own box is
// compared pixel for pixel.
inline bool showsTextAt(const Surface& shot, int x, int y, std::string_view text, int colour) {
    auto expected = std::make_unique<Surface>();
    expected->setColor(colour);
    expected->setTextJustify(HJustify::Left, VJustify::Top);
    expected->outTextXY(x, y, text);
    const int page = shot.visualPage();
    const int right = x + 8 * static_cast<int>(text.size());
    for (int py = y; py < y + 8; ++py)
        for (int px = x; px < right; ++px)
            if (shot.pixel(page, px, py) != expected->pixel(0, px, py)) return false;
    return true;
}

// Whether the message line of a picture shows exactly this text in this
// colour (drawn from its start, as the message operations draw), and nothing
// else.
inline bool messageLineShows(const Surface& shot, std::string_view text, int colour) {
    auto expected = std::make_unique<Surface>();
    expected->setColor(colour);
    expected->setTextJustify(HJustify::Left, VJustify::Top);
    expected->outTextXY(0, Surface::MaxY - 29, text);
    const int page = shot.visualPage();
    for (int y = Surface::MaxY - 30; y <= Surface::MaxY - 15; ++y)
        for (int x = 0; x <= Surface::MaxX; ++x)
            if (shot.pixel(page, x, y) != expected->pixel(0, x, y)) return false;
    return true;
}

} // namespace vk::test
