#include <emscripten.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "app/web/WebCoach.h"
#include "app/web/WebLessons.h"
#include "app/web/WebRuns.h"
#include "backends/web/WebAccess.h"
#include "backends/web/WebPlatform.h"
#include "core/Game.h"
#include "game/MainProgram.h"
#include "game/ShowSounds.h"

// clang-format off
EM_JS(int, vk_web_probe_wanted, (), { return Module.vk.probeWanted ? 1 : 0; });
EM_JS(void, vk_web_probe, (const double* values, int count), {
    Module.vk.probe(Array.from(HEAPF64.subarray(values >> 3, (values >> 3) + count)));
});
// clang-format on

namespace {

// For the page's own test (?probe=1): what a driver reads off the cab, each
// tick, so a scripted drive by touch can judge its braking. An observer: it
// reads the state and changes nothing.
class PageProbe final : public vk::RunObserver {
public:
    void afterDrivingChecks(const vk::Game& game) override {
        const vk::SimState& s = game.state;
        double v[32] = {};
        v[0] = s.trainPosition;
        v[1] = s.trainSpeed;
        v[2] = s.powerNotch;
        v[3] = s.brakeStep;
        v[4] = s.clockRate;
        v[5] = static_cast<double>(s.awsState);
        v[6] = s.lineSpeed;
        v[7] = s.locoMaxSpeed;
        v[8] = static_cast<double>(s.signalAspect);
        v[9] = s.nextStopPos;
        v[10] = s.departureTime != 0 ? 1 : 0;
        v[11] = static_cast<double>(s.stopKind);
        // The next three signals ahead, 0 for none.
        int found = 0;
        for (int i = s.nextSignalIndex; i >= 1 && i <= vk::SignalTable::capacity && found < 3;
             ++i) {
            if (s.signalTable[i].position > 0) v[12 + found++] = s.signalTable[i].position;
        }
        v[15] = s.simClock;
        // The limits ahead within five miles, as (place, mph): boards, then slacks.
        int n = 0;
        const double horizon = s.trainPosition + 5;
        for (int i = std::max<int>(s.nextLineSpeedIndex, 1);
             i <= vk::LineSpeedTable::capacity && n < 4; ++i) {
            const vk::LineSpeedEntry& e = s.lineSpeedTable[i];
            if (e.position == 0 || e.position >= horizon) break;
            if (e.position <= s.trainPosition) continue;
            v[16 + 2 * n] = e.position;
            v[17 + 2 * n++] = e.speed;
        }
        for (int j = 1; j <= vk::SlackTable::capacity && j <= s.slackCount && n < 8; ++j) {
            const vk::SlackEntry& e = s.slackTable[j];
            if (e.position <= s.trainPosition || e.position >= horizon) continue;
            v[16 + 2 * n] = e.position;
            v[17 + 2 * n++] = std::min<int>(e.speed, s.nextLineSpeed);
        }
        vk_web_probe(v, 32);
    }
};

} // namespace

// The game on its web page.
int main() {
    auto platform = std::make_unique<vk::WebPlatform>();
    platform->setShowSoundsPlacement(vk::showSoundsPlacement());
    // Beside the saved game, in the page's lasting storage.
    platform->loadControls("/velkrane/controls.ini");
    PageProbe probe;
    vk::WebSpeech speech;
    // The lessons menu is on every page; ?lesson=N plays the course from N.
    vk::web::PageCourse course = vk::web::offerLessons();
    if (const int first = vk::web::wantedLesson(); first > 0) {
        // The coach watches each try, hidden at first as in the window.
        vk::WebCoach coach(*platform, "/velkrane/velkrane.ini", true);
        const int code = vk::web::playPageLessons(
            course, first, *platform,
            [&](vk::Game& g, const std::function<int(vk::Game&)>& run) {
                if (vk_web_probe_wanted() != 0) g.hub.add(&probe);
                vk::WebAccess access(*platform, speech);
                g.hub.add(&access);
                g.hub.add(&coach);
                const int c = run(g);
                g.hub.remove(&coach);
                access.finish(g.state);
                g.hub.remove(&access);
                g.hub.remove(&probe);
                return c;
            },
            &coach);
        platform->closeGraphics();
        vk::WebPlatform::announceEnd(code);
        return code;
    }
    // Recorded as the desktop records it; the run is kept when it ends.
    vk::web::WebRuns runs(*platform);
    auto game = std::make_unique<vk::Game>(runs.platform());
    if (vk::TickObserver* recorder = runs.observer()) game->hub.add(recorder);
    if (vk_web_probe_wanted() != 0) game->hub.add(&probe);
    // The announcements and the text mirror, for a player who cannot see the cab.
    auto access = std::make_unique<vk::WebAccess>(*platform, speech);
    game->hub.add(access.get());
    // The driver's coach, its advice in the band; the additions' commands
    // go to each addition that takes them.
    vk::WebCoach coach(*platform, "/velkrane/velkrane.ini");
    game->hub.add(&coach);
    vk::controls::AdditionCommandFan additions;
    additions.add(&coach);
    platform->setAdditionCommands(&additions);
    const int code = vk::mainProgram(*game);
    runs.programReturned(code);
    platform->setAdditionCommands(nullptr);
    game->hub.remove(&coach);
    access->finish(game->state);
    game->hub.remove(access.get());
    game->hub.remove(&probe);
    platform->closeGraphics();
    vk::WebPlatform::announceEnd(code);
    return code;
}
