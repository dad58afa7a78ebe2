/*
 * Checks that declaring a major breach shows its screen, waits for a key, then shuts down graphics
 * and sound and leaves by a ProgramExit with code 0, and that the reasons are worded as expected.
 */
#include <gtest/gtest.h>

#include "assessment/GameStart.h"
#include "assessment/Ledger.h"
#include "assessment/MajorBreach.h"
#include "assessment/Snapshot.h"
#include "support/ReferenceImage.h"
#include "support/TestGame.h"

namespace vk {
namespace {

TEST(MajorBreach, ScreenWaitsThenEndsTheProgramWithCodeZero) {
    test::TestGame t;
    test::startProgram(t);
    t.state().lineSpeedExcessText = "25";
    t.platform.soundOn(440); // the AWS horn was sounding
    // The source copies the screen before it gives the space, as the screen is already closed when
    // the exception is caught.
    test::SnapshotSource source({' '});
    t.platform.setInputSource(&source);

    // Stays -1, and so fails, if no exit is thrown.
    int code = -1;
    try {
        declareBreach(t.game, overspeedBreachReason(t.state()));
    } catch (const ProgramExit& e) {
        code = e.code;
    }
    EXPECT_EQ(code, 0);
    EXPECT_EQ(t.state().breachReason, "Exceeding line speed by 25 mph");
    EXPECT_FALSE(t.platform.graphicsOpen());
    EXPECT_EQ(t.platform.soundHz(), 0);
    ASSERT_EQ(source.count(), 1u);
    test::expectMatchesReference(source.shot(0), "assessment/major-breach");
}

TEST(MajorBreach, ReasonTexts) {
    EXPECT_EQ(breach::startedBeforeRightAway, "Starting before guard has given \"Right away\"");
    SimState s;
    s.lineSpeedExcessText = "104";
    EXPECT_EQ(overspeedBreachReason(s), "Exceeding line speed by 104 mph");
}

} // namespace
} // namespace vk
