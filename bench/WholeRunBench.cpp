// A whole run of each service, start-up dialogs, selection, briefing, every
// tick with all its drawing, the inspector's reports and the end, driven by
// the autopilot on the headless platform. Reports simulated time per second
// of real time ("sim_s_per_s") and the run's ticks.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/runner/Autopilot.h"
#include "app/runner/InputPort.h"
#include "backends/headless/HeadlessPlatform.h"
#include "game/MainProgram.h"

namespace vk {
namespace {

// The autopilot at the headless platform's input, counting ticks.
class Driver : public InputSource, public run::InputPort, public TickObserver {
public:
    Driver(HeadlessPlatform& platform, Game& game, const run::AutopilotPlan& plan)
        : platform_(platform), game_(game), autopilot_(run::makeAutopilot(plan)) {}

    double now() const override { return platform_.wallSeconds(); }
    void key(int k) override { platform_.pushKey(k); }
    void click(int x, int y) override { platform_.pushClick(x, y); }
    const Surface& screen() const override { return platform_.surface(); }
    const Game& game() const override { return game_; }
    void poll(HeadlessPlatform&) override { autopilot_->poll(*this); }
    bool active() const override { return true; }
    void afterDrivingChecks(const Game& g) override {
        if (ticks == 0) firstClock = g.state.simClock;
        ++ticks;
    }

    long ticks = 0;
    double firstClock = 0;

private:
    HeadlessPlatform& platform_;
    Game& game_;
    std::unique_ptr<run::Autopilot> autopilot_;
};

// Runs in a scratch folder of its own, since the game writes files there.
class Scratch {
public:
    Scratch() {
        previous_ = std::filesystem::current_path();
        path_ = std::filesystem::temp_directory_path() /
                ("velkrane-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path_);
        std::filesystem::current_path(path_);
    }
    ~Scratch() {
        std::filesystem::current_path(previous_);
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

private:
    std::filesystem::path previous_, path_;
};

void BM_WholeRun(benchmark::State& bench) {
    Scratch scratch;
    run::AutopilotPlan plan{static_cast<int>(bench.range(0)), static_cast<int>(bench.range(1)),
                            static_cast<int>(bench.range(2))};
    double simulated = 0;
    long ticks = 0;
    bool completed = true;
    for (auto _ : bench) {
        auto platform = std::make_unique<HeadlessPlatform>(TimeOfDay{12, 0, 0, 0});
        auto game = std::make_unique<Game>(*platform);
        Driver driver(*platform, *game, plan);
        platform->setInputSource(&driver);
        game->hub.add(&driver);
        try {
            mainProgram(*game);
        } catch (const ProgramExit&) {
            completed = false;
        } catch (const NoInput&) {
            completed = false;
        }
        completed = completed && game->state.stopReached;
        simulated += game->state.simClock - driver.firstClock;
        ticks += driver.ticks;
    }
    if (!completed) bench.SkipWithError("the autopilot did not complete the run");
    bench.counters["sim_s_per_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    bench.counters["ticks"] =
        benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kAvgIterations);
    bench.counters["sim_min"] =
        benchmark::Counter(simulated / 60.0, benchmark::Counter::kAvgIterations);
}
// Service, power, clock multiplier: each service with its rostered power and
// the HST services with a Class 47, at the fastest clock; then service 1 with
// the clock at real time, one simulated second a tick wherever the game allows.
BENCHMARK(BM_WholeRun)
    ->ArgNames({"service", "power", "clock"})
    ->Args({1, 1, 6})
    ->Args({2, 1, 6})
    ->Args({3, 2, 6})
    ->Args({4, 2, 6})
    ->Args({3, 1, 6})
    ->Args({4, 1, 6})
    ->Args({1, 1, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vk
