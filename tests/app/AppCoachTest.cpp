// The coach in the desktop game: its advice on the band's first line in the
// window, switched by the ini file and by its command, and never a trace of
// it in what the game does: a run recorded with the coach on replays with it
// off, headless and in the window, and one recorded headless without it
// replays in the window with it on. A replay checks every time, key and
// mouse answer and each tick's score and position against the recording, so
// a replay that ends well is the same run, call by call.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/desktop/App.h"
#include "app/desktop/BandCoach.h"
#include "app/runner/Autopilot.h"
#include "settings/DesktopSettings.h"
#include "support/QuitAtTheOffer.h"
#include "support/ScratchDir.h"

// SDL's offscreen video driver leaks a few kilobytes by itself (see AppTest).
extern "C" const char* __lsan_default_options() {
    return "detect_leaks=0";
}

namespace fs = std::filesystem;

namespace vk::test {
namespace {

// What the band's first line said, tick by tick, and a coach command at one
// tick (an F2 press, as the player gives it).
class BandWatch : public RunObserver {
public:
    explicit BandWatch(SdlPlatform& p, int pressAtTick = -1) : p_(p), pressAt_(pressAtTick) {}
    void afterDrivingChecks(const Game&) override {
        lines.emplace_back(p_.bandLines().text(1));
        notices.emplace_back(p_.bandLines().text(2));
        if (static_cast<int>(lines.size()) == pressAt_) {
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.windowID = p_.windowId();
            e.key.state = SDL_PRESSED;
            e.key.keysym.sym = SDLK_F2;
            e.key.keysym.scancode = SDL_SCANCODE_F2;
            SDL_PushEvent(&e);
            e.type = SDL_KEYUP;
            e.key.state = SDL_RELEASED;
            SDL_PushEvent(&e);
        }
    }
    int advised(std::size_t from = 0, std::size_t to = ~std::size_t{0}) const {
        int n = 0;
        for (std::size_t i = from; i < lines.size() && i < to; ++i)
            n += lines[i].empty() ? 0 : 1;
        return n;
    }
    std::vector<std::string> lines, notices;

private:
    SdlPlatform& p_;
    int pressAt_;
};

// The runner's autopilot at the window's keys, for this many of the run's
// wall seconds in the cab; then a quit without saving, through the report.
class Hands : public run::InputPort {
public:
    Hands(SdlPlatform& p, Game& g, double cabSeconds)
        : p_(p), g_(g), cabSeconds_(cabSeconds),
          autopilot_(run::makeAutopilot({.service = 1, .power = 1, .clockRate = 6})) {}
    double now() const override { return p_.wallSeconds(); }
    void key(int k) override { p_.injectKey(k); }
    void click(int x, int y) override { p_.injectClick(x, y); }
    const Surface& screen() const override { return p_.surface(); }
    const Game& game() const override { return g_; }

