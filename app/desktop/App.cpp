#include "app/desktop/App.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <system_error>

#include "app/desktop/AfterRun.h"
#include "app/desktop/BandCoach.h"
#include "app/desktop/CommandLine.h"
#include "app/desktop/ControlsSetup.h"
#include "app/desktop/DebriefCommand.h"
#include "app/desktop/KeptRuns.h"
#include "app/desktop/LessonsApp.h"
#include "app/desktop/OnDemand.h"
#include "app/desktop/Speaking.h"
#include "backends/headless/HeadlessPlatform.h"
#include "backends/speech/DesktopSpeech.h"
#include "debrief/PointsNotice.h"
#include "game/MainProgram.h"
#include "game/ShowSounds.h"
#include "recorder/GameSession.h"
#include "recorder/ReplayMoment.h"
#include "settings/DesktopSettings.h"
#include "settings/Paths.h"

namespace vk::app {

namespace {

namespace fs = std::filesystem;

// Moves into the folder the player chose for saved games, making it if need
// be. The game itself opens its files by bare name in the current folder.
bool enterGameFolder(const CommandLine& line, std::ostream& err) {
    fs::path folder;
    if (line.dataDir) {
        folder = settings::dataDir();
        if (folder.empty()) {
            err << "velkrane: --data-dir needs HOME or XDG_DATA_HOME to be an absolute path\n";
            return false;
        }
    } else if (!line.dir.empty()) {
        folder = line.dir;
    } else {
        return true;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!ec) fs::current_path(folder, ec);
    if (ec) {
        err << "velkrane: cannot use the folder " << folder.string() << ": " << ec.message()
            << '\n';
        return false;
    }
    return true;
}

SdlPlatform::WindowPlacement toPlacement(const settings::WindowSettings& w) {
    SdlPlatform::WindowPlacement p;
    p.width = w.width;
    p.height = w.height;
    p.hasPosition = w.hasPosition;
    p.x = w.x;
    p.y = w.y;
    p.fullscreen = w.fullscreen;
    return p;
}

settings::WindowSettings fromPlacement(const SdlPlatform::WindowPlacement& p) {
    settings::WindowSettings w;
    if (p.width >= settings::minWindowSide && p.height >= settings::minWindowSide &&
        p.width <= settings::maxWindowSide && p.height <= settings::maxWindowSide) {
        w.width = p.width;
        w.height = p.height;
    }
    if (p.hasPosition && std::abs(p.x) <= settings::maxWindowOffset &&
        std::abs(p.y) <= settings::maxWindowOffset) {
        w.hasPosition = true;
        w.x = p.x;
        w.y = p.y;
    }
    w.fullscreen = p.fullscreen;
    return w;
}

} // namespace

int runApp(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const AppHooks& hooks) {
    CommandLine line;
    std::string error;
    if (!parseCommandLine(args, line, error)) {
        err << "velkrane: " << error << "\n\n" << usageText();
        return ExitUsage;
    }
    if (line.help) {
        out << usageText();
        return 0;
    }
    if (line.version) {
        out << versionText();
        return 0;
    }
    // A debrief opens no window: the recording is replayed headless.
    if (!line.debriefRecording.empty())
        return writeDebriefOfRecording(line.debriefRecording, line.debriefOutput, out, err);
    if (line.listLessons) return listLessons(out, err);
    const fs::path settingsFile = settings::desktopSettingsFile();
    // Files named on the command line are where the player meant them, not
    // in the game's folder.
    rec::SessionChoice session;
    session.record = !line.noRecord;
    std::error_code pathError;
    if (!line.record.empty()) session.recordPath = fs::absolute(line.record, pathError).string();
    if (!line.replay.empty()) {
        session.replayPath = fs::absolute(line.replay, pathError).string();
        session.replayName = line.replay;
    }
    if (!line.from.empty()) rec::parseClock(line.from, session.from);
    // The first pass of a replay from a moment shows nothing.
    std::unique_ptr<HeadlessPlatform> unseen;
    if (session.from >= 0) {
        unseen = std::make_unique<HeadlessPlatform>();
        session.unseen = unseen.get();
    }
    if (!enterGameFolder(line, err)) return ExitCantCreate;

    settings::DesktopSettings desktop;
    if (!settingsFile.empty()) {
        std::string warning;
        desktop = settings::readDesktopSettings(settingsFile, warning);
        if (!warning.empty()) err << "velkrane: " << warning << '\n';
    }
    // What the window opens with; only what differs from it at the end is
    // written back, so --fullscreen is for this run only.
    if (line.fullscreen) desktop.window.fullscreen = true;
    SdlPlatform::WindowPlacement placement = toPlacement(desktop.window);

    // Both are large; keep them off the stack.
    auto platform = std::make_unique<SdlPlatform>();
    platform->setWindowPlacement(placement);
    const controls::Layout layout = setUpControls(*platform, settings::configDir(), err);
    // Placed even when off, so the show-sounds key can switch the cues on.
    platform->placeShowSounds(showSoundsPlacement(), desktop.accessibility.showSounds);
    platform->setHighContrast(desktop.accessibility.contrast);
    platform->setBandLarge(desktop.accessibility.largeBandText);
    // The band is there from the start whenever an addition that writes in it
    // is on, so the window never changes size during a run; each addition's
    // own setting joins --band here as it comes.
    const bool bandShown = line.band || desktop.coach.show || line.lesson > 0;
    platform->setBandShown(bandShown);
    // The coach watches every run and writes in the band while it is shown;
    // its command switches it. In a lesson it starts hidden, so the lesson's
    // texts have the band's first line until the player asks for the coach.
    BandCoach coach(*platform, desktop.coach.show && line.lesson == 0);
    // The additions' commands (F2 to F10) go to each addition that is on.
    controls::AdditionCommandFan additionCommands;
    additionCommands.add(&coach);
    platform->setAdditionCommands(&additionCommands);
    platform->setExitThrows(true); // so the window is remembered on every way out
    std::string commandLine = "velkrane";
    for (const std::string& a : args)
        commandLine += " " + a;
    // Spoken announcements: a thread of their own, started only when wanted.
    const bool speaking = line.speech || (desktop.accessibility.speech && !line.noSpeech);
    std::unique_ptr<speech::DesktopSpeech> speech;
    if (speaking) speech = std::make_unique<speech::DesktopSpeech>(speech::DesktopSpeechOptions{});
    // The recorder (or a replay) sits between the game and the window.
    SdlPlatform* sdl = platform.get();
    int code = 0;
    if (line.lesson > 0) {
        // Each try with the coach watching and, when on, the announcements spoken.
        auto around = [&](Game& game, const std::function<int(Game&)>& program) {
            game.hub.add(&coach);
            if (!speech) return program(game);
            RememberingSpeech remembering(*speech);
            SpokenAnnouncements spoken(remembering);
            game.hub.add(&spoken);
            // The say-... keys answer in a lesson as in any run.
            OnDemandAnswers answers(remembering, game);
            additionCommands.add(&answers);
            struct Leave { // every way out, an exit included, takes the watchers off
                Game& game;
                SpokenAnnouncements& spoken;
                controls::AdditionCommandFan& commands;
                OnDemandAnswers& answers;
                ~Leave() {
                    commands.remove(&answers);
                    spoken.finish(game.state);
                    game.hub.remove(&spoken);
                }
            } leave{game, spoken, additionCommands, answers};
            return program(game);
        };
        code = playLessons(line.lesson, *platform, layout, session, commandLine, err, hooks, around,
                           &additionCommands);
        if (speech) speech->waitUntilQuiet(5);
        platform->closeGraphics();
        platform->setAdditionCommands(nullptr);
    } else {
        // After a run with the band shown (not a replay), whatever showed it, the
        // window stays open and the band offers the debrief, the same service
        // again and the menu; each run is a fresh game with its own recording.
        const bool offers = bandShown && session.replayPath.empty();
        platform->setKeepWindow(offers);
        for (;;) {
            platform->setAdditionCommands(&additionCommands);
            RunChoiceWatch choice;
            // The recorder (or a replay) sits between the game and the window.
            code = rec::runSession(
                *platform, [sdl]() { return sdl->wallSeconds(); }, session, commandLine,
                [&](Game& game) {
                    // After the recorder (or the replay), which the session added.
                    game.hub.add(&coach);
                    // Points as they happen, in the band's second line.
                    debrief::PointsNotice pointsNotice;
                    if (bandShown) game.hub.add(&pointsNotice);
                    game.hub.add(&choice);
                    struct Leave {
                        Game& game;
                        RunObserver* a;
                        RunObserver* b;
                        RunObserver* c;
                        ~Leave() {
                            game.hub.remove(a);
                            game.hub.remove(b);
                            game.hub.remove(c);
                        }
                    } leave{game, &coach, &pointsNotice, &choice};
                    if (hooks.beforeStart) hooks.beforeStart(*platform, game);
                    if (!speech) return mainProgram(game);
                    RememberingSpeech remembering(*speech);
                    SpokenAnnouncements spoken(remembering);
                    game.hub.add(&spoken);
                    // The say-... keys: answered from the state, between the game's polls.
                    OnDemandAnswers answers(remembering, game);
                    additionCommands.add(&answers);
                    struct LeaveSpoken { // every way out, an exit included, takes the watchers off
                        Game& game;
                        SpokenAnnouncements& spoken;
                        controls::AdditionCommandFan& commands;
                        OnDemandAnswers& answers;
                        ~LeaveSpoken() {
                            commands.remove(&answers);
                            spoken.finish(game.state);
                            game.hub.remove(&spoken);
                        }
                    } leaveSpoken{game, spoken, additionCommands, answers};
                    return mainProgram(game);
                },
                err);
            // What is still being said may finish, a moment at most.
            if (speech) speech->waitUntilQuiet(5);
            platform->closeGraphics();
            platform->setAdditionCommands(nullptr);
            if (hooks.afterRun) hooks.afterRun(*platform);
            // The run just recorded is kept with its debrief among the last ten;
            // a session that never reached the cab (no display, the menus
            // left) is no run.
            fs::path page;
            if (choice.started && session.record && session.replayPath.empty() &&
                fs::is_regular_file(session.recordPath, pathError)) {
                const std::time_t now = std::time(nullptr);
                std::tm local{};
                localtime_r(&now, &local);
                page = keepRun(session.recordPath, fs::current_path(pathError), local, err);
            }
            // No window (no display, or it failed to open): nothing to offer in.
            if (!offers || platform->windowId() == 0) break;
            const AfterRun next = offerAfterRun(*platform, page, err);
            if (next == AfterRun::Quit) break;
            // The same service again goes through the menus as a player would,
            // the keys given up front: they are journalled as the player's, so the
            // new run's recording replays as any other.
            if (next == AfterRun::Again && choice.service > 0) {
                platform->injectKey('N'); // no saved game continued (ignored where not asked)
                platform->injectKey('0' + choice.service);
                if (choice.service >= 3) platform->injectKey('0' + choice.power);
                platform->injectKey(keys::Enter); // the depot's locomotive
            }
        }
        platform->closeWindow();
    }

    SdlPlatform::WindowPlacement shown;
    if (!settingsFile.empty() && platform->lastWindowPlacement(shown)) {
        settings::DesktopSettings now = desktop;
        now.window = fromPlacement(shown);
        // A lesson hides the coach at its start: that is the lesson's, not the
        // player's choice, so a lesson leaves the setting as it found it.
        if (line.lesson == 0) now.coach.show = coach.shown();
        std::string writeError;
        if (!settings::writeChangedSettings(settingsFile, desktop, now, &writeError))
            err << "velkrane: the window's place was not remembered: " << writeError << '\n';
    }
    return code;
}

} // namespace vk::app
