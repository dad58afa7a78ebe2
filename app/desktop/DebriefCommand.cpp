/*
 * Turns a recorded run into its debrief by playing the whole game again without a window. The
 * journal reader feeds the replay platform, the game runs on that, and a log attached to the
 * game's hub gathers what the page or text is made from. The output path is checked first, then
 * the recording, and no debrief is written unless the replay gets through without parting from the
 * journal.
 */
#include "app/desktop/DebriefCommand.h"

#include <filesystem>
#include <memory>

#include "backends/headless/HeadlessPlatform.h"
#include "debrief/Debrief.h"
#include "game/MainProgram.h"
#include "recorder/KeptFiles.h"
#include "recorder/ReplayPlatform.h"

namespace vk::app {

namespace {
constexpr int ExitDamaged = 66;
constexpr int ExitCantWrite = 73;
} // namespace

int writeDebriefOfRecording(const std::string& recording, const std::string& output,
                            std::ostream& out, std::ostream& err) {
    std::string error;
    if (!debrief::outputAccepted(output, error)) {
        err << "velkrane: " << error << '\n';
        return ExitCantWrite;
    }
    // absolute() resolves against the current directory, so both paths are fixed before the replay
    // folder is entered. The messages still show the recording's name as the caller gave it.
    std::error_code ec;
    const std::string recordingFile = std::filesystem::absolute(recording, ec).string();
    const std::string outputFile =
        output == "-" ? output : std::filesystem::absolute(output, ec).string();

    rec::JournalReader reader;
    if (!reader.openFile(recordingFile, error)) {
        err << "velkrane: " << recording << ": " << error << '\n';
        return 64;
    }
    rec::ReplayFolder folder;
    if (!folder.enter(reader.header().files, {}, error)) {
        err << "velkrane: " << error << '\n';
        return 64;
    }
    auto headless = std::make_unique<HeadlessPlatform>();
    rec::ReplayPlatform replay(*headless, reader);
    auto game = std::make_unique<Game>(replay);
    game->hub.add(&replay);
    debrief::DebriefLog log;
    // Reactions are timed by the replay's own clock, because the replay does not run at the pace
    // of the recorded run.
    log.setReactionClock([&replay]() { return replay.wallSeconds(); });
    game->hub.add(&log);

    int code = 0;
    // Stays false when the run ends by ProgramExit or NoInput: these skip the closing check in
    // finish() and still get a debrief.
    bool returned = false;
    try {
        code = mainProgram(*game);
        returned = true;
    } catch (const ProgramExit& e) {
        code = e.code;
    } catch (const NoInput&) {
        code = 65;
    } catch (const rec::ReplayStopped& stopped) {
        err << "velkrane: " << recording << " line " << stopped.line << ": " << stopped.reason
            << "; no debrief written\n";
        return ExitDamaged;
    }
    rec::ReplayStopped where;
    if (returned && !replay.finish(code, where)) {
        err << "velkrane: " << recording << " line " << where.line << ": " << where.reason
            << "; no debrief written\n";
        return ExitDamaged;
    }
    folder.leave();

    log.finish(game->state);
    debrief::Source source;
    source.recording = recording;
    source.recordingDate = debrief::fileDate(recordingFile);
    if (outputFile == "-") {
        out << debrief::debriefText(log, source);
        return 0;
    }
    if (!debrief::writeWhole(outputFile, debrief::debriefHtml(log, source), error)) {
        err << "velkrane: " << error << '\n';
        return ExitCantWrite;
    }
    return 0;
}

} // namespace vk::app
