/*
 * Runs one whole game from the command line and reports how it ended. Options and script are read
 * first, then a ScriptPlayer is joined to the headless platform or the window through a port,
 * which passes its keys and clicks on. While mainProgram runs, the platform's polls let the player
 * act. Afterwards the trace is closed, the last page saved if asked for, and the outcome gives the
 * summary line and the exit status.
 */
#include "velkrane-run/Runner.h"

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

#include "game/MainProgram.h"
#include "game/ShowSounds.h"
#include "platform/PngImage.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/sdl/SdlPlatform.h"
#include "velkrane-run/InputPort.h"
#include "velkrane-run/ScriptPlayer.h"
#include "velkrane-run/Trace.h"

namespace vk::run {

namespace {

// The size is checked after each block, so a huge file is refused at most one block past
// MaxScriptBytes. On failure text may hold part of the file.
bool readSmallFile(const std::string& path, std::string& text, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read script " + path;
        return false;
    }
    text.clear();
    char buffer[4096];
    // The last block is usually short: read fails, but gcount is above zero and its bytes still
    // count. A file of 5000 bytes gives 4096, then 904, then 0, which ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > MaxScriptBytes) {
            error = "script " + path + " is larger than 1 MiB";
            return false;
        }
    }
    // Reaching the end of the file also makes the stream fail, so only bad() tells a real read
    // error from a normal end.
    if (in.bad()) {
        error = "cannot read script " + path;
        return false;
    }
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
    // The platform asks for input here, and the player answers through this same object, seen as
    // an InputPort.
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
    WindowPort(SdlPlatform& platform, Game& game) : platform_(platform), game_(game) {}
    double now() const override { return platform_.wallSeconds(); }
    void key(int k) override { platform_.injectKey(k); }
    void click(int x, int y) override { platform_.injectClick(x, y); }
    const Surface& screen() const override { return platform_.surface(); }
    const Game& game() const override { return game_; }

private:
    SdlPlatform& platform_;
    Game& game_;
};

struct RunEnd {
    int code = 0;
    bool exited = false;
    bool noInput = false;
};

// NoInput leaves code at 0, so callers must look at the flag to tell it from a normal return of 0.
// Other exceptions pass through.
RunEnd runProgram(Game& game) {
    RunEnd end;
    try {
        end.code = mainProgram(game);
    } catch (const ProgramExit& e) {
        end.exited = true;
        end.code = e.code;
    } catch (const NoInput&) {
        end.noInput = true;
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
    // Only a line that turns the autopilot on counts; a script that merely turns it off creates
    // none. This scan must come before the script is moved into the player.
    for (const ScriptLine& line : script.lines) {
        if (line.kind == ScriptLine::Kind::Autopilot && line.on) {
            autopilotLine = line.lineNumber;
            break;
        }
    }
    std::unique_ptr<Autopilot> autopilot;
    if (options.autopilot || autopilotLine > 0) {
        // When only the script asks, there is no plan from the options, so service and power are
        // both 0.
        autopilot = makeAutopilot(options.autopilot.value_or(AutopilotPlan{}));
    }

    if (!options.shotsDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options.shotsDir, ec);
        // The folder itself is tested, not the result of creating it: one that already exists is
        // fine, while a plain file of that name is refused.
        if (!std::filesystem::is_directory(options.shotsDir, ec)) {
            std::cerr << "velkrane-run: cannot create the shots folder " << options.shotsDir
                      << '\n';
            return ExitUsage;
        }
    }

    // The player gets a bare pointer to the autopilot, which is declared earlier and so is
    // destroyed after it.
    ScriptPlayer player(std::move(script), options.shotsDir, autopilot.get(),
                        options.autopilot.has_value());

    // The platform, the game and its observers. The platform is held on the
    // heap because the window one is large and both outlive the game.
    std::unique_ptr<HeadlessPlatform> headless;
    std::unique_ptr<SdlPlatform> window;
    Platform* platform = nullptr;
    if (options.window) {
        window = std::make_unique<SdlPlatform>();
        if (options.start) window->setStartTime(*options.start);
        window->setMousePresent(!options.noMouse);
        // An exit must come back as an exception for runProgram to catch, or the final shot and
        // summary below would be skipped.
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
    auto game = std::make_unique<Game>(*platform);

    std::unique_ptr<HeadlessPort> headlessPort;
    std::unique_ptr<WindowPort> windowPort;
    if (headless) {
        headlessPort = std::make_unique<HeadlessPort>(*headless, *game, player);
        headless->setInputSource(headlessPort.get());
    } else {
        windowPort = std::make_unique<WindowPort>(*window, *game);
        WindowPort* port = windowPort.get();
        ScriptPlayer* p = &player;
        // Plays what is due, then returns a wall-clock time for the next poll, worked out after
        // the player has moved on. With the autopilot on, that is 0.02 s ahead (10.00 gives
        // 10.02); otherwise it is the next script line's time, or infinity once the player is no
        // longer active.
        window->setPollHook([port, p]() {
            p->poll(*port);
            return p->active() ? (p->autopilotOn() ? port->now() + 0.02 : p->nextLineTime())
                               : std::numeric_limits<double>::infinity();
        });
    }

    std::function<double()> wallSeconds;
    if (headless) {
        wallSeconds = [h = headless.get()]() { return h->wallSeconds(); };
    } else {
        wallSeconds = [w = window.get()]() { return w->wallSeconds(); };
    }
    TraceWriter trace(wallSeconds);
    if (!options.tracePath.empty()) {
        if (!trace.open(options.tracePath, error)) {
            std::cerr << "velkrane-run: " << error << '\n';
            return ExitUsage;
        }
        // The game keeps a bare pointer to trace, so trace must stay in place until runProgram
        // returns.
        game->tickObserver = &trace;
    }

    RunEnd end = runProgram(*game);

    if (!trace.close()) std::cerr << "velkrane-run: the trace file could not be written\n";
    if (!options.finalShotPath.empty()) {
        // The window's surface is copied here, ahead of closeGraphics below.
        const std::unique_ptr<Surface> shown =
            headless ? headless->shownPage() : std::make_unique<Surface>(platform->surface());
        if (!writePagePng(*shown, shown->visualPage(), options.finalShotPath))
            std::cerr << "velkrane-run: cannot write " << options.finalShotPath << '\n';
    }
    std::string firstLine;
    // Just one of the two platforms exists, so at most one of these lines sets firstLine; it stays
    // empty if the program printed no text.
    if (headless && !headless->textLines().empty()) firstLine = headless->textLines().front();
    if (window && !window->textLines().empty()) firstLine = window->textLines().front();
    if (window) window->closeGraphics();

    Outcome outcome = classify(game->state, end.code, end.exited, end.noInput, firstLine);
    std::cout << summaryLine(outcome, game->state) << std::endl;
    // The status comes from the outcome alone: a trace or final shot that could not be written is
    // reported above but does not change it.
    return outcome.exitStatus;
}

} // namespace vk::run
