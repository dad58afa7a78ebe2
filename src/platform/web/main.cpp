#include <memory>

#include "core/Game.h"
#include "game/MainProgram.h"
#include "game/ShowSounds.h"
#include "platform/web/WebAccess.h"
#include "platform/web/WebPlatform.h"

// The game on its web page.
int main() {
    auto platform = std::make_unique<vk::WebPlatform>();
    platform->setShowSoundsPlacement(vk::showSoundsPlacement());
    auto game = std::make_unique<vk::Game>(*platform);
    // The announcements and the text mirror, for a player who cannot see the cab.
    vk::WebSpeech speech;
    auto access = std::make_unique<vk::WebAccess>(*platform, speech);
    game->hub.add(access.get());
    const int code = vk::mainProgram(*game);
    access->finish(game->state);
    game->hub.remove(access.get());
    platform->closeGraphics();
    vk::WebPlatform::announceEnd(code);
    return code;
}
