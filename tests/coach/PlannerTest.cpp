// The planner against a fine-grid reference: on real sections and on
// synthetic tracks, the plan followed in fine steps uses no more than 2%
// more traction energy than the reference's optimum at the same arrival time.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ServiceSetUp.h"
#include "coach/Coach.h"
#include "coach/Planner.h"
#include "coach/Reference.h"
#include "route/Allocation.h"
#include "route/RouteContent.h"
#include "route/Services.h"
#include "support/TestGame.h"
#include "support/Trains.h"

namespace vk {
namespace {

struct Section {
    int service;
    int power;
    double from;
    double to;
};

using test::setUpService;

TEST(Planner, RealSectionsComeWithinTwoPercentOfTheReference) {
    const Section sections[] = {{1, 1, 0.0, 27.47}, {1, 1, 27.47, 31.85}, {3, 2, 0.0, 27.47}};
    for (const Section& sec : sections) {
        test::TestGame t;
        setUpService(t, sec.service, sec.power);
        const coach::TrainModel train = coach::trainModelOf(t.game.state);
        coach::Planner planner;
        const coach::Track track = coach::trackOf(t.game.state, sec.from, sec.to, 0.05);
        const coach::Planner::Result fast = planner.plan(train, track, 0, 0);
        ASSERT_TRUE(fast.feasible);
        const double allowed = fast.seconds * 1.12;
        auto t0 = std::chrono::steady_clock::now();
        const coach::Planner::Result r = planner.plan(train, track, 0, allowed);
        auto t1 = std::chrono::steady_clock::now();
        const coach::Planner::Result followed = planner.follow(train, 0, 20);
        ASSERT_TRUE(followed.feasible);
        const coach::ReferenceResult ref = coach::referenceOptimum(
            train, coach::trackOf(t.game.state, sec.from, sec.to, 0.01), followed.seconds);
        std::printf(
            "%.2f-%.2f: fastest %.0f s, allowed %.0f, plan %.0f s %.1f kWh, followed %.0f s "
            "%.1f kWh, reference %.0f s %.1f kWh, ratio %.4f, %lld ms\n",
            sec.from, sec.to, fast.seconds, allowed, r.seconds, r.energyKwh, followed.seconds,
            followed.energyKwh, ref.seconds, ref.energyKwh, followed.energyKwh / ref.energyKwh,
            static_cast<long long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(t1 - t0).count()));
        EXPECT_LE(followed.energyKwh, ref.energyKwh * 1.02);
    }
}

// The longest section plans on the coarser grid for long runs; it costs
// next to nothing against the finer one at the same time allowed.
TEST(Planner, TheLongSectionGridLosesUnderOnePercent) {
    for (int service : {2, 4}) {
        test::TestGame t;
        setUpService(t, service, service == 4 ? 2 : 1);
        const SimState& s = t.game.state;
        const coach::TrainModel train = coach::trainModelOf(s);
        const coach::Grid coarse = coach::gridFor(76.27);
        ASSERT_GT(coarse.step, 0.05);
        coach::Planner fine({0.05, 1.0});
        coach::Planner longGrid(coarse);
        const coach::Track fineTrack = coach::trackOf(s, 0, 76.26, 0.05);
        const double allowed = fine.plan(train, fineTrack, 0, 0).seconds * 1.1;
        fine.plan(train, fineTrack, 0, allowed);
        longGrid.plan(train, coach::trackOf(s, 0, 76.26, coarse.step), 0, allowed);
        const coach::Planner::Result a = fine.follow(train, 0, 20);
        const coach::Planner::Result b = longGrid.follow(train, 0, 40);
        std::printf("service %d: grid 0.05 %.0f s %.1f kWh, grid %.2f %.0f s %.1f kWh\n", service,
                    a.seconds, a.energyKwh, coarse.step, b.seconds, b.energyKwh);
        ASSERT_TRUE(a.feasible && b.feasible);
        EXPECT_LE(b.seconds, a.seconds + 20);
        EXPECT_LE(b.energyKwh, a.energyKwh * 1.01);
    }
}

// A time that cannot be kept gives the earliest plan, marked so; odd tracks
// and starts give a plan or none, never a hang.
TEST(Planner, ImpossibleTimesAndOddTracksEndWithAnAnswer) {
    SimState s;
    test::useClass47Train(s);
    const coach::TrainModel train = coach::trainModelOf(s);
    coach::Track t;
    t.step = 0.05;
    t.steps = 100;
    t.limit.assign(100, 60.0f);
    t.gradient.assign(100, 0);
    coach::Planner planner;
    const coach::Planner::Result fast = planner.plan(train, t, 0, 0);
    ASSERT_TRUE(fast.feasible);
    EXPECT_FALSE(fast.onTime);
    const coach::Planner::Result late = planner.plan(train, t, 0, fast.seconds / 2);
    EXPECT_TRUE(late.feasible);
    EXPECT_FALSE(late.onTime) << "as early as possible";
    EXPECT_NEAR(late.seconds, fast.seconds, 1.0);
    // A little over the limit: the plan brakes back under it; far over it
    // (15 mph over with 0.05 miles to go under): no plan, the driver's own.
    EXPECT_TRUE(planner.plan(train, t, 61, 600).feasible);
    EXPECT_FALSE(planner.plan(train, t, 75, 600).feasible);
    coach::Track shortTrack = t;
    shortTrack.steps = 1;
    shortTrack.limit.assign(1, 60.0f);
    shortTrack.gradient.assign(1, 0);
    const coach::Planner::Result tooFast = planner.plan(train, shortTrack, 60, 100);
    EXPECT_FALSE(tooFast.feasible) << "60 mph cannot stand within 0.05 miles";
    const coach::Control c = planner.advise(0.01, 60);
    EXPECT_GT(c.brake, 0) << "off the plan: the brake";
    // A line steeper than the starting effort can climb (1 in 10).
    coach::Track wall = t;
    wall.gradient.assign(100, 10);
    EXPECT_FALSE(planner.plan(train, wall, 0, 600).feasible);
}

// Synthetic lines of 8 miles: the shapes where the optimum's structure shows.
coach::Track syntheticTrack(const char* shape) {
    coach::Track t;
    t.from = 0;
    t.step = 0.05;
    t.steps = 160;
    t.limit.assign(160, 88.0f);
    t.gradient.assign(160, 0);
    const std::string s(shape);
    for (int i = 0; i < 160; ++i) {
        const double mile = i * t.step;
        if (s == "climb" && mile > 1.0) t.gradient[static_cast<std::size_t>(i)] = 150;
        if (s == "dip") t.gradient[static_cast<std::size_t>(i)] = mile < 4 ? -120 : 120;
        if (s == "restriction" && mile >= 3.5 && mile < 4.5)
            t.limit[static_cast<std::size_t>(i)] = 38;
    }
    return t;
}

coach::Track refined(const coach::Track& t, int factor) {
    coach::Track f;
    f.from = t.from;
    f.steps = t.steps * factor;
    f.step = t.step / factor;
    for (int i = 0; i < f.steps; ++i) {
        f.limit.push_back(t.limit[static_cast<std::size_t>(i / factor)]);
        f.gradient.push_back(t.gradient[static_cast<std::size_t>(i / factor)]);
    }
    return f;
}

TEST(Planner, SyntheticTracksComeWithinTwoPercentOfTheReference) {
    SimState s;
    test::useClass47Train(s);
    const coach::TrainModel train = coach::trainModelOf(s);
    for (const char* shape : {"flat", "climb", "dip", "restriction"}) {
        SCOPED_TRACE(shape);
        const coach::Track track = syntheticTrack(shape);
        coach::Planner planner;
        const coach::Planner::Result fast = planner.plan(train, track, 0, 0);
        ASSERT_TRUE(fast.feasible);
        const coach::Planner::Result r = planner.plan(train, track, 0, fast.seconds * 1.15);
        ASSERT_TRUE(r.onTime);
        const coach::Planner::Result followed = planner.follow(train, 0, 20);
        ASSERT_TRUE(followed.feasible);
        EXPECT_LE(followed.seconds, fast.seconds * 1.15 + 15);
        const coach::ReferenceResult ref =
            coach::referenceOptimum(train, refined(track, 5), followed.seconds);
        ASSERT_TRUE(ref.feasible);
        std::printf("%s: fastest %.0f s, followed %.0f s %.2f kWh, reference %.0f s %.2f kWh, "
                    "ratio %.4f\n",
                    shape, fast.seconds, followed.seconds, followed.energyKwh, ref.seconds,
                    ref.energyKwh, followed.energyKwh / ref.energyKwh);
        EXPECT_LE(followed.energyKwh, ref.energyKwh * 1.02);
        // The saving is real: well under the fastest run's energy.
        EXPECT_LT(followed.energyKwh, fast.energyKwh * 0.9);
    }
}

// The plain driver's pace the eco autopilot plans to: never quicker than the
// fastest plan (the same train and limits), not far behind it on open line,
// held back by close signals (it plans to stop two beyond a clear one), and
// with time in hand it arrives about a minute before the booked time.
TEST(Planner, ThePlainDriversPaceIsAFastRunHeldBackBySignalsAndTheTimetable) {
    SimState s;
    test::useClass47Train(s);
    const coach::TrainModel train = coach::trainModelOf(s);
    std::vector<double> scratch;
    for (const char* shape : {"flat", "climb", "dip", "restriction"}) {
        SCOPED_TRACE(shape);
        const coach::Track track = syntheticTrack(shape);
        coach::Planner planner;
        const coach::Planner::Result fast = planner.plan(train, track, 0, 0);
        ASSERT_TRUE(fast.feasible);
        const double open = coach::plainDriverSeconds(train, track, 0, 0, 0, scratch, nullptr, 0);
        EXPECT_GE(open, fast.seconds - 5);
        EXPECT_LE(open, fast.seconds * 1.1);
        // At the multiplier of six it decides once in six seconds at speed,
        // as the autopilot does: the same run within a few seconds.
        const double coarse =
            coach::plainDriverSeconds(train, track, 0, 0, 0, scratch, nullptr, 0, 6);
        EXPECT_NEAR(coarse, open, 0.02 * open);
        // Signals every quarter mile: two beyond is half a mile, short of
        // the braking distance from 88 mph.
        std::vector<double> signals;
        for (double m = 0.25; m < 9; m += 0.25)
            signals.push_back(m);
        const double close = coach::plainDriverSeconds(
            train, track, 0, 0, 0, scratch, signals.data(), static_cast<int>(signals.size()));
        EXPECT_GT(close, open * 1.1);
        // Booked 700 s from now (a clock time of 1000 s), more than the fast
        // run needs: it holds back to arrive before the booked time, not
        // long before (and never crawls: 30 mph at least).
        const double booked =
            coach::plainDriverSeconds(train, track, 0, 1000, 1000 + 700, scratch, nullptr, 0);
        std::printf("%s: fastest plan %.0f s, plain %.0f s (six-second ticks %.0f s), close "
                    "signals %.0f s, booked 700 s: %.0f s\n",
                    shape, fast.seconds, open, coarse, close, booked);
        EXPECT_GT(booked, open + 60);
        EXPECT_LE(booked, 700 - 20);
        // From speed, and on a track of one step: an answer, never a hang.
        EXPECT_LT(coach::plainDriverSeconds(train, track, 60, 0, 0, scratch, nullptr, 0), open);
    }
    coach::Track one = syntheticTrack("flat");
    one.steps = 1;
    const double t = coach::plainDriverSeconds(train, one, 0, 0, 0, scratch, nullptr, 0);
    EXPECT_GT(t, 0);
    EXPECT_LT(t, 200);
    one.steps = 0;
    EXPECT_EQ(coach::plainDriverSeconds(train, one, 0, 0, 0, scratch, nullptr, 0), 0);
}

} // namespace
} // namespace vk
