// Feeds arbitrary bytes to the recording reader and replays whatever it
// accepts through the whole program on the headless platform: a recording
// must replay, or stop with a reason, and never crash or hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "backends/headless/HeadlessPlatform.h"
#include "core/Game.h"
#include "game/MainProgram.h"
#include "recorder/Journal.h"
#include "recorder/ReplayPlatform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vk::rec::JournalReader reader;
    std::string error;
    if (!reader.open(std::string(reinterpret_cast<const char*>(data), size), error)) {
        if (error.empty()) std::abort(); // a refusal always says why
        return 0;
    }
    // The files a recording keeps are not written: the game only finds none.
    auto headless = std::make_unique<vk::HeadlessPlatform>();
    vk::rec::ReplayPlatform replay(*headless, reader);
    replay.setCallLimit(2'000'000);
    auto game = std::make_unique<vk::Game>(replay);
    game->hub.add(&replay);
    try {
        const int code = vk::mainProgram(*game);
        vk::rec::ReplayStopped where;
        if (!replay.finish(code, where) && where.reason.empty()) std::abort();
    } catch (const vk::ProgramExit&) {
    } catch (const vk::NoInput&) {
    } catch (const vk::rec::ReplayStopped& stopped) {
        if (stopped.reason.empty() || stopped.line < 1) std::abort();
    }
    return 0;
}
