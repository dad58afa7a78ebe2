/*
 * Runs the game over one WebPlatform, which outlives the game, then closes the graphics before
 * telling the page the exit code.
 */
#include <memory>

#include "core/Game.h"
#include "game/MainProgram.h"
#include "game/ShowSounds.h"
#include "platform/web/WebPlatform.h"

// The game on its web page.
int main() {
    auto platform = std::make_unique<vk::WebPlatform>();
    platform->setShowSoundsPlacement(vk::showSoundsPlacement());
    auto game = std::make_unique<vk::Game>(*platform);
    const int code = vk::mainProgram(*game);
    platform->closeGraphics();
    vk::WebPlatform::announceEnd(code);
    return code;
}
