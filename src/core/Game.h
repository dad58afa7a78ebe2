#pragma once

#include "core/Effects.h"
#include "core/Random.h"
#include "core/RunEvents.h"
#include "core/SimState.h"
#include "platform/Platform.h"

namespace vk {

// The context every operation that draws, sounds, reads input or draws a
// random number is given. There are no mutable globals.
struct Game {
    explicit Game(Platform& p) : platform(p), hub(*this) {}
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    Platform& platform;
    SimState state;
    Random rng;

    // Everyone who watches the run (see RunObserver).
    RunHub hub;

    // What the rules make seen, heard, waited for or written (see Effects);
    // null: nothing (mainProgram puts the game's own in for its run).
    Effects* effects = nullptr;
    Effects& fx() { return effects ? *effects : noEffects_; }

    Surface& gfx() { return platform.surface(); }
    int random(int n) { return rng.random(n); }

private:
    NullEffects noEffects_;
};

} // namespace vk
