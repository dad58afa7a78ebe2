#pragma once

#include <cstdint>
#include <string_view>

#include "backends/headless/HeadlessPlatform.h"
#include "core/Game.h"
#include "game/GameEffects.h"

namespace vk::test {

// A whole game on the headless platform: virtual clock, memory screen and
// pushed input. Small on purpose; reach the platform and the game directly
// for anything else.
class TestGame {
public:
    explicit TestGame(TimeOfDay start = {12, 0, 0, 0});

    HeadlessPlatform platform;
    GameEffects effects; // the game's own, as mainProgram would put in
    Game game;

    SimState& state() { return game.state; }
    Surface& surface() { return platform.surface(); }
    // The page the player sees now.
    const std::uint8_t* shownPage() const;
    std::uint8_t shownPixel(int x, int y) const;

    // Input, due now unless a virtual wall-clock time is given.
    void pushKey(int key, double atWallSeconds = -1) { platform.pushKey(key, atWallSeconds); }
    void pushText(std::string_view text, double atWallSeconds = -1) {
        platform.pushText(text, atWallSeconds);
    }
    void pushClick(int x, int y, double atWallSeconds = -1) {
        platform.pushClick(x, y, atWallSeconds);
    }

    // How a whole-program run ended.
    struct RunResult {
        enum class End { Returned, Exited, NoInput } end = End::Returned;
        int code = 0; // mainProgram's result or the exitProgram code; 65 for NoInput
    };
    // Runs mainProgram, catching the platform's ends of the program.
    RunResult runMainProgram();
};

} // namespace vk::test
