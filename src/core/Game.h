#pragma once

#include "core/Random.h"
#include "core/SimState.h"
#include "platform/Platform.h"

namespace vk {

// The context every operation that draws, sounds, reads input or draws a
// random number is given. There are no mutable globals.
struct Game {
    explicit Game(Platform& p) : platform(p) {}
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    Platform& platform;
    SimState state;
    Random rng;

    // Escape in readKey opens the options screen through this hook; it
    // returns the key that readKey then hands on (the grave accent).
    int (*optionsScreen)(Game&) = nullptr;

    Surface& gfx() { return platform.surface(); }
    int random(int n) { return rng.random(n); }
};

} // namespace vk
