/*
 * Runs a whole program over a platform in one of three ways: replaying a recording, playing
 * without one, or playing while a journal is written. Each way builds its own Game over the
 * platform it needs and passes it to play(), which turns the exceptions that end a program into an
 * Ending. The replay branch comes first, so a replay path wins over the record flag.
 */
#include "recorder/GameSession.h"

#include <memory>

#include "game/MainProgram.h"
#include "recorder/KeptFiles.h"
#include "recorder/RecordingPlatform.h"
#include "recorder/ReplayMoment.h"
#include "recorder/ReplayPlatform.h"

namespace vk::rec {

namespace {

// After a ProgramExit both flags stay false. The callers rely on that, because a return, an exit
// and exhausted input each close or check a journal differently.
struct Ending {
    int code = 0;
    bool returned = false;
    bool noInput = false;
};

// ReplayStopped is not handled here, so it travels on to the handler in runSession's replay
// branch.
Ending play(Game& game, const std::function<int(Game&)>& program) {
    Ending end;
    try {
        end.code = program(game);
        end.returned = true;
    } catch (const ProgramExit& e) {
        end.code = e.code;
    } catch (const NoInput&) {
        end.noInput = true;
        end.code = 65;
    }
    return end;
}

} // namespace

int runSession(Platform& inner, std::function<double()> wallSeconds, const SessionChoice& choice,
               const std::string& commandLine, const std::function<int(Game&)>& program,
               std::ostream& err) {
    if (!choice.replayPath.empty()) {
        const std::string& name = choice.replayName.empty() ? choice.replayPath : choice.replayName;
        std::string error;
        JournalReader reader;
        // A moment to start from must be one the run reached.
        ClockSpan span;
        if (choice.from >= 0) {
            // The program alone: the caller's may reach for its own window.
            const auto alone = [](Game& g) { return mainProgram(g); };
            // With a starting moment the recording is run twice: first over the unseen platform to
            // learn which clock times it reaches, then below for the player.
            if (choice.unseen == nullptr ||
                !recordedClockSpan(choice.replayPath, *choice.unseen, alone, span, error)) {
                err << "velkrane: " << name << ": " << error << '\n';
                // A message that begins with a line number gives 66, as a stopped replay does;
                // other errors give 64.
                return error.starts_with("line ") ? 66 : 64;
            }
            if (!span.holds(choice.from)) {
                err << "velkrane: --from " << clockText(choice.from)
                    << ": the run never reached it; its clock goes from "
                    << (span.ticked ? clockText(span.first) : std::string("-")) << " to "
                    << (span.ticked ? clockText(span.last) : std::string("-")) << '\n';
                return 64;
            }
        }
        if (!reader.openFile(choice.replayPath, error)) {
            err << "velkrane: " << name << ": " << error << '\n';
            return 64;
        }
        ReplayFolder folder;
        if (!folder.enter(reader.header().files, {}, error)) {
            err << "velkrane: " << error << '\n';
            return 64;
        }
        ReplayPlatform replay(inner, reader);
        replay.setPace(std::move(wallSeconds));
        if (choice.from >= 0) replay.setFastForward(reachesMoment(span, choice.from));
        // Declared after reader, folder and replay, so the game is destroyed before the platform
        // it refers to.
        auto game = std::make_unique<Game>(replay);
        game->hub.add(&replay);
        Ending end;
        ReplayStopped where;
        bool stopped = false;
        try {
            end = play(*game, program);
        } catch (const ReplayStopped& e) {
            where = e;
            stopped = true;
        }
        // finish() is asked only when the program returned; a run that ended by ProgramExit is
        // judged by exitMismatch() below.
        if (!stopped && end.returned && !replay.finish(end.code, where)) stopped = true;
        if (!stopped && !replay.exitMismatch().reason.empty()) {
            where = replay.exitMismatch();
            stopped = true;
        }
        if (stopped) {
            err << "velkrane: " << replayStoppedMessage(name, where) << '\n';
            inner.closeGraphics();
            return ReplayStoppedExit;
        }
        return end.code;
    }

    if (!choice.record) {
        auto game = std::make_unique<Game>(inner);
        return play(*game, program).code;
    }

    JournalWriter writer;
    Header header;
    header.program = commandLine;
    std::string error;
    std::string warning;
    const bool kept = keepGameFiles(".", choice.recordPath, header.files, warning, error);
    if (!warning.empty()) err << "velkrane: " << warning << '\n';
    // open() is tried only when the files were kept, so error describes whichever step failed.
    if (!kept || !writer.open(choice.recordPath, header, error)) {
        // The run matters more than its recording.
        err << "velkrane: " << error << "; this run is not recorded\n";
        auto game = std::make_unique<Game>(inner);
        return play(*game, program).code;
    }
    RecordingPlatform recorder(inner, std::move(wallSeconds), writer);
    auto game = std::make_unique<Game>(recorder);
    game->hub.add(&recorder);
    const Ending end = play(*game, program);
    // A ProgramExit leads to neither call; exitProgram has an entry kind of its own.
    if (end.noInput)
        recorder.inputRanOut();
    else if (end.returned)
        recorder.programEnded(end.code);
    if (!writer.close())
        err << "velkrane: the recording " << choice.recordPath << " could not be written whole\n";
    return end.code;
}

} // namespace vk::rec
