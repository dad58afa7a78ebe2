#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/Graphics.h"
#include "shell/Mouse.h"
#include "support/PixelChecks.h"
#include "support/TestGame.h"

namespace vk::test {

// A game in graphics mode with the mouse detected and the click regions built,
// as the program has them by the time its first screen is drawn.
class ShellTest : public ::testing::Test {
protected:
    explicit ShellTest(bool mouse = true, TimeOfDay start = {12, 0, 0, 0}) : tg(start) {
        tg.platform.setMousePresent(mouse);
    }

    void SetUp() override {
        startGraphics(tg.game, "VLRP");
        tg.state().programTitle = "Velkrane: Kings Cross - Peterborough";
        detectMouse(tg.game);
        defineHotSpots(tg.state());
    }

    Game& game() { return tg.game; }
    SimState& state() { return tg.state(); }
    Surface& gfx() { return tg.surface(); }

    std::vector<std::uint8_t> page(int p) const {
        const std::uint8_t* px = tg.platform.surface().pixels(p);
        return {px, px + Surface::Width * Surface::Height};
    }

    // Colours found in a rectangle of the shown page, as a bit set.
    unsigned coloursIn(int left, int top, int right, int bottom) const {
        return test::coloursIn(tg.platform.surface(), left, top, right, bottom);
    }

    TestGame tg;
};

// Takes a copy of the screen at the first input poll that finds the wanted
// moment (by default the first poll, that is when a prompt starts waiting),
// then types the given keys.
class SnapshotThenType : public InputSource {
public:
    using Moment = std::function<bool(const HeadlessPlatform&)>;

    // onPage >= 0 waits for a poll while that page is shown.
    explicit SnapshotThenType(std::string keys, int onPage = -1)
        : keys_(std::move(keys)), moment_([onPage](const HeadlessPlatform& p) {
              return onPage < 0 || p.surface().visualPage() == onPage;
          }) {}
    SnapshotThenType(std::string keys, Moment moment)
        : keys_(std::move(keys)), moment_(std::move(moment)) {}

    void poll(HeadlessPlatform& p) override {
        if (taken_ || !moment_(p)) return;
        taken_ = true;
        shot_ = std::make_unique<Surface>(p.surface());
        shownAt_ = p.wallSeconds();
        p.pushText(keys_);
    }
    bool active() const override { return !taken_; }
    bool taken() const { return taken_; }
    double shownAt() const { return shownAt_; }
    const Surface& shot() const { return *shot_; }
    std::uint8_t pixel(int x, int y) const { return shot_->pixel(shot_->visualPage(), x, y); }
    unsigned coloursIn(int left, int top, int right, int bottom) const {
        return test::coloursIn(*shot_, left, top, right, bottom);
    }

private:
    std::string keys_;
    Moment moment_;
    bool taken_ = false;
    double shownAt_ = 0;
    std::unique_ptr<Surface> shot_;
};

// True while the shown page has the given colour somewhere on the message line.
inline SnapshotThenType::Moment messageLineShows(int colour) {
    return [colour](const HeadlessPlatform& p) {
        const Surface& s = p.surface();
        for (int y = Surface::MaxY - 30; y <= Surface::MaxY - 15; ++y)
            for (int x = 0; x <= Surface::MaxX; ++x)
                if (s.pixel(s.visualPage(), x, y) == colour) return true;
        return false;
    };
}

class NoMouseShellTest : public ShellTest {
protected:
    NoMouseShellTest() : ShellTest(false) {}
};

} // namespace vk::test
