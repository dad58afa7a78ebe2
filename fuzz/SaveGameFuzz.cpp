// Feeds arbitrary bytes to the saved-game reader over a state holding the
// built route, as at start-up. It must refuse or accept, never crash, and a
// file it accepts must save and read back to the same file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "backends/headless/HeadlessPlatform.h"
#include "core/Game.h"
#include "game/StartValues.h"
#include "route/RouteContent.h"
#include "savegame/SaveFile.h"
#include "shell/Graphics.h"

namespace {

const vk::SimState& startState() {
    static const std::unique_ptr<vk::SimState> state = [] {
        vk::HeadlessPlatform platform;
        auto game = std::make_unique<vk::Game>(platform);
        vk::startGraphics(*game, "VLRP");
        vk::setStartValues(*game);
        vk::buildRoute(*game);
        return std::make_unique<vk::SimState>(game->state);
    }();
    return *state;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static auto state = std::make_unique<vk::SimState>();
    for (bool skipVersionCheck : {false, true}) {
        *state = startState();
        if (vk::parseSavedGame(text, *state, skipVersionCheck) != vk::LoadResult::Loaded) continue;
        vk::afterSavedGameLoaded(*state);
        const std::string saved = vk::formatSavedGame(*state);
        *state = startState();
        if (vk::parseSavedGame(saved, *state, false) != vk::LoadResult::Loaded) std::abort();
        if (vk::formatSavedGame(*state) != saved) std::abort();
    }
    return 0;
}
