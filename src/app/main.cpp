#include <memory>

#include "app/ControlsSetup.h"
#include "core/Game.h"
#include "game/MainProgram.h"
#include "platform/sdl/SdlPlatform.h"
#include "settings/Paths.h"

// The game in its window. It reads no command line.
int main() {
    // Both are large; keep them off the stack.
    auto platform = std::make_unique<vk::SdlPlatform>();
    auto game = std::make_unique<vk::Game>(*platform);
    vk::app::setUpControls(*platform, vk::settings::configDir());
    return vk::mainProgram(*game);
}
