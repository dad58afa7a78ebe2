#pragma once

#include <gtest/gtest.h>

#include "support/TestGame.h"

namespace vk::test {

// A test case with a game on the headless platform, its parts reached by name.
class GameTest : public ::testing::Test {
protected:
    explicit GameTest(TimeOfDay start = {12, 0, 0, 0}) : tg(start) {}

    TestGame tg;
    HeadlessPlatform& platform = tg.platform;
    Game& game = tg.game;
    SimState& state = tg.game.state;
    Surface& gfx = tg.platform.surface();
};

} // namespace vk::test
