// Whole-run stories: a player's hand (the hook), a script and the autopilot
// share the controls, the way the runner lets them.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "support/ScratchDir.h"
#include "stories/Story.h"
#include "support/ReferenceImage.h"

namespace vk::test {
namespace {

namespace fs = std::filesystem;

bool inCab(const SimState& s) {
    return s.lastWallSecond != 0 && !s.stopReached && !s.quitRequested;
}

TEST(Stories, SaveInMidRunQuitThenContinueAndFinish) {
    ScratchDir dir("story-save");
    double quitPosition = 0;
    double quitClock = 0;
    {
        // Mid-run at speed, the player takes the controls, saves and quits.
        Story first({12, 0, 0, 0}, run::AutopilotPlan{1, 1});
        first.autopilotFromStart();
        bool quit = false;
        first.hook = [&](Story& story) {
            const SimState& s = story.state();
            if (!quit && inCab(s) && s.trainPosition > 30 && s.trainSpeed > 40) {
                quit = true;
                story.setDriving(false);
                story.press('Q');
                story.pressLater('Y', 1); // save the present position
                story.pressLater('Y', 4); // really quit
                for (int i = 0; i < 4; ++i)
                    story.pressLater('C', 10 + 5 * i); // the inspector's report
            }
            return quit;
        };
        run::Outcome outcome = first.run();
        ASSERT_TRUE(quit) << first.summary();
        EXPECT_EQ(outcome.kind, run::Outcome::Kind::Quit) << first.summary();
        quitPosition = first.state().trainPosition;
        quitClock = first.state().simClock;
    }
    ASSERT_TRUE(fs::exists("VLRP.SAV"));

    // The next start: continue the saved game, then hand over to the autopilot.
    Story second({18, 30, 0, 0}, run::AutopilotPlan{1, 1});
    second.setScript("wait 1\n"
                     "key Y\n"
                     "wait 1\n"
                     "autopilot on\n");
    run::Outcome outcome = second.run();
    EXPECT_EQ(outcome.kind, run::Outcome::Kind::Completed) << second.summary();
    ASSERT_FALSE(second.ticks().empty());
    const TickRow& firstTick = second.ticks().front();
    // The continued run goes on from where the first one stopped.
    EXPECT_GE(firstTick.position, quitPosition);
    EXPECT_LT(firstTick.position, quitPosition + 0.25);
    EXPECT_GT(firstTick.clock, quitClock);
    EXPECT_LE(firstTick.clock, quitClock + 6);
    EXPECT_NEAR(second.ticks().back().position, 76.26, 0.03);
}

TEST(Stories, ScriptTakesTheControlsAtSpeedAndHandsThemBack) {
    ScratchDir dir("story-handover");
    Story story({7, 30, 0, 0}, run::AutopilotPlan{3, 2});
    // The player notches up for a few seconds in mid-run, then lets go.
    story.setScript("autopilot on\n"
                    "wait 240\n"
                    "autopilot off\n"
                    "key >\n"
                    "key >\n"
                    "wait 6\n"
                    "autopilot on\n");
    run::Outcome outcome = story.run();
    EXPECT_EQ(outcome.kind, run::Outcome::Kind::Completed) << story.summary();
    // The hand-over happened on the move.
    bool movingAtHandover = false;
    for (const TickRow& t : story.ticks()) {
        if (t.wall >= 240 && t.wall < 241) movingAtHandover = t.speed > 20;
    }
    EXPECT_TRUE(movingAtHandover);
}

TEST(Stories, QuitWithinHalfAMileEndsWithoutAReport) {
    ScratchDir dir("story-quit-early");
    Story story({12, 0, 0, 0}, run::AutopilotPlan{1, 1});
    story.autopilotFromStart();
    bool quit = false;
    story.hook = [&](Story& st) {
        const SimState& s = st.state();
        if (!quit && inCab(s) && s.trainPosition > 0.05) {
            quit = true;
            st.setDriving(false);
            st.press('Q');
            st.pressLater('N', 1); // no save
            st.pressLater('Y', 2); // really quit
            st.handsOff();         // a report would now wait for C until the idle limit
        }
        return quit;
    };
    run::Outcome outcome = story.run();
    ASSERT_TRUE(quit);
    EXPECT_EQ(outcome.kind, run::Outcome::Kind::Quit) << story.summary();
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_LT(story.state().trainPosition, 0.5);
    EXPECT_FALSE(fs::exists("VLRP.SAV"));
}

TEST(Stories, FinalReportShowsTheRating) {
    ScratchDir dir("story-final-report");
    Story story({12, 0, 0, 0}, run::AutopilotPlan{1, 1});
    story.autopilotFromStart();
    double finalSince = -1;
    bool pictured = false;
    story.hook = [&](Story& st) {
        const SimState& s = st.state();
        if (!(s.quitRequested && s.stopReached)) return false;
        if (finalSince < 0) finalSince = st.now();
        // Let the report finish its messages before looking at it.
        if (st.now() < finalSince + 30) return true;
        if (!pictured) {
            pictured = true;
            expectMatchesReference(st.screen(), "stories/final-report");
        }
        return false; // the autopilot presses C
    };
    run::Outcome outcome = story.run();
    EXPECT_TRUE(pictured);
    EXPECT_EQ(outcome.kind, run::Outcome::Kind::Completed) << story.summary();
}

TEST(Stories, IgnoredAwsWarningAppliesTheBrakeAndCostsFivePoints) {
    ScratchDir dir("story-aws");
    Story story({12, 0, 0, 0}, run::AutopilotPlan{1, 1});
    story.autopilotFromStart();
    bool applied = false;
    // The autopilot's acknowledgements go unheard until the brake comes on.
    story.keyFilter = [&](int key) {
        if (story.state().statusCode == 11) applied = true;
        return applied || key != ' ' || story.state().awsState != 1;
    };
    run::Outcome outcome = story.run();
    const auto& ticks = story.ticks();
    auto hit =
        std::find_if(ticks.begin(), ticks.end(), [](const TickRow& t) { return t.status == 11; });
    ASSERT_NE(hit, ticks.end()) << "no AWS brake application";
    ASSERT_GE(hit - ticks.begin(), 4);
    // Four ticks of horn, then on the fifth the emergency brake and 5 points.
    for (auto t = hit - 4; t != hit; ++t) {
        EXPECT_EQ(t->aws, 1);
        EXPECT_EQ(t->status, 12); // "AWS warning"
    }
    EXPECT_EQ(hit->brake, 5);
    EXPECT_EQ(hit->aws, 0);
    EXPECT_EQ((hit - 1)->score - hit->score, 5);
    const auto& tones = story.platform().toneLog();
    EXPECT_TRUE(
        std::any_of(tones.begin(), tones.end(), [](const ToneEvent& e) { return e.hz == 440; }));
    // The run goes on: the driver recovers and finishes.
    EXPECT_EQ(outcome.kind, run::Outcome::Kind::Completed) << story.summary();
}

TEST(Stories, PassingARedSignalEndsOnTheBreachScreen) {
    ScratchDir dir("story-red");
    // This start time draws a signal that stays red until the train is close.
    Story story({23, 59, 30, 0}, run::AutopilotPlan{3, 2});
    story.autopilotFromStart();
    bool takenOver = false;
    bool pictured = false;
    story.hook = [&](Story& st) {
        const SimState& s = st.state();
        if (!s.breachReason.empty()) {
            if (!pictured) {
                pictured = true;
                expectMatchesReference(st.screen(), "stories/red-signal-breach");
                st.press(' ');
            }
            return true;
        }
        if (takenOver && s.signalAspect != 3) {
            takenOver = false; // it cleared after all: wait for another
            st.setDriving(true);
        }
        if (!takenOver && inCab(s) && s.departureTime == 0 && s.signalAspect == 3 &&
            s.nextSignalPos != s.nextStopPos && s.nextSignalPos - s.trainPosition < 0.19 &&
            s.trainSpeed > 3) {
            takenOver = true;
            st.setDriving(false);
            for (int b = s.brakeStep; b > 0; --b)
                st.press('Z');
            for (int p = s.powerNotch; p < 5; ++p)
                st.press('>');
        }
        if (takenOver && s.awsState == 1) st.press(' ');
        return takenOver;
    };
    run::Outcome outcome = story.run();
    EXPECT_TRUE(pictured);
    EXPECT_EQ(outcome.kind, run::Outcome::Kind::Breach) << story.summary();
    EXPECT_EQ(outcome.reason, "Over-running a signal at danger");
}

} // namespace
} // namespace vk::test
