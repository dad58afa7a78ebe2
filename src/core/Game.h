#pragma once

#include <string_view>

#include "core/Random.h"
#include "core/SimState.h"
#include "platform/Platform.h"

namespace vk {

struct Game;

// Sees each tick right after its driving checks (the runner's trace).
class TickObserver {
public:
    virtual ~TickObserver() = default;
    virtual void afterDrivingChecks(const Game& game) = 0;
    // Every change of the score as it is made, with its reason (the run chart).
    virtual void pointsChanged(const Game& /*game*/, int /*signedPoints*/,
                               std::string_view /*reason*/) {}
};

// The context every operation that draws, sounds, reads input or draws a
// random number is given. There are no mutable globals.
struct Game {
    explicit Game(Platform& p) : platform(p) {}
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    Platform& platform;
    SimState state;
    Random rng;

    TickObserver* tickObserver = nullptr;

    Surface& gfx() { return platform.surface(); }
    int random(int n) { return rng.random(n); }
};

} // namespace vk
