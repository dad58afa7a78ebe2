/*
 * Builds a game on the headless platform, reads back the page being shown, and turns a return,
 * ProgramExit or NoInput from mainProgram into a RunResult.
 */
#include "support/TestGame.h"

#include "game/MainProgram.h"

namespace vk::test {

TestGame::TestGame(TimeOfDay start) : platform(start), game(platform) {
    // Set here for tests that drive the game without mainProgram; effects is declared before game,
    // so it outlives it.
    game.effects = &effects;
}

const std::uint8_t* TestGame::shownPage() const {
    const Surface& s = platform.surface();
    return s.pixels(s.visualPage());
}

std::uint8_t TestGame::shownPixel(int x, int y) const {
    const Surface& s = platform.surface();
    return s.pixel(s.visualPage(), x, y);
}

TestGame::RunResult TestGame::runMainProgram() {
    RunResult result;
    try {
        result.code = mainProgram(game);
        result.end = RunResult::End::Returned;
    } catch (const ProgramExit& e) {
        result.end = RunResult::End::Exited;
        result.code = e.code;
    } catch (const NoInput&) {
        result.end = RunResult::End::NoInput;
        result.code = 65;
    }
    return result;
}

} // namespace vk::test
