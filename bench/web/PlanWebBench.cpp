// The coach's plan of the longest section (Kings Cross to Peterborough
// non-stop, services 2 and 4 with their booked power) in the web build's
// WebAssembly, run under node: the time of a whole plan, and of a plan done
// in slices of one pass each as the page, which has no threads, would run it
// between frames. Prints one "figure" line a service, and one of the plan in
// slices of at most the page's slice (coach::CoachFeed's readings of the
// clock): its time summed over the slices and the longest slice.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "coach/CoachFeed.h"
#include "coach/Planner.h"
#include "core/Game.h"
#include "route/Allocation.h"
#include "route/RouteContent.h"
#include "route/Services.h"

namespace vk {
namespace {

// Nothing but a surface: the route and the services need no screen.
class QuietPlatform final : public Platform {
public:
    int detectGraphicsDriver() override { return 9; }
    bool openGraphics(std::string&) override { return true; }
    void closeGraphics() override {}
    Surface& surface() override { return surface_; }
    void present() override {}
    bool keyWaiting() override { return false; }
    int readKey() override { return 0; }
    bool mouseReset() override { return false; }
    void mouseShow() override {}
    void mouseHide() override {}
    void mouseSetPosition(int, int) override {}
    MousePresses mousePresses() override { return {}; }
    void soundOn(int) override {}
    void soundOff() override {}
    TimeOfDay timeOfDay() override { return {12, 0, 0, 0}; }
    void sleepMs(int) override {}
    void textLine(std::string_view) override {}
    [[noreturn]] void exitProgram(int code) override { std::exit(code); }

private:
    Surface surface_;
};

double msSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

int bench(int service) {
    QuietPlatform platform;
    auto game = std::make_unique<Game>(platform);
    game->rng.seed(4242);
    buildRoute(*game);
    SimState& s = game->state;
    loadService(s, service);
    allocateLoco(*game, s.bookedLocoType == locoTypeHst ? 2 : 1);
    applyFormation(s);
    const coach::TrainModel train = coach::trainModelOf(s);
    const double from = s.timetable[1].position;
    const coach::Grid grid = coach::gridFor(s.routeEnd - from);
    const coach::Track track = coach::trackOf(s, from, s.routeEnd, grid.step);
    const double booked =
        s.timetable[s.timingPointCount].time - s.timetable[1].time - s.timetable[1].dwell;

    coach::Planner planner(grid);
    planner.plan(train, track, 0, booked); // the tables sized, as after the first plan
    constexpr int rounds = 5;
    std::vector<double> whole, pass;
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        const int before = planner.solves();
        const coach::Planner::Result r = planner.plan(train, track, 0, booked);
        whole.push_back(msSince(t0));
        const int passes = planner.solves() - before;
        if (!r.feasible) return 1;
        // One pass of the program: the slice a frame would take.
        const auto t1 = std::chrono::steady_clock::now();
        planner.solve(train, track, 0, r.lambda);
        pass.push_back(msSince(t1));
        if (i == rounds - 1) {
            std::sort(whole.begin(), whole.end());
            std::sort(pass.begin(), pass.end());
            std::printf("figure web_plan_longest_section service=%d miles=%.2f plan_ms=%.1f "
                        "passes=%d one_pass_ms=%.1f table_MB=%.2f\n",
                        service, track.to() - track.from, whole[rounds / 2], passes,
                        pass[rounds / 2],
                        static_cast<double>(planner.tableBytes()) / (1024.0 * 1024.0));
        }
    }
    // In slices, as the page plans: the clock read every few thousand cells,
    // a slice ending once it has had its time.
    constexpr double sliceMs = 6.0;
    std::vector<double> sums, longest;
    int slices = 0;
    for (int i = 0; i < rounds; ++i) {
        planner.begin(train, track, 0, booked);
        double sum = 0, most = 0;
        slices = 0;
        for (bool done = false; !done;) {
            const auto t0 = std::chrono::steady_clock::now();
            do {
                done = planner.step(coach::CoachFeed::cellsPerReading);
            } while (!done && msSince(t0) < sliceMs);
            const double ms = msSince(t0);
            sum += ms;
            most = std::max(most, ms);
            ++slices;
        }
        sums.push_back(sum);
        longest.push_back(most);
    }
    std::sort(sums.begin(), sums.end());
    std::sort(longest.begin(), longest.end());
    std::printf("figure web_plan_in_slices service=%d slice_ms=%.0f plan_ms=%.1f slices=%d "
                "longest_slice_ms=%.1f\n",
                service, sliceMs, sums[rounds / 2], slices, longest[rounds / 2]);
    return 0;
}

} // namespace
} // namespace vk

int main() {
    return vk::bench(2) | vk::bench(4);
}
