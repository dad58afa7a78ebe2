#include "app/runner/Runner.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>

#include "app/runner/AnnouncementOutput.h"
#include "app/runner/BandLog.h"
#include "app/runner/ChartOutput.h"
#include "app/runner/CoachLog.h"
#include "app/runner/EarChannel.h"
#include "app/runner/InputPort.h"
#include "app/runner/ScriptPlayer.h"
#include "app/runner/Trace.h"
#include "app/runner/WindowHost.h"
#include "backends/headless/HeadlessPlatform.h"
#include "debrief/Debrief.h"
#include "debrief/PointsNotice.h"
#include "game/MainProgram.h"
#include "game/ShowSounds.h"
#include "image/PngImage.h"
#include "recorder/KeptFiles.h"
#include "recorder/RecordingPlatform.h"
#include "recorder/ReplayMoment.h"
#include "recorder/ReplayPlatform.h"

namespace vk::run {

namespace {

bool readSmallFile(const std::string& path, std::string& text, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read script " + path;
        return false;
    }
    text.clear();
    char buffer[4096];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > MaxScriptBytes) {
            error = "script " + path + " is larger than 1 MiB";
            return false;
        }
    }
    if (in.bad()) {
        error = "cannot read script " + path;
        return false;
    }
    return true;
}

// Whether a file can be made or replaced at path, leaving no trace.
bool canWriteFile(const std::string& path) {
    std::error_code ec;
    const bool existed = std::filesystem::exists(path, ec);
    if (std::filesystem::is_directory(path, ec)) return false;
    {
        std::ofstream probe(path, std::ios::binary | std::ios::app);
        if (!probe) return false;
    }
    if (!existed) std::filesystem::remove(path, ec);
    return true;
}

// The runner's input on the headless platform.
class HeadlessPort : public InputPort, public InputSource {
public:
    HeadlessPort(HeadlessPlatform& platform, Game& game, ScriptPlayer& player)
        : platform_(platform), game_(game), player_(player) {}
    double now() const override { return platform_.wallSeconds(); }
    void key(int k) override { platform_.pushKey(k); }
    void click(int x, int y) override { platform_.pushClick(x, y); }
    const Surface& screen() const override { return platform_.surface(); }
    bool writeShown(const std::string& path) const override {
        const std::unique_ptr<Surface> shown = platform_.shownPage();
        return writePagePng(*shown, shown->visualPage(), path);
    }
    const Game& game() const override { return game_; }
    void poll(HeadlessPlatform&) override { player_.poll(*this); }
    bool active() const override { return player_.active(); }

private:
    HeadlessPlatform& platform_;
    Game& game_;
    ScriptPlayer& player_;
};

// The same input fed to the real window at real pace.
class WindowPort : public InputPort {
public:
    WindowPort(WindowHost& platform, Game& game) : platform_(platform), game_(game) {}
    double now() const override { return platform_.wallSeconds(); }
    void key(int k) override { platform_.injectKey(k); }
    void click(int x, int y) override { platform_.injectClick(x, y); }
    const Surface& screen() const override { return platform_.surface(); }
    const Game& game() const override { return game_; }

private:
    WindowHost& platform_;
    Game& game_;
};

struct RunEnd {
    int code = 0;
    bool exited = false;
    bool noInput = false;
    bool stopped = false; // a replay could not go on
    rec::ReplayStopped where;
};

// Paths given on the command line, fixed before a replay changes folder.
void makeAbsolute(std::string& path) {
    if (path.empty()) return;
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    if (!ec) path = p.string();
}

std::string commandLineOf(const std::vector<std::string>& args) {
    std::string text = "velkrane-run";
    for (const std::string& a : args)
        text += " " + a;
    return text;
}

