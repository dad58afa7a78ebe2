// A forward run: a copy of the state at a departure, driven with the pure
// traction and motion alone (no platform, no rules, no generator) with the
// real run's controls, tick lengths and wheel-slip draws, stays on the real
// run's position and speed at every tick to the next stop.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "dynamics/Motion.h"
#include "dynamics/Traction.h"
#include "operations/LineOperations.h"
#include "stories/Story.h"

namespace vk {
namespace {

// What the real run did in one tick, seen right after its driving checks.
struct RealTick {
    Real position = 0;
    Real speed = 0;
    Int16 notch = 0;
    Int16 brake = 0;
    Int16 seconds = 0;          // the tick's simulated seconds
    std::uint64_t rngAfter = 0; // the generator when the tick was over
    bool moving = false;
};

// Sees every tick before the story does, and keeps a copy of the whole state
// where a departure may begin.
class Recorder : public TickObserver {
public:
    Recorder() = default;
    void afterDrivingChecks(const Game& game) override {
        const SimState& s = game.state;
        RealTick t;
        t.position = s.trainPosition;
        t.speed = s.trainSpeed;
        t.notch = s.powerNotch;
        t.brake = s.brakeStep;
        t.seconds = s.effectiveClockRate;
        t.rngAfter = game.rng.state();
        t.moving = s.trainSpeed != 0;
        ticks.push_back(t);
        // The last standing tick before the train moves: a departure.
        if (t.moving && stand_) departures.push_back(std::move(stand_));
        if (!t.moving) stand_ = std::make_unique<Departure>(ticks.size() - 1, s);
    }

    struct Departure {
        Departure(std::size_t at, const SimState& s) : tick(at), state(s) {}
        std::size_t tick; // the last standing tick
        SimState state;
    };
    std::vector<RealTick> ticks;
    std::vector<std::unique_ptr<Departure>> departures;

private:
    std::unique_ptr<Departure> stand_;
};

struct RunCase {
    int service;
    int power;
    TimeOfDay start;
};

class ForwardRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(ForwardRun, MatchesTheRealRunTickByTickFromEachDepartureToTheNextStop) {
    const RunCase c = GetParam();
    test::Story story(c.start, run::AutopilotPlan{c.service, c.power, 6});
    story.autopilotFromStart();
    Recorder recorder;
    story.testGame().game.hub.add(&recorder);
    ASSERT_EQ(story.run().kind, run::Outcome::Kind::Completed) << story.summary();
    ASSERT_GE(recorder.departures.size(), 1u);

    int sections = 0;
    for (const auto& d : recorder.departures) {
        SimState& s = d->state;
        std::size_t k = d->tick + 1;
        SCOPED_TRACE(::testing::Message() << "departure at mile " << s.trainPosition);
        ASSERT_LT(d->tick + 1, recorder.ticks.size());
        for (; k < recorder.ticks.size(); ++k) {
            const RealTick& real = recorder.ticks[k];
            s.powerNotch = real.notch;
            s.brakeStep = real.brake;
            Random draws;
            draws.setState(recorder.ticks[k - 1].rngAfter);
            const int slip = tractionDrawsWheelSlip(s) ? draws.random(30) : noWheelSlip;
            tractionStep(s, slip);
            moveTrain(s, real.seconds);
            gradientStep(s); // the gradient cursor on the copy, as the rules move it
            ASSERT_EQ(s.trainPosition, real.position) << "tick " << k;
            ASSERT_EQ(s.trainSpeed, real.speed) << "tick " << k;
            if (!real.moving) break; // at the next stop
        }
        ++sections;
    }
    // Service 1 calls twice before Peterborough; a stand at a red signal
    // starts a section of its own.
    EXPECT_GE(sections, c.service == 1 ? 3 : 1);
}

INSTANTIATE_TEST_SUITE_P(WholeRuns, ForwardRun,
                         ::testing::Values(RunCase{1, 1, {7, 30, 0, 0}},
                                           RunCase{2, 1, {9, 0, 0, 0}},
                                           RunCase{3, 2, {15, 0, 0, 0}},
                                           RunCase{4, 2, {18, 0, 0, 0}}),
                         [](const auto& info) {
                             return "Service" + std::to_string(info.param.service) + "Power" +
                                    std::to_string(info.param.power);
                         });

} // namespace
} // namespace vk
