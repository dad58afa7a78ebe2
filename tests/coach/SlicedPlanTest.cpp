// The plan in slices (as the web page, which has no threads, makes it
// between frames): whatever the size of the slices, the same plan and the
// same advice, bit for bit, as the plan made in one call; and a slice does
// no more than its share of the work.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ServiceSetUp.h"
#include "coach/Coach.h"
#include "coach/Planner.h"
#include "route/Allocation.h"
#include "route/RouteContent.h"
#include "route/Services.h"
#include "stories/Story.h"
#include "support/AllocationCounter.h"
#include "support/TestGame.h"

namespace vk {
namespace {

using test::setUpService;

bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Everything a plan gives a caller, for comparison.
struct PlanPrint {
    coach::Planner::Result r;
    int solves = 0;
    std::vector<float> speeds, kwh;
    std::vector<int> advice; // the control at points along the section and speeds
};

PlanPrint printOf(const coach::Planner& p, const coach::Planner::Result& r,
                  const coach::TrainModel& train, double v0) {
    PlanPrint out;
    out.r = r;
    out.solves = p.solves();
    out.speeds.resize(4096);
    out.kwh.resize(4096);
    std::vector<coach::Control> controls(4096);
    const int n = p.trajectory(train, v0, out.speeds.data(), out.kwh.data(), controls.data(), 4096);
    out.speeds.resize(static_cast<std::size_t>(n));
    out.kwh.resize(static_cast<std::size_t>(n));
    const coach::Track& t = p.track();
    for (int k = 0; k <= 40; ++k) {
        const double mile = t.from + (t.to() - t.from) * k / 40.0;
        for (double v : {0.0, 23.5, 61.0, 97.3}) {
            const coach::Control c = p.advise(mile, v);
            out.advice.push_back(c.notch * 100 + c.brake * 10 + (c.hold ? 1 : 0));
        }
    }
    return out;
}

void expectSame(const PlanPrint& a, const PlanPrint& b, const std::string& what) {
    EXPECT_EQ(a.r.feasible, b.r.feasible) << what;
    EXPECT_EQ(a.r.onTime, b.r.onTime) << what;
    EXPECT_TRUE(sameBits(a.r.lambda, b.r.lambda)) << what;
    EXPECT_TRUE(sameBits(a.r.energyKwh, b.r.energyKwh)) << what;
    EXPECT_TRUE(sameBits(a.r.seconds, b.r.seconds)) << what;
    EXPECT_EQ(a.solves, b.solves) << what;
    EXPECT_EQ(a.speeds, b.speeds) << what;
    EXPECT_EQ(a.kwh, b.kwh) << what;
    EXPECT_EQ(a.advice, b.advice) << what;
}

// Sections of every kind the planner searches differently: the longest
// (a coarse search first), a short one, as early as possible, a time that
// cannot be kept, and a start at speed.
TEST(SlicedPlan, EverySliceSizeGivesTheOneCallPlanBitForBit) {
    struct Case {
        const char* name;
        int service, power;
        double from, to, v0, slack; // allowed: the fastest run times slack (0: as early)
    };
    const Case cases[] = {
        {"longest, service 2", 2, 1, 0.0, 76.26, 0, 1.1},
        {"longest, service 4", 4, 2, 0.0, 76.26, 0, 1.05},
        {"short", 1, 1, 27.47, 31.85, 0, 1.15},
        {"as early as possible", 3, 2, 0.0, 27.47, 0, 0},
        {"cannot be kept", 1, 1, 0.0, 27.47, 0, 0.8},
        {"at speed", 1, 1, 10.0, 27.47, 70, 1.1},
    };
    for (const Case& c : cases) {
        test::TestGame t;
        setUpService(t, c.service, c.power);
        const coach::TrainModel train = coach::trainModelOf(t.game.state);
        const coach::Grid grid = coach::gridFor(c.to - c.from);
        const coach::Track track = coach::trackOf(t.game.state, c.from, c.to, grid.step);
        double allowed = 0;
        if (c.slack > 0) {
            coach::Planner fastest(grid);
            allowed = fastest.plan(train, track, c.v0, 0).seconds * c.slack;
        }
        coach::Planner whole(grid);
        const PlanPrint want = printOf(whole, whole.plan(train, track, c.v0, allowed), train, c.v0);
        ASSERT_TRUE(want.r.feasible) << c.name;
        for (long cells : {1L, 333L, 20000L, 1L << 40}) {
            coach::Planner sliced(grid);
            // A plan made before, of another section, must leave nothing behind.
            sliced.plan(train, coach::trackOf(t.game.state, 0, 3, 0.05), 0, 400);
            const int before = sliced.solves();
            sliced.begin(train, track, c.v0, allowed);
            EXPECT_TRUE(sliced.planning());
            // The tables are sized at begin: the steps allocate nothing.
            test::allocationCount = 0;
            test::allocationCounting = true;
            long steps = 1;
            while (!sliced.step(cells))
                ++steps;
            test::allocationCounting = false;
            EXPECT_EQ(test::allocationCount, 0) << c.name << ", slices of " << cells;
            EXPECT_FALSE(sliced.planning());
            PlanPrint got = printOf(sliced, sliced.result(), train, c.v0);
            got.solves -= before;
            expectSame(want, got, std::string(c.name) + ", slices of " + std::to_string(cells));
            // Slices of a row or so: at least a step a row of every pass.
            if (cells == 1) {
                EXPECT_GE(steps, static_cast<long>(sliced.finePasses() - before) * track.steps)
                    << c.name;
            }
            if (cells == 1L << 40) {
                EXPECT_EQ(steps, 1) << c.name;
            }
        }
    }
}

// The coach over whole runs, once with each tick whole and once with its
// plans in slices finished before the next tick: the same advice every tick.
class TwoCoaches : public TickObserver {
public:
    explicit TwoCoaches(long cells) : cells_(cells) {}
    void afterDrivingChecks(const Game& game) override {
        const SimState& s = game.state;
        whole.observe(s);
        if (!sliced.observe(s, cells_)) {
            ++slicedTicks;
            EXPECT_TRUE(sliced.busy());
            while (!sliced.finish(s, cells_))
                ++slices;
        }
        const coach::Advice& a = whole.advice();
        const coach::Advice& b = sliced.advice();
        const bool same =
            a.valid == b.valid && a.deferred == b.deferred && a.notch == b.notch &&
            a.brake == b.brake && a.braking == b.braking && a.onTime == b.onTime &&
            std::strcmp(a.textView(), b.textView()) == 0 &&
            sameBits(a.forecastSeconds, b.forecastSeconds) && sameBits(a.kwhSoFar, b.kwhSoFar) &&
            sameBits(a.kwhPlanned, b.kwhPlanned) && whole.changed() == sliced.changed();
        if (!same) ++differing;
        if (a.valid) ++advised;
    }
    coach::Coach whole, sliced;
    int slicedTicks = 0, differing = 0, advised = 0;
    long slices = 0;

private:
    long cells_;
};

TEST(SlicedPlan, TheCoachSaysTheSameEveryTickWithItsPlansInSlices) {
    struct Case {
        int service, power;
        long cells;
    };
    // Service 2 runs non-stop (the longest plan); service 1 stops twice.
    for (const Case& c : {Case{2, 1, 5000}, Case{1, 1, 1}}) {
        run::AutopilotPlan plan{c.service, c.power, 6};
        test::Story story(TimeOfDay{9, 13, 27, 0}, plan);
        story.autopilotFromStart();
        TwoCoaches coaches(c.cells);
        story.testGame().game.hub.add(&coaches);
        EXPECT_EQ(story.run().kind, run::Outcome::Kind::Completed);
        story.testGame().game.hub.remove(&coaches);
        SCOPED_TRACE("service " + std::to_string(c.service));
        EXPECT_GT(coaches.advised, 300);
        EXPECT_GT(coaches.slicedTicks, 0);
        EXPECT_GT(coaches.slices, coaches.slicedTicks);
        EXPECT_EQ(coaches.whole.plans(), coaches.sliced.plans());
        EXPECT_EQ(coaches.differing, 0);
    }
}

} // namespace
} // namespace vk
