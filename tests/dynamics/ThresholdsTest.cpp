#include <gtest/gtest.h>

#include "core/TrainStatus.h"
#include "dynamics/Class47.h"
#include "dynamics/Motion.h"
#include "support/TestGame.h"
#include "support/Trains.h"

namespace vk {
namespace {

// How many numbers the game's generator gave out since `before`.
int drawsSince(Random before, const Random& now) {
    for (int n = 0; n < 16; ++n) {
        if (before.state() == now.state()) return n;
        before.next();
    }
    return -1;
}

// Below 15 mph under high generator current every tick draws for wheel slip,
// though only a train below 0.7 mph can slip: the draw keeps the sequence of
// the random numbers the same whatever the speed.
TEST(Class47Slip, OneDrawATickUnderHighCurrentBelowFifteenMph) {
    struct Case {
        Real mph;
        Int16 notch;
        int draws;
        bool canSlip;
    };
    for (const Case& c :
         {Case{0, 5, 1, true}, Case{0.69, 5, 1, true}, Case{0.7, 5, 1, false}, Case{5, 5, 1, false},
          Case{5, 3, 1, false}, Case{5, 2, 0, false}, Case{14.4, 5, 1, false},
          Case{14.4, 4, 0, false}, Case{14.6, 5, 0, false}, Case{30, 5, 0, false}}) {
        SCOPED_TRACE(std::to_string(c.mph) + " mph, notch " + std::to_string(c.notch));
        test::TestGame g;
        SimState& s = g.state();
        test::useClass47Train(s);
        g.game.rng.seed(99);
        int slips = 0;
        for (int tick = 0; tick < 200; ++tick) {
            s.trainSpeed = c.mph;
            s.speedMphInt = roundedSpeed(c.mph);
            s.powerNotch = c.notch;
            s.statusCode = 0;
            const Random before = g.game.rng;
            const int draw = class47DrawsWheelSlip(s) ? g.game.random(30) : noWheelSlip;
            class47Curve(s);
            class47Limits(s, draw);
            ASSERT_EQ(drawsSince(before, g.game.rng), c.draws) << "tick " << tick;
            slips += s.statusCode == status::WheelSlip;
        }
        // Notch 5 at a stand slips whatever the draw; a moving train never does.
        EXPECT_EQ(slips > 0, c.canSlip);
    }
}

// The brake holds a train whose speed it brings down to 0.8 mph or less in a
// tick: the speed is set to 0 and the train does not move. Searching the
// starting speeds finds the edge: the slowest train the brake does not hold
// leaves the tick just above 0.8 mph.
TEST(MotionHold, TheBrakeHoldsATrainItSlowsTo0Point8MphOrLess) {
    Real slowestUnheld = 1e9;
    Real fastestHeldStart = -1;
    for (int i = 0; i <= 3000; ++i) {
        SimState s;
        s.locoType = locoTypeClass47;
        s.stockType = 1;
        s.trainMass = 321;
        s.clockRate = 1;
        s.brakeStep = 1;
        s.trainPosition = 10.0;
        const Real start = 0.5 + i * 0.0005; // 0.5 to 2.0 mph
        s.trainSpeed = start;
        s.trainResistance = 0;
        moveTrain(s);
        if (s.trainSpeed == 0) {
            ASSERT_EQ(s.trainPosition, 10.0) << start;
            fastestHeldStart = start;
        } else {
            ASSERT_GT(s.trainSpeed, 0.8) << start;
            ASSERT_GT(s.trainPosition, 10.0);
            slowestUnheld = std::min(slowestUnheld, s.trainSpeed);
            ASSERT_GT(start, fastestHeldStart) << "held only below the edge";
        }
    }
    ASSERT_GT(fastestHeldStart, 0);
    EXPECT_LT(slowestUnheld, 0.8 + 0.001);

    // Under power stronger than the brake the train is not held at all.
    SimState s;
    s.locoType = locoTypeClass47;
    s.stockType = 1;
    s.trainMass = 321;
    s.clockRate = 1;
    s.brakeStep = 1;
    s.trainSpeed = 0.5;
    s.tractiveForce = 30;
    moveTrain(s);
    EXPECT_GT(s.trainSpeed, 0.5);
}

} // namespace
} // namespace vk
