#pragma once

#include <string>

#include "core/Game.h"
#include "image/PngImage.h"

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
    // Writes the page as the player sees it (with the cues of "show sounds"
    // where the platform draws them). False when the file cannot be written.
    virtual bool writeShown(const std::string& path) const {
        return writePagePng(screen(), screen().visualPage(), path);
    }
};

} // namespace vk::run
