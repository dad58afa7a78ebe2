#include <memory>

#include "core/Game.h"
#include "game/MainProgram.h"
#include "platform/sdl/SdlPlatform.h"

// The game in its window. It reads no command line.
int main() {
    // Both are large; keep them off the stack.
    auto platform = std::make_unique<vk::SdlPlatform>();
    auto game = std::make_unique<vk::Game>(*platform);
    return vk::mainProgram(*game);
}
