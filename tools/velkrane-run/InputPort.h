#pragma once

#include "core/Game.h"

namespace vk::run {

// What a runner input source can do to the platform it feeds: the headless
// twin or the real window. Keys and clicks given here wait for the game's
// next input poll.
class InputPort {
public:
    virtual ~InputPort() = default;
    virtual double now() const = 0; // wall-clock seconds since the program started
    virtual void key(int key) = 0;
    virtual void click(int x, int y) = 0;
    virtual const Surface& screen() const = 0;
    virtual const Game& game() const = 0;
};

} // namespace vk::run
