// A whole run quit while standing at a stop: the stop's inspector's report
// has judged the leg, and the quit report only rates the run.

#include <gtest/gtest.h>

#include "stories/Story.h"
#include "support/ScratchDir.h"

namespace vk::test {
namespace {

TEST(QuitAtAStop, TheLegIsJudgedOnce) {
    ScratchDir dir("story-quit-at-stop");
    Story story({12, 0, 0, 0}, run::AutopilotPlan{1, 1});
    story.autopilotFromStart();
    double heldSince = -1;
    bool quit = false;
    int scoreAtTheStop = 0;
    story.hook = [&](Story& st) {
        const SimState& s = st.state();
        if (quit) return true;
        // Stand ten minutes of wall time after the right away at the origin,
        // so that the first stop is reached late.
        if (s.currentStopIndex == 1 && s.displayMode == 11 && heldSince < 0) heldSince = st.now();
        if (heldSince >= 0 && st.now() < heldSince + 600) return true;
        // Standing at the first stop after its report, departure pending.
        if (s.currentStopIndex > 1 && s.departureTime != 0 && s.trainSpeed == 0 &&
            !s.quitRequested && s.lastWallSecond != 0) {
            quit = true;
            scoreAtTheStop = s.score;
            st.setDriving(false);
            st.press('Q');
            st.pressLater('N', 1);  // no save
            st.pressLater('Y', 2);  // really quit
            st.pressLater('C', 20); // the inspector's report
            return true;
        }
        return false;
    };
    const run::Outcome outcome = story.run();
    ASSERT_TRUE(quit) << story.summary();
    EXPECT_EQ(outcome.kind, run::Outcome::Kind::Quit) << story.summary();
    ASSERT_LT(scoreAtTheStop, 100) << "the stop's report should have taken points";
    EXPECT_EQ(story.state().score, scoreAtTheStop) << story.summary();
}

} // namespace
} // namespace vk::test
