#include "savegame/SaveFile.h"

#include <cstdio>
#include <memory>

#include "operations/Timekeeping.h"
#include "shell/MessageLine.h"

namespace vk {

void afterSavedGameLoaded(SimState& s) {
    s.lastScoreShown = static_cast<Int16>(s.score - 1);
    s.lastTickDelay = s.tickDelay;
    s.lastClockRateShown = static_cast<Int16>(s.clockRate + 1);
    updateTimingText(s);
    if (s.brakeStep == 0) s.lastBrakeShown = 5;
    if (s.powerNotch == 2) s.lastPowerShown = 0;
    if (s.signalAspect == 0) s.lastAspectShown = 3;
    if (s.displayMode == 0) s.lastDisplayModeShown = 10;
    s.resyncFieldStage = true;
}

void saveGame(Game& game) {
    const std::string text = formatSavedGame(game.state);
    const bool written = writeSavedGameFile(game.state, text);
    game.platform.filesWritten();
    if (!written) showMessage(game, "Unable to write file - disk may be full");
}

namespace {

// A saved game is a few kilobytes; anything far larger is not one.
constexpr long maxSavedGameBytes = 1 << 20;

enum class ReadResult { Read, Missing, TooLarge };

ReadResult readWholeFile(const char* name, std::string& text) {
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr) return ReadResult::Missing;
    char buf[4096];
    std::size_t n = 0;
    ReadResult result = ReadResult::Read;
    while ((n = std::fread(buf, 1, sizeof buf, file)) > 0) {
        text.append(buf, n);
        if (static_cast<long>(text.size()) > maxSavedGameBytes) {
            result = ReadResult::TooLarge;
            break;
        }
    }
    if (std::ferror(file)) result = ReadResult::TooLarge;
    std::fclose(file);
    return result;
}

} // namespace

void loadGame(Game& game, bool skipVersionCheck) {
    std::string text;
    const ReadResult read = readWholeFile(game.state.saveFileName.c_str(), text);
    if (read == ReadResult::Missing) {
        showMessage(game, "Saved file not found");
        return;
    }
    // Read into a copy: the run takes nothing over unless the whole file is good.
    auto copy = std::make_unique<SimState>(game.state);
    const LoadResult result = read == ReadResult::Read
                                  ? parseSavedGame(text, *copy, skipVersionCheck)
                                  : LoadResult::Damaged;
    switch (result) {
    case LoadResult::VersionChanged:
        showMessage(game, "Can't continue - version of program has changed");
        return;
    case LoadResult::Damaged:
        showMessage(game, "Can't continue - saved file is damaged");
        return;
    case LoadResult::Loaded:
        break;
    }
    afterSavedGameLoaded(*copy);
    game.state = *copy;
}

} // namespace vk
