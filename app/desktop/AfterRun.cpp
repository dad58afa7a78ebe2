/*
 * Learns which service and power a run began with and, once the run is over, turns the player's
 * key into the next step. The service is worked out from the state at the start of the run.
 * Afterwards a key loop keeps the offer in the band; D starts the browser as a child process and
 * stays in the loop, while the other listed keys leave it.
 */
#include "app/desktop/AfterRun.h"

#include <spawn.h>
#include <sys/wait.h>

#include <memory>
#include <string>

#include "platform/Band.h"
#include "route/Services.h"

extern char** environ;

namespace vk::app {

namespace fs = std::filesystem;

void RunChoiceWatch::runStarted(const Game& game) {
    started = true;
    const SimState& s = game.state;
    service = 0;
    auto probe = std::make_unique<SimState>();
    // The service is found by content: each one is loaded into a blank scratch state, so nothing
    // carries over from the one before. Without a match service stays 0.
    for (int n = 1; n <= 4; ++n) {
        *probe = SimState{};
        loadService(*probe, n);
        if (probe->headcode.view() == s.headcode.view() &&
            probe->serviceTitle.view() == s.serviceTitle.view())
            service = n;
    }
    power = s.locoType == locoTypeHst ? 2 : 1;
}

bool openInBrowser(const fs::path& page) {
    const std::string file = page.string();
    char program[] = "xdg-open";
    std::string argument = file;
    char* argv[] = {program, argument.data(), nullptr};
    pid_t pid = 0;
    // Zero means the child was started, not that a page appeared; its exit status is not looked
    // at.
    if (::posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return false;
    return true;
}

AfterRun offerAfterRun(SdlPlatform& platform, const fs::path& page, std::ostream& err) {
    Band* band = platform.band();
    const std::string offer = page.empty()
                                  ? "Run over: A the same service again, M the service menu, Q quit"
                                  : "Run over: D the debrief, A the same service again, M the "
                                    "service menu, Q quit";
    auto show = [&](const std::string& text) {
        // Without a band the text goes nowhere, but the keys still work.
        if (band != nullptr) band->show(BandSource::Notice, text, 0);
        platform.present();
    };
    show(offer);
    AfterRun choice = AfterRun::Quit;
    try {
        for (;;) {
            // Browsers started before are reaped as they end.
            while (::waitpid(-1, nullptr, WNOHANG) > 0) {}
            const int key = platform.readKey();
            if (key == 'A' || key == 'a') {
                choice = AfterRun::Again;
                break;
            }
            if (key == 'M' || key == 'm') {
                choice = AfterRun::Menu;
                break;
            }
            // 27 is Escape. The choice still holds its first value, Quit, as it does after a
            // closed window.
            if (key == 'Q' || key == 'q' || key == 27) break;
            if ((key == 'D' || key == 'd') && !page.empty()) {
                if (openInBrowser(page)) {
                    show("The debrief is opening in your browser. A again, M menu, Q quit");
                } else {
                    err << "velkrane: cannot start xdg-open; the debrief is " << page.string()
                        << '\n';
                    show("No browser: the debrief is in runs/. A again, M menu, Q quit");
                }
            }
        }
    } catch (const ProgramExit&) {
        // The window was closed.
    }
    if (band != nullptr) band->clear(BandSource::Notice);
    return choice;
}

} // namespace vk::app