    double poll() {
        const double t = now();
        if (g_.state.lastWallSecond > 0 && cabFrom_ < 0) cabFrom_ = t;
        if (cabFrom_ < 0 || t - cabFrom_ < cabSeconds_) {
            autopilot_->poll(*this);
            return t + 0.02;
        }
        // Each key when its prompt is up, so that none is typed ahead of a
        // question that clears the keyboard: quit, no save, really quit,
        // then through the report.
        if (p_.waitingKeys() > 0 || t < nextKeyAt_) return nextKeyAt_;
        nextKeyAt_ = t + 0.5;
        const Prompt at = p_.prompt();
        if (at == Prompt::Cab && quitKeys_ == 0) {
            p_.injectKey('Q');
            quitKeys_ = 1;
        } else if (at == Prompt::Question && quitKeys_ >= 1 && quitKeys_ <= 2) {
            p_.injectKey(quitKeys_++ == 1 ? 'N' : 'Y');
        } else if (at == Prompt::Report || at == Prompt::AnyKey) {
            p_.injectKey('C');
        } else if (at == Prompt::Message) {
            p_.injectKey('+');
        }
        return nextKeyAt_;
    }

private:
    SdlPlatform& p_;
    Game& g_;
    double cabSeconds_;
    double cabFrom_ = -1;
    double nextKeyAt_ = 0;
    int quitKeys_ = 0;
    std::unique_ptr<run::Autopilot> autopilot_;
};

class EnvVar {
public:
    EnvVar(const char* name, const fs::path& value) : name_(name) {
        if (const char* v = std::getenv(name)) saved_ = v, had_ = true;
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvVar() {
        if (had_)
            ::setenv(name_, saved_.c_str(), 1);
        else
            ::unsetenv(name_);
    }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    const char* name_;
    std::string saved_;
    bool had_ = false;
};

// A second of the run in 25 ms of real time.
constexpr double clockScale = 40;

int play(const std::vector<std::string>& args, std::string& errors, BandWatch*& watch,
         double drive = 0, int pressAtTick = -1) {
    std::unique_ptr<BandWatch> w;
    std::unique_ptr<Hands> hands;
    app::AppHooks hooks;
    hooks.beforeStart = [&](SdlPlatform& p, Game& g) {
        p.setClockScale(clockScale);
        w = std::make_unique<BandWatch>(p, pressAtTick);
        g.hub.add(w.get());
        if (drive > 0) {
            // The time of day from a fixed start, so that it runs at the
            // scaled pace too.
            p.setStartTime({6, 0, 0, 0});
            hands = std::make_unique<Hands>(p, g, drive);
            p.setPollHook([h = hands.get()] { return h->poll(); });
        }
    };
    vk::test::quitAtTheOffer(hooks);
    std::ostringstream out, err;
    const fs::path here = fs::current_path();
    const int code = app::runApp(args, out, err, hooks);
    fs::current_path(here);
    errors = err.str();
    static std::unique_ptr<BandWatch> kept;
    kept = std::move(w);
    watch = kept.get();
    return code;
}

int runner(const std::string& args) {
    const std::string command = "'" VELKRANE_RUN_PATH "' " + args + " >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const fs::path iniIn(const ScratchDir& s) {
    return s.path() / "config" / "velkrane" / "velkrane.ini";
}

TEST(AppCoach, TheAdviceShowsInTheBandAndTheRunIsTheSameWithTheCoachOnOrOff) {
    ScratchDir scratch("app-coach");
    EnvVar config("XDG_CONFIG_HOME", scratch.path() / "config");
    std::string errors;
    BandWatch* watch = nullptr;

    // Driven in the window with the coach on, as a player who never chose.
    ASSERT_EQ(play({"--record", "on.rec"}, errors, watch, 240), 0) << errors;
    ASSERT_GT(watch->lines.size(), 100u);
    EXPECT_GT(watch->advised(), 50) << "advice on most ticks once under way";
    bool plan = false;
    for (const std::string& l : watch->lines) {
        EXPECT_LE(l.size(), static_cast<std::size_t>(Band::Columns));
        if (l.find(" until mile ") != std::string::npos &&
            (l.find(" s early") != std::string::npos || l.find(" s late") != std::string::npos) &&
            l.find(" kWh") != std::string::npos)
            plan = true;
    }
    EXPECT_TRUE(plan) << "what to do and until where, the forecast and the energy";

    // The same run with the coach off: headless, and in the window with the
    // band there and its first line empty all through.
    ASSERT_EQ(runner("--replay on.rec"), 0) << vk::test::readFile("err.txt");
    EXPECT_EQ(vk::test::readFile("out.txt").rfind("result: quit", 0), 0u)
        << vk::test::readFile("out.txt");
    fs::create_directories(iniIn(scratch).parent_path());
    vk::test::writeFile(iniIn(scratch).string(), "[coach]\nshow = no\n");
    ASSERT_EQ(play({"--no-record", "--band", "--replay", "on.rec"}, errors, watch), 0) << errors;
    EXPECT_GT(watch->lines.size(), 100u);
    EXPECT_EQ(watch->advised(), 0);

    // Recorded headless with no coach at all, replayed in the window with it on.
    fs::remove(iniIn(scratch));
    vk::test::writeFile("quit.txt", "wait 240\nautopilot off\nkey Q\nwait 1\nkey N\nwait 1\n"
                                    "key Y\nwait 2\nkey C\nwait 2\nkey C\nwait 2\nkey C\n");
    ASSERT_EQ(runner("--autopilot 1,1 --script quit.txt --record off.rec"), 0)
        << vk::test::readFile("err.txt");
    ASSERT_EQ(play({"--no-record", "--replay", "off.rec"}, errors, watch), 0) << errors;
    EXPECT_GT(watch->advised(), 50);
}

// The coach's command switches the advice off at once and for the next
// start too; the band stays, so the window keeps its size.
TEST(AppCoach, TheCoachCommandClearsOnlyItsLineAndIsRemembered) {
    ScratchDir scratch("app-coach-key");
    EnvVar config("XDG_CONFIG_HOME", scratch.path() / "config");
    vk::test::writeFile("quit.txt", "wait 200\nautopilot off\nkey Q\nwait 1\nkey N\nwait 1\n"
                                    "key Y\nwait 2\nkey C\nwait 2\nkey C\nwait 2\nkey C\n");
    ASSERT_EQ(runner("--autopilot 1,1 --script quit.txt --record run.rec"), 0)
        << vk::test::readFile("err.txt");
    std::string errors;
    BandWatch* watch = nullptr;
    constexpr int pressAt = 120;
    ASSERT_EQ(play({"--no-record", "--replay", "run.rec"}, errors, watch, 0, pressAt), 0) << errors;
    ASSERT_GT(watch->lines.size(), static_cast<std::size_t>(pressAt + 20));
    EXPECT_GT(watch->advised(0, pressAt), 20) << "advice before the key";
    EXPECT_EQ(watch->advised(pressAt + 1), 0) << "none after it";
    bool said = false;
    for (std::size_t i = pressAt; i < watch->notices.size(); ++i)
        said = said || watch->notices[i] == "Coach: off";
    EXPECT_TRUE(said);
    std::string warning;
    const settings::DesktopSettings after = settings::readDesktopSettings(iniIn(scratch), warning);
    EXPECT_EQ(warning, "");
    EXPECT_FALSE(after.coach.show) << vk::test::readFile(iniIn(scratch).string());
}

// The band's line for each kind of advice: the coach's words, never wider
// than the band, and an arrival as early as possible that is still early
// says early.
TEST(AppCoach, TheBandLineSaysWhatToDoTheForecastAndTheEnergy) {
    coach::Advice a;
    EXPECT_EQ(app::bandCoachLine(a), "");
    a.valid = true;
    std::snprintf(a.text.data(), a.text.size(), "Power to 85 until mile 14.2, then coast");
    a.forecastSeconds = -34.6;
    a.kwhSoFar = 41.2;
    a.kwhPlanned = 39.6;
    EXPECT_EQ(app::bandCoachLine(a),
              "Power to 85 until mile 14.2, then coast  35 s early  41/40 kWh");
    std::snprintf(a.text.data(), a.text.size(), "Coast until mile 3.2, then brake");
    a.onTime = false;
    a.forecastSeconds = 12;
    EXPECT_EQ(app::bandCoachLine(a),
              "Coast until mile 3.2, then brake  12 s late, as early as possible  41/40 kWh");
    a.forecastSeconds = -376.2; // the margin cannot be kept, the booked time can
    EXPECT_EQ(app::bandCoachLine(a),
              "Coast until mile 3.2, then brake  376 s early, as early as possible  41/40 kWh");
    std::snprintf(a.text.data(), a.text.size(), "Power to 100 until mile 100.0, then brake");
    EXPECT_EQ(app::bandCoachLine(a).size(), static_cast<std::size_t>(Band::Columns));
    a.deferred = true;
    EXPECT_EQ(app::bandCoachLine(a), "Signal ahead: coast to it");
}

} // namespace
} // namespace vk::test
