#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/Surface.h"
#include "platform/headless/HeadlessPlatform.h"

namespace vk::test {

// Takes a picture of the screen each time the game first waits for input,
// then gives it the next of the prepared answers: the way to see a screen
// that is gone again once the player has answered it.
class SnapshotSource : public InputSource {
public:
    explicit SnapshotSource(std::vector<int> answers) : answers_(std::move(answers)) {}

    void poll(HeadlessPlatform& platform) override {
        if (platform.queuedKeys() > 0 || next_ >= answers_.size()) return;
        shots_.push_back(std::make_unique<Surface>(platform.surface()));
        platform.pushKey(answers_[next_++]);
    }
    bool active() const override { return next_ < answers_.size(); }

    std::size_t count() const { return shots_.size(); }
    const Surface& shot(std::size_t i) const { return *shots_.at(i); }

private:
    std::vector<int> answers_;
    std::size_t next_ = 0;
    std::vector<std::unique_ptr<Surface>> shots_;
};

// Whether the message line of a picture shows exactly this text in this
// colour (drawn from its start, as the message operations draw).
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
