// After a run in the window with the band: the window stays, the band offers
// the debrief, the same service again and the menu, and "the same service
// again" starts a fresh run of that service with its own recording; each run
// is kept with its debrief. Runs at real pace on SDL's offscreen driver.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/desktop/App.h"
#include "platform/Platform.h"
#include "support/ScratchDir.h"

namespace fs = std::filesystem;
using vk::SdlPlatform;

namespace {

// Takes service 3 with the HST, quits at once in the cab (no save); at the
// band's offer asks for the same again, and the second time quits.
class TwoRuns {
public:
    void attach(SdlPlatform& platform, vk::Game& game) {
        platform_ = &platform;
        game_ = &game;
        inRun_ = true;
        ++runs;
        platform.setPollHook([this]() { return poll(); });
    }
    void runOver() { inRun_ = false; } // its game is gone
    int runs = 0;
    int powers[2] = {0, 0};
    int offers = 0;
    std::string offer;

private:
    double poll() {
        SdlPlatform& p = *platform_;
        const double now = p.wallSeconds();
        if (p.waitingKeys() > 0 || now < nextKeyAt_) return nextKeyAt_;
        nextKeyAt_ = now + 0.3;
        const std::string_view band = p.bandLines().line(2).text;
        if (band.starts_with("Run over")) {
            // No run is live: the game is gone.
            inRun_ = false;
            offer = std::string(band);
            ++offers;
            p.injectKey(offers == 1 ? 'A' : 'Q');
            nextKeyAt_ = now + 5;
            return nextKeyAt_;
        }
        if (!inRun_) return nextKeyAt_;
        const vk::SimState& s = game_->state;
        if (s.lastWallSecond == 0) {
            if (s.timingPointCount == 0) {
                if (runs == 1) {
                    p.injectKey('N');
                    p.injectKey('3');
                    p.injectKey('2');
                }
            } else if (s.locoNumber.empty()) {
                if (runs == 1) p.injectKey(vk::keys::Enter);
            } else {
                p.injectKey(' ');
            }
        } else {
            powers[runs - 1] = s.locoType;
            p.injectKey("QNY"[quitKeys_++ % 3]); // quit, no save, really quit
        }
        return nextKeyAt_;
    }

    SdlPlatform* platform_ = nullptr;
    vk::Game* game_ = nullptr;
    bool inRun_ = false;
    double nextKeyAt_ = 0;
    int quitKeys_ = 0;
};

// The program played by TwoRuns with these options and the game in `game`;
// its exit code, with what it wrote to standard error in `errors`.
int playTwoRuns(TwoRuns& player, std::vector<std::string> args, const fs::path& game,
                std::string& errors) {
    vk::app::AppHooks hooks;
    hooks.beforeStart = [&](SdlPlatform& p, vk::Game& g) { player.attach(p, g); };
    hooks.afterRun = [&](SdlPlatform&) { player.runOver(); };
    std::ostringstream out, err;
    args.insert(args.end(), {"--dir", game.string()});
    const int code = vk::app::runApp(args, out, err, hooks);
    errors = err.str();
    return code;
}

} // namespace

TEST(AfterRun, TheBandOffersTheSameServiceAgainAndItStartsAFreshRun) {
    vk::test::ScratchDir scratch("app-after-run");
    ::setenv("XDG_CONFIG_HOME", (scratch.path() / "config").c_str(), 1);
    TwoRuns player;
    const fs::path game = scratch.path() / "game";
    std::string errors;
    EXPECT_EQ(playTwoRuns(player, {"--band"}, game, errors), 0) << errors;
    const std::string err = errors;
    EXPECT_EQ(player.runs, 2) << err;
    EXPECT_EQ(player.offers, 2);
    EXPECT_NE(player.offer.find("D the debrief, A the same service again, M the service menu"),
              std::string::npos)
        << player.offer;
    // The second run was the same service and power, chosen for the player.
    EXPECT_EQ(player.powers[0], vk::locoTypeHst);
    EXPECT_EQ(player.powers[1], vk::locoTypeHst);
    int recordings = 0, pages = 0;
    for (const auto& e : fs::directory_iterator(game / "runs")) {
        recordings += e.path().extension() == ".rec";
        pages += e.path().extension() == ".html";
    }
    EXPECT_EQ(recordings, 2);
    EXPECT_EQ(pages, 2) << err;
    EXPECT_TRUE(fs::is_regular_file(game / "VLRP.REC"));
}

// Whatever shows the band shows the offer: the coach does for a player who
// has not chosen; with the coach off and no --band there is no band, and the
// window closes after the run as it always did.
TEST(AfterRun, TheOfferComesWheneverTheBandIsShownAndOnlyThen) {
    struct Case {
        const char* coach; // the settings' [coach] show, or nullptr for none
        int runs;
        int offers;
    };
    for (const Case& c : {Case{nullptr, 2, 2}, Case{"no", 1, 0}}) {
        vk::test::ScratchDir scratch("app-after-run-coach");
        const fs::path config = scratch.path() / "config";
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        if (c.coach != nullptr) {
            fs::create_directories(config / "velkrane");
            std::ofstream(config / "velkrane" / "velkrane.ini")
                << "[coach]\nshow = " << c.coach << "\n";
        }
        TwoRuns player;
        std::string errors;
        EXPECT_EQ(playTwoRuns(player, {}, scratch.path() / "game", errors), 0) << errors;
        EXPECT_EQ(player.runs, c.runs) << (c.coach ? c.coach : "unset");
        EXPECT_EQ(player.offers, c.offers) << (c.coach ? c.coach : "unset");
    }
}