RunEnd runProgram(Game& game) {
    RunEnd end;
    try {
        end.code = mainProgram(game);
    } catch (const ProgramExit& e) {
        end.exited = true;
        end.code = e.code;
    } catch (const NoInput&) {
        end.noInput = true;
    } catch (const rec::ReplayStopped& e) {
        end.stopped = true;
        end.where = e;
    }
    return end;
}

} // namespace

int runnerMain(const std::vector<std::string>& args) {
    Options options;
    std::string error;
    if (!parseOptions(args, options, error)) {
        std::cerr << "velkrane-run: " << error << '\n';
        return ExitUsage;
    }
    if (options.help) {
        std::cout << usage();
        return 0;
    }

    Script script;
    if (!options.scriptPath.empty()) {
        std::string text;
        if (!readSmallFile(options.scriptPath, text, error)) {
            std::cerr << "velkrane-run: " << error << '\n';
            return ExitUsage;
        }
        ScriptError scriptError;
        if (!parseScript(text, script, scriptError)) {
            std::cerr << "velkrane-run: " << options.scriptPath;
            if (scriptError.lineNumber > 0) std::cerr << " line " << scriptError.lineNumber;
            std::cerr << ": " << scriptError.message << '\n';
            return ExitUsage;
        }
    }

    // The autopilot, when asked for by the options or the script.
    int autopilotLine = 0;
    for (const ScriptLine& line : script.lines) {
        if (line.kind == ScriptLine::Kind::Autopilot && line.on) {
            autopilotLine = line.lineNumber;
            break;
        }
    }
    std::unique_ptr<Autopilot> autopilot;
    if (options.eco && options.autopilot) options.autopilot->eco = true;
    // The ear-only driver is made once the game, its ears, is there.
    if ((options.autopilot || autopilotLine > 0) && !options.byEar) {
        autopilot = makeAutopilot(options.autopilot.value_or(AutopilotPlan{}));
    }

    // The final shot is written at the end: find out now whether it can be.
    if (!options.finalShotPath.empty() && !canWriteFile(options.finalShotPath)) {
        std::cerr << "velkrane-run: cannot write " << options.finalShotPath << '\n';
        return ExitUsage;
    }
    if (!options.announcementsPath.empty() && !canWriteFile(options.announcementsPath)) {
        std::cerr << "velkrane-run: cannot write " << options.announcementsPath << '\n';
        return ExitUsage;
    }

    // So is the chart: a path it cannot be written to fails now, not after the run.
    if (!options.chartPath.empty() && !canWriteFile(options.chartPath)) {
        std::cerr << "velkrane-run: cannot write the chart " << options.chartPath << '\n';
        return ExitUsage;
    }

    if (!options.shotsDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options.shotsDir, ec);
        if (!std::filesystem::is_directory(options.shotsDir, ec)) {
            std::cerr << "velkrane-run: cannot create the shots folder " << options.shotsDir
                      << '\n';
            return ExitUsage;
        }
    }

    // The debrief is written at the end: refuse a place it cannot go now,
    // before a whole run is played for nothing.
    if (!options.debriefPath.empty() && !debrief::outputAccepted(options.debriefPath, error)) {
        std::cerr << "velkrane-run: " << error << '\n';
        return ExitUsage;
    }
    // The recording as the player named it, for the debrief's commands.
    const std::string recordingNamed =
        !options.replayPath.empty() ? options.replayPath : options.recordPath;
    if (options.debriefPath != "-") makeAbsolute(options.debriefPath);
    std::string recordingFile = recordingNamed;
    makeAbsolute(recordingFile);

    // A replay reads its recording's header before anything starts (the
    // entries a line at a time as it goes), and runs in a folder of its own
    // holding the files the recorded run found.
    rec::JournalReader reader;
    rec::ReplayFolder replayFolder;
    const bool replaying = !options.replayPath.empty();
    makeAbsolute(options.tracePath);
    makeAbsolute(options.shotsDir);
    makeAbsolute(options.finalShotPath);
    makeAbsolute(options.recordPath);
    makeAbsolute(options.chartPath);
    makeAbsolute(options.coachPath);
    makeAbsolute(options.announcementsPath);
    rec::ClockSpan span;
    if (replaying && options.fromSet) {
        // A moment to start from must be one the run reached: play it through
        // once, headless, to know its first and last times.
        const auto program = [](Game& g) { return mainProgram(g); };
        HeadlessPlatform unseen;
        if (!rec::recordedClockSpan(options.replayPath, unseen, program, span, error)) {
            std::cerr << "velkrane-run: " << options.replayPath << ": " << error << '\n';
            return error.starts_with("line ") ? ExitReplayStopped : ExitUsage;
        }
        if (!span.holds(options.from)) {
            std::cerr << "velkrane-run: --from " << rec::clockText(options.from)
                      << ": the run never reached it; its clock goes from "
                      << (span.ticked ? rec::clockText(span.first) : std::string("-")) << " to "
                      << (span.ticked ? rec::clockText(span.last) : std::string("-")) << '\n';
            return ExitUsage;
        }
    }
    if (replaying) {
        if (!reader.openFile(options.replayPath, error)) {
            std::cerr << "velkrane-run: " << options.replayPath << ": " << error << '\n';
            return ExitUsage;
        }
        if (!replayFolder.enter(reader.header().files, options.replayDir, error)) {
            std::cerr << "velkrane-run: " << error << '\n';
            return ExitUsage;
        }
    }

    // The announcements and their answers: the ear-only driver hears them
    // even when no file is asked for.
    AnnouncementOutput announcements;
    EarChannel ears(announcements);
    if (options.byEar) autopilot = makeEarDriver(options.autopilot.value_or(AutopilotPlan{}), ears);
    auto askedFor = [&ears](std::string_view name) {
        if (auto q = announce::parseQuestion(name)) ears.ask(*q);
    };

    ScriptPlayer player(std::move(script), options.shotsDir, autopilot.get(),
                        options.autopilot.has_value());
    player.setAsk(askedFor);

    // The platform, the game and its observers. The platform is held on the
    // heap because the window one is large and both outlive the game.
    std::unique_ptr<HeadlessPlatform> headless;
    std::unique_ptr<WindowHost> window;
    Platform* platform = nullptr;
    if (options.window) {
        window = loadWindowHost(error);
        if (!window) {
            std::cerr << "velkrane-run: cannot open a window: " << error << '\n';
            return 1;
        }
        if (options.start) window->setStartTime(*options.start);
        window->setMousePresent(!options.noMouse);
        window->setExitThrows(true);
        if (options.showSounds) window->setShowSounds(showSoundsPlacement());
        platform = window.get();
    } else {
        headless =
            std::make_unique<HeadlessPlatform>(options.start.value_or(TimeOfDay{12, 0, 0, 0}));
        headless->setMousePresent(!options.noMouse);
        headless->setEchoTextLines(true);
        if (options.showSounds) headless->soundCues().enable(showSoundsPlacement());
        platform = headless.get();
    }
    // The recorder or the replay sits between the game and the platform.
    std::function<double()> innerWall;
    if (headless) {
        innerWall = [h = headless.get()]() { return h->wallSeconds(); };
    } else {
        innerWall = [w = window.get()]() { return w->wallSeconds(); };
    }
    rec::JournalWriter journal;
    std::unique_ptr<rec::RecordingPlatform> recorder;
    std::unique_ptr<rec::ReplayPlatform> replay;
    if (!options.recordPath.empty()) {
        rec::Header header;
        header.program = commandLineOf(args);
        std::string warning;
        const bool kept = rec::keepGameFiles(".", options.recordPath, header.files, warning, error);
        if (!warning.empty()) std::cerr << "velkrane-run: " << warning << '\n';
        if (!kept || !journal.open(options.recordPath, header, error)) {
            std::cerr << "velkrane-run: " << error << '\n';
            return ExitUsage;
        }
        recorder = std::make_unique<rec::RecordingPlatform>(*platform, innerWall, journal);
        platform = recorder.get();
    } else if (replaying) {
        replay = std::make_unique<rec::ReplayPlatform>(*platform, reader);
        if (window) replay->setPace(innerWall);
        if (options.fromSet)
            replay->setFastForward(rec::reachesMoment(span, options.from), [](const Game& g) {
                std::cerr << "velkrane-run: from " << rec::clockText(rec::cabClockSeconds(g.state))
                          << '\n';
            });
        platform = replay.get();
    }
    auto game = std::make_unique<Game>(*platform);
    std::unique_ptr<BandLog> bandLog;
    if (headless && !options.bandLogsDir.empty()) {
        bandLog = std::make_unique<BandLog>(options.bandLogsDir, game->state);
        headless->setBand(bandLog.get());
    }

    std::unique_ptr<HeadlessPort> headlessPort;
    std::unique_ptr<WindowPort> windowPort;
    if (headless) {
        headlessPort = std::make_unique<HeadlessPort>(*headless, *game, player);
        headless->setInputSource(headlessPort.get());
    } else if (!replaying) {
        windowPort = std::make_unique<WindowPort>(*window, *game);
        WindowPort* port = windowPort.get();
        ScriptPlayer* p = &player;
        window->setPollHook([port, p]() {
            p->poll(*port);
            return p->active() ? (p->autopilotOn() ? port->now() + 0.02 : p->nextLineTime())
                               : std::numeric_limits<double>::infinity();
        });
    }

    // A recorded trace prints the wall clock as the recording keeps it, and a
    // replayed one the recorded clock, so the two are the same to the byte.
    std::function<double()> wallSeconds = innerWall;
    if (recorder) wallSeconds = [r = recorder.get()]() { return r->tickWallSeconds(); };
    if (replay) wallSeconds = [r = replay.get()]() { return r->wallSeconds(); };
    TraceWriter trace(wallSeconds);
    // The recorder (or the replay) first: its tick entry is written, or
    // checked, before anyone else sees the tick.
    if (recorder) game->hub.add(recorder.get());
    if (replay) game->hub.add(replay.get());
    // The coach watches next, so the trace's energy columns are this tick's.
    coach::EnergyObserver energy;
    if (options.energy) {
        game->hub.add(&energy);
        trace.setEnergy(&energy.meter);
    }
    CoachLog coachLog;
    if (!options.coachPath.empty()) {
        if (!canWriteFile(options.coachPath)) {
            std::cerr << "velkrane-run: cannot write " << options.coachPath << '\n';
            return ExitUsage;
        }
        game->hub.add(&coachLog);
    }
    if (!options.tracePath.empty()) {
        if (!trace.open(options.tracePath, error)) {
            std::cerr << "velkrane-run: " << error << '\n';
            return ExitUsage;
        }
        game->hub.add(&trace);
    }
    ChartOutput chart;
    if (!options.chartPath.empty()) game->hub.add(&chart.observer());
    // Points as they happen, as the game's band shows them.
    debrief::PointsNotice pointsNotice;
    if (bandLog) game->hub.add(&pointsNotice);
    std::unique_ptr<debrief::DebriefLog> debriefLog;
    if (!options.debriefPath.empty()) {
        debriefLog = std::make_unique<debrief::DebriefLog>();
        debriefLog->setReactionClock(wallSeconds);
        game->hub.add(debriefLog.get());
    }
    ears.attach(*game);
    if (!options.announcementsPath.empty() || options.byEar) {
        game->hub.add(&announcements);
        game->hub.add(&ears);
    }

    RunEnd end = runProgram(*game);

    if (recorder) {
        if (end.noInput) {
            recorder->inputRanOut(headless && headless->stalled());
        } else if (!end.exited) {
            recorder->programEnded(end.code);
        }
        if (!journal.close())
            std::cerr << "velkrane-run: the recording " << options.recordPath
                      << " could not be written whole\n";
    }
    if (replay && !end.stopped && !end.exited && !end.noInput &&
        !replay->finish(end.code, end.where))
        end.stopped = true;
    if (replay && end.exited && !end.stopped && !replay->exitMismatch().reason.empty()) {
        end.where = replay->exitMismatch();
        end.stopped = true;
    }

    if (!trace.close()) std::cerr << "velkrane-run: the trace file could not be written\n";
    if (!options.coachPath.empty() && !coachLog.write(options.coachPath))
        std::cerr << "velkrane-run: the coach log " << options.coachPath
                  << " could not be written\n";
    if (bandLog && !bandLog->write(error)) std::cerr << "velkrane-run: " << error << '\n';
    if (!options.finalShotPath.empty()) {
        const std::unique_ptr<Surface> shown =
            headless ? headless->shownPage() : std::make_unique<Surface>(platform->surface());
        if (!writePagePng(*shown, shown->visualPage(), options.finalShotPath))
            std::cerr << "velkrane-run: cannot write " << options.finalShotPath << '\n';
    }
    std::string firstLine;
    if (headless && !headless->textLines().empty()) firstLine = headless->textLines().front();
    if (window && !window->textLines().empty()) firstLine = window->textLines().front();
    if (window) window->closeGraphics();

    bool chartFailed = false;
    if (!options.chartPath.empty() && !chart.write(*game, options, error)) {
        std::cerr << "velkrane-run: " << error << '\n';
        chartFailed = true;
    }
    if (!options.announcementsPath.empty() &&
        !announcements.write(*game, options.announcementsPath, error))
        std::cerr << "velkrane-run: " << error << '\n';
    // A replay that stopped leaves no debrief: it would tell half a run as whole.
    bool debriefFailed = false;
    if (debriefLog && !end.stopped) {
        debriefLog->finish(game->state);
        debrief::Source source;
        source.recording = recordingNamed;
        if (!recordingNamed.empty()) source.recordingDate = debrief::fileDate(recordingFile);
        if (options.debriefPath == "-") {
            std::cout << debrief::debriefText(*debriefLog, source);
        } else if (!debrief::writeWhole(options.debriefPath,
                                        debrief::debriefHtml(*debriefLog, source), error)) {
            std::cerr << "velkrane-run: " << error << '\n';
            debriefFailed = true;
        }
    }
    replayFolder.leave();

    Outcome outcome = classify(game->state, end.code, end.exited, end.noInput, firstLine);
    if (end.stopped) {
        std::cerr << "velkrane-run: " << rec::replayStoppedMessage(options.replayPath, end.where)
                  << '\n';
        outcome.kind = Outcome::Kind::ReplayStopped;
        outcome.exitStatus = ExitReplayStopped;
        outcome.reason = "line " + std::to_string(end.where.line) + ": " + end.where.reason;
    } else if (end.noInput && ((headless && headless->stalled() && !replay) ||
                               (replay && replay->endedStalled()))) {
        outcome.reason = "the program did not move on for ten virtual minutes";
        // Where the script had got to, to find what it waited for.
        std::cerr << "velkrane-run: the screen stood still for ten virtual minutes";
        if (player.nextLineNumber() > 0)
            std::cerr << " before script line " << player.nextLineNumber();
        else if (!options.scriptPath.empty())
            std::cerr << " after the end of the script";
        std::cerr << (player.autopilotOn() ? ", the autopilot on" : "") << '\n';
    }
    std::string summary = summaryLine(outcome, game->state);
    if (options.energy) summary += energySummary(energy.meter.run());
    std::cout << summary << std::endl;
    // A chart that was asked for and not written is a failed run, whatever
    // the program's own end.
    if ((chartFailed || debriefFailed) && outcome.exitStatus == 0) return ExitChartNotWritten;
    return outcome.exitStatus;
}

} // namespace vk::run
