// The coach's planner: a plan of the longest section (Kings Cross to
// Peterborough non-stop, services 2 and 4 with their booked power) and the
// advice for a tick from a plan. The planner's tables are reported as a
// counter; advice must allocate nothing.
#include <benchmark/benchmark.h>

#include <memory>

#include "../tests/support/AllocationCounter.h"
#include "backends/headless/HeadlessPlatform.h"
#include "coach/Planner.h"
#include "route/Allocation.h"
#include "route/RouteContent.h"
#include "route/Services.h"

namespace vk {
namespace {

// Members are initialised in declaration order, so the platform stands before the game that is
// constructed on it, and is destroyed after it.
struct LongestSection {
    HeadlessPlatform platform;
    std::unique_ptr<Game> game = std::make_unique<Game>(platform);
    coach::TrainModel train;
    coach::Track track;
    double booked = 0;

    // Builds the route, loads the service, allocates a loco and applies the formation before the
    // train model and track are taken, since both are derived from the resulting state. The fixed
    // seed makes each run start from the same random sequence.
    explicit LongestSection(int service) {
        game->rng.seed(4242);
        buildRoute(*game);
        loadService(game->state, service);
        allocateLoco(*game, game->state.bookedLocoType == locoTypeHst ? 2 : 1);
        applyFormation(game->state);
        const SimState& s = game->state;
        train = coach::trainModelOf(s);
        track = coach::trackOf(s, s.timetable[1].position, s.routeEnd,
                               coach::gridFor(s.routeEnd - s.timetable[1].position).step);
        // Taking off the dwell as well leaves the time from the end of the stop at point 1: times
        // of 100 and 200 with a dwell of 5 give 95.
        booked = s.timetable[s.timingPointCount].time - s.timetable[1].time - s.timetable[1].dwell;
    }
};

void BM_PlanLongestSection(benchmark::State& bench) {
    LongestSection section(static_cast<int>(bench.range(0)));
    coach::Planner planner(coach::gridFor(section.track.to() - section.track.from));
    planner.plan(section.train, section.track, 0, section.booked); // tables sized
    // Read after the warm-up plan, so the differences below cover the timed plans only.
    const int before = planner.solves();
    const int beforeFine = planner.finePasses();
    long plans = 0;
    for (auto _ : bench) {
        ++plans;
        auto r = planner.plan(section.train, section.track, 0, section.booked);
        benchmark::DoNotOptimize(r.energyKwh);
    }
    bench.counters["table_MB"] = static_cast<double>(planner.tableBytes()) / (1024.0 * 1024.0);
    bench.counters["miles"] = section.track.to() - section.track.from;
    bench.counters["fine_passes"] =
        static_cast<double>(planner.finePasses() - beforeFine) / static_cast<double>(plans);
    bench.counters["passes"] =
        static_cast<double>(planner.solves() - before) / static_cast<double>(plans);
}
BENCHMARK(BM_PlanLongestSection)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

// One pass of the program over the longest section at a fixed price on time.
void BM_OnePass(benchmark::State& bench) {
    LongestSection section(4);
    coach::Planner planner(coach::gridFor(section.track.to() - section.track.from));
    // Solving once with the same arguments keeps first-use work out of the timing.
    planner.solve(section.train, section.track, 0, 0.3);
    for (auto _ : bench) {
        auto r = planner.solve(section.train, section.track, 0, 0.3);
        benchmark::DoNotOptimize(r.energyKwh);
    }
}
BENCHMARK(BM_OnePass)->Unit(benchmark::kMillisecond);

void BM_AdviceForATick(benchmark::State& bench) {
    LongestSection section(4);
    coach::Planner planner(coach::gridFor(section.track.to() - section.track.from));
    planner.plan(section.train, section.track, 0, section.booked);
    double mile = section.track.from;
    double v = 40;
    // Reset after the setup and the plan, so their allocations are not counted.
    test::allocationCount = 0;
    test::allocationCounting = true;
    for (auto _ : bench) {
        mile += 0.013;
        // Within 0.5 of the end the position wraps to 0.3 past the start, keeping every query
        // inside the planned section.
        if (mile > section.track.to() - 0.5) mile = section.track.from + 0.3;
        // Speed climbs by 0.7 from 40 (first query 40.7) until it passes 110, then restarts at 30,
        // so positions meet varying speeds.
        v = v > 110 ? 30 : v + 0.7;
        const coach::Control c = planner.advise(mile, v);
        benchmark::DoNotOptimize(c);
    }
    // Counting stops before the counter is stored, as adding a map entry can itself allocate. The
    // figure is a total over all iterations, not an average.
    test::allocationCounting = false;
    bench.counters["allocations"] = static_cast<double>(test::allocationCount);
}
BENCHMARK(BM_AdviceForATick);

} // namespace
} // namespace vk
