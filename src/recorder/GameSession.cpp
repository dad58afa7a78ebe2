#include "recorder/GameSession.h"

#include <iostream>
#include <memory>

#include "platform/headless/HeadlessPlatform.h"
#include "recorder/KeptFiles.h"
#include "recorder/RecordingPlatform.h"
#include "recorder/ReplayPlatform.h"

namespace vk::rec {

bool takeSessionArgs(std::vector<std::string>& args, SessionChoice& choice, std::string& error) {
    std::vector<std::string> rest;
    bool named = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--record" || a == "--replay") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = a + " needs a file";
                return false;
            }
            if (a == "--record") {
                choice.recordPath = args[++i];
                named = true;
            } else {
                choice.replayPath = args[++i];
            }
        } else if (a == "--no-record") {
            choice.record = false;
        } else {
            rest.push_back(a);
        }
    }
    if (named && !choice.record) {
        error = "--record and --no-record cannot go together";
        return false;
    }
    if (!choice.replayPath.empty() && named) {
        error = "--replay and --record cannot go together";
        return false;
    }
    args = std::move(rest);
    return true;
}

namespace {

struct Ending {
    int code = 0;
    bool returned = false;
    bool noInput = false;
};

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
               const std::string& commandLine, const std::function<int(Game&)>& program) {
    if (!choice.replayPath.empty()) {
        std::string text;
        std::string error;
        JournalReader reader;
        if (!readJournalFile(choice.replayPath, text, error) ||
            !reader.open(std::move(text), error)) {
            std::cerr << "velkrane: " << choice.replayPath << ": " << error << '\n';
            return 64;
        }
        ReplayFolder folder;
        if (!folder.enter(reader.header().files, {}, error)) {
            std::cerr << "velkrane: " << error << '\n';
            return 64;
        }
        ReplayPlatform replay(inner, reader);
        replay.setPace(std::move(wallSeconds));
        auto game = std::make_unique<Game>(replay);
        game->tickObserver = &replay;
        Ending end;
        try {
            end = play(*game, program);
        } catch (const ReplayStopped& stopped) {
            std::cerr << "velkrane: " << choice.replayPath << " line " << stopped.line << ": "
                      << stopped.reason << "; the replay stopped there\n";
            inner.closeGraphics();
            return 66;
        }
        ReplayStopped where;
        if (end.returned && !replay.finish(end.code, where))
            std::cerr << "velkrane: " << choice.replayPath << " line " << where.line << ": "
                      << where.reason << '\n';
        if (!replay.exitMismatch().empty())
            std::cerr << "velkrane: " << choice.replayPath << " " << replay.exitMismatch() << '\n';
        return end.code;
    }

    if (!choice.record) {
        auto game = std::make_unique<Game>(inner);
        return play(*game, program).code;
    }

    JournalWriter writer;
    Header header;
    header.program = commandLine;
    header.files = keepGameFiles(".", choice.recordPath);
    std::string error;
    if (!writer.open(choice.recordPath, header, error)) {
        // The run matters more than its recording.
        std::cerr << "velkrane: " << error << "; this run is not recorded\n";
        auto game = std::make_unique<Game>(inner);
        return play(*game, program).code;
    }
    RecordingPlatform recorder(inner, std::move(wallSeconds), writer);
    auto game = std::make_unique<Game>(recorder);
    game->tickObserver = &recorder;
    const Ending end = play(*game, program);
    if (end.noInput)
        recorder.inputRanOut();
    else if (end.returned)
        recorder.programEnded(end.code);
    if (!writer.close())
        std::cerr << "velkrane: the recording " << choice.recordPath
                  << " could not be written whole\n";
    return end.code;
}

} // namespace vk::rec
