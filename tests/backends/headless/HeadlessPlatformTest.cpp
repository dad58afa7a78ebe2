#include <gtest/gtest.h>

#include "backends/headless/HeadlessPlatform.h"

namespace vk {
namespace {

TEST(HeadlessClock, StartsAtTheGivenTimeAndMovesOnlyWhenTheGameWaits) {
    HeadlessPlatform p({23, 59, 58, 50});
    EXPECT_EQ(p.peekTimeOfDay().hours, 23);
    EXPECT_EQ(p.peekTimeOfDay().hundredths, 50);
    // Drawing and sound take no virtual time.
    p.surface().bar(0, 0, 100, 100);
    p.soundOn(440);
    p.present();
    EXPECT_EQ(p.elapsedMs(), 0);
    // A sleep takes exactly its length; a read of the clock one millisecond.
    p.sleepMs(1500);
    TimeOfDay t = p.timeOfDay();
    EXPECT_EQ(t.hours, 0); // past midnight: the day wraps
    EXPECT_EQ(t.minutes, 0);
    EXPECT_EQ(t.seconds, 0);
    EXPECT_EQ(t.hundredths, 0);
    EXPECT_EQ(p.elapsedMs(), 1501);
    EXPECT_DOUBLE_EQ(p.wallSeconds(), 1.501);
    p.sleepMs(-5); // nonsense sleeps take no time
    EXPECT_EQ(p.elapsedMs(), 1501);
}

TEST(HeadlessClock, BusyWaitsOnTheClockKeyboardAndMouseFinish) {
    HeadlessPlatform p;
    // A busy wait on the clock, as a delay taken from the time of day does it.
    int reads = 0;
    while (p.timeOfDay().seconds < 2)
        ++reads;
    EXPECT_EQ(reads, 2000);
    // A busy wait on the keyboard lets a key due later arrive.
    p.pushKey('A', 5.0);
    int polls = 0;
    while (!p.keyWaiting())
        ++polls;
    EXPECT_EQ(p.elapsedMs(), 5000);
    EXPECT_EQ(polls, 5000 - 2001);
    // ...and so does one on the mouse.
    p.pushClick(10, 20, 6.0);
    while (p.mousePresses().count == 0) {}
    EXPECT_EQ(p.elapsedMs(), 6000);
}

TEST(HeadlessInput, KeysWaitUntilReadInOrderAndNotBeforeTheirTime) {
    HeadlessPlatform p;
    p.pushKey('B', 1.0);
    p.pushText("xy"); // due now, so before B
    p.pushKey(keys::Enter, 1.0);
    EXPECT_TRUE(p.keyWaiting());
    EXPECT_EQ(p.readKey(), 'x');
    // A waiting key stays waiting however long the game looks elsewhere.
    p.sleepMs(60000);
    EXPECT_TRUE(p.keyWaiting());
    EXPECT_EQ(p.readKey(), 'y');
    EXPECT_EQ(p.readKey(), 'B');
    EXPECT_EQ(p.readKey(), keys::Enter);
    EXPECT_EQ(p.queuedKeys(), 0u);

    // A blocking read waits for a key due later.
    HeadlessPlatform q;
    q.pushKey('Z', 2.5);
    EXPECT_EQ(q.readKey(), 'Z');
    EXPECT_EQ(q.elapsedMs(), 2500);
}

TEST(HeadlessInput, MousePressesCountSinceTheLastQueryWithTheLastPosition) {
    HeadlessPlatform p;
    EXPECT_TRUE(p.mouseReset());
    p.pushClick(1, 2);
    p.pushClick(300, 200);
    p.pushClick(5, 5, 10.0); // not yet
    MousePresses m = p.mousePresses();
    EXPECT_EQ(m.count, 2);
    EXPECT_EQ(m.x, 300);
    EXPECT_EQ(m.y, 200);
    m = p.mousePresses();
    EXPECT_EQ(m.count, 0);
    EXPECT_EQ(m.x, 300); // the last press is still reported
    p.sleepMs(10000);
    EXPECT_EQ(p.mousePresses().count, 1);

    HeadlessPlatform none;
    none.setMousePresent(false);
    EXPECT_FALSE(none.mouseReset());
    none.pushClick(1, 2);
    EXPECT_EQ(none.mousePresses().count, 0);
    EXPECT_FALSE(none.mouseVisible());
}

TEST(HeadlessInput, MouseCursorFollowsTheDriversShowHideCounter) {
    HeadlessPlatform p;
    p.mouseReset();
    EXPECT_FALSE(p.mouseVisible()); // hidden after a reset
    p.mouseShow();
    EXPECT_TRUE(p.mouseVisible());
    p.mouseShow(); // the counter never goes above 0
    EXPECT_EQ(p.mouseCounter(), 0);
    p.mouseHide();
    p.mouseHide();
    p.mouseShow();
    EXPECT_FALSE(p.mouseVisible());
    p.mouseShow();
    EXPECT_TRUE(p.mouseVisible());
}

TEST(HeadlessInput, NoInputEndsAWaitAfterTenIdleVirtualMinutes) {
    HeadlessPlatform p;
    p.pushKey('A', 30.0);
    EXPECT_EQ(p.readKey(), 'A');
    // Counted from the last input, not from the start.
    try {
        p.readKey();
        FAIL() << "readKey returned without input";
    } catch (const NoInput&) {
        EXPECT_EQ(p.elapsedMs(), 30000 + 600000);
    }
    // Busy waits end the same way.
    HeadlessPlatform q;
    EXPECT_THROW(
        {
            while (!q.keyWaiting() && q.mousePresses().count == 0)
                q.sleepMs(100);
        },
        NoInput);
    EXPECT_GE(q.wallSeconds(), 600.0);
    EXPECT_LT(q.wallSeconds(), 601.0);
}

// A source that stays active until a set time, then gives one key.
struct LateSource : InputSource {
    double giveAt = 0;
    bool given = false;
    int polls = 0;
    void poll(HeadlessPlatform& p) override {
        ++polls;
        if (!given && p.wallSeconds() >= giveAt) {
            p.pushKey('K');
            given = true;
        }
    }
    bool active() const override { return !given; }
};

TEST(HeadlessInput, AnActiveSourceHoldsOffTheIdleLimitAndIsAskedOnEveryPoll) {
    HeadlessPlatform p;
    p.setStallLimitSeconds(0); // the page stays blank here; the stall limit has its own test
    LateSource source;
    source.giveAt = 1500.0; // longer than the idle limit
    p.setInputSource(&source);
    EXPECT_EQ(p.readKey(), 'K');
    EXPECT_GE(p.wallSeconds(), 1500.0);
    EXPECT_GT(source.polls, 1000);
    EXPECT_THROW(p.readKey(), NoInput); // the source is spent
    EXPECT_NEAR(p.wallSeconds(), 1500.0 + 600.0, 0.01);
}

// Presses a key every half second for ever, as a driver answering a screen
// with the wrong key would.
struct EndlessKeys : InputSource {
    double nextAt = 0;
    void poll(HeadlessPlatform& p) override {
        if (p.wallSeconds() >= nextAt) {
            p.pushKey('C');
            nextAt = p.wallSeconds() + 0.5;
        }
    }
    bool active() const override { return true; }
};

TEST(HeadlessInput, APageStandingStillEndsEndlessInputAfterTenVirtualMinutes) {
    struct Case {
        const char* what;
        double redrawEvery; // virtual seconds between redraws of the page
        bool newContent;    // a redraw shows something new
        double stallLimit;
        bool ends;
    };
    const Case cases[] = {
        {"never redrawn", 0, false, 600, true},
        {"redrawn the same", 1, false, 600, true},
        {"something new every minute", 60, true, 600, false},
        {"limit turned off", 0, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessPlatform p;
        p.setStallLimitSeconds(c.stallLimit);
        EndlessKeys source;
        p.setInputSource(&source);
        double nextRedraw = c.redrawEvery;
        int shown = 0;
        bool ended = false;
        try {
            // A screen that reads keys and takes none of them as its answer,
            // for at most half an hour.
            while (p.wallSeconds() < 1800) {
                p.readKey();
                if (c.redrawEvery > 0 && p.wallSeconds() >= nextRedraw) {
                    nextRedraw += c.redrawEvery;
                    if (c.newContent) ++shown;
                    p.surface().setFillStyle(1, shown % 2 == 0 ? White : Black);
                    p.surface().bar(0, 0, 7, 7);
                }
            }
        } catch (const NoInput&) {
            ended = true;
        }
        EXPECT_EQ(ended, c.ends);
        EXPECT_EQ(p.stalled(), c.ends);
        if (c.ends) {
            // Noticed within one look at the page (a tenth of the limit)
            // after ten minutes.
            EXPECT_GE(p.wallSeconds(), 600.0);
            EXPECT_LE(p.wallSeconds(), 661.0);
        }
    }
}

TEST(HeadlessPlatformMisc, SpeakerGraphicsTextAndExit) {
    HeadlessPlatform p;
    p.soundOn(440);
    p.soundOn(440); // renewed every tick: not a change
    p.sleepMs(250);
    p.soundOff();
    p.soundOn(0); // off again: nothing new
    ASSERT_EQ(p.toneLog().size(), 2u);
    EXPECT_EQ(p.toneLog()[0].hz, 440);
    EXPECT_DOUBLE_EQ(p.toneLog()[1].atWallSeconds, 0.25);
    EXPECT_EQ(p.toneLog()[1].hz, 0);

    std::string message;
    EXPECT_TRUE(p.openGraphics(message));
    EXPECT_TRUE(p.graphicsOpen());
    HeadlessPlatform broken;
    broken.failGraphics("no display");
    EXPECT_FALSE(broken.openGraphics(message));
    EXPECT_EQ(message, "no display");

    p.textLine("Graphics driver error");
    ASSERT_EQ(p.textLines().size(), 1u);
    p.soundOn(880);
    try {
        p.exitProgram(3);
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.code, 3);
    }
    EXPECT_EQ(p.soundHz(), 0); // the speaker does not outlive the program
}

} // namespace
} // namespace vk
