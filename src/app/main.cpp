#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "core/Game.h"
#include "game/MainProgram.h"
#include "platform/sdl/SdlPlatform.h"
#include "recorder/GameSession.h"

// The game in its window. Each run is recorded (VLRP.REC, beside the saved
// games) unless --no-record; --replay FILE plays a recording again.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    vk::rec::SessionChoice choice;
    std::string error;
    if (!vk::rec::takeSessionArgs(args, choice, error)) {
        std::cerr << "velkrane: " << error << '\n';
        return 64;
    }
    if (!args.empty()) {
        std::cerr << "velkrane: unknown argument \"" << args.front()
                  << "\" (--record FILE, --no-record, --replay FILE)\n";
        return 64;
    }
    std::string commandLine = "velkrane";
    for (int i = 1; i < argc; ++i)
        commandLine += std::string(" ") + argv[i];

    // Large; keep it off the stack.
    auto platform = std::make_unique<vk::SdlPlatform>();
    // A replay ends back here, so that its folder is tidied away.
    if (!choice.replayPath.empty()) platform->setExitThrows(true);
    vk::SdlPlatform* sdl = platform.get();
    return vk::rec::runSession(
        *platform, [sdl]() { return sdl->wallSeconds(); }, choice, commandLine,
        [](vk::Game& game) { return vk::mainProgram(game); });
}
