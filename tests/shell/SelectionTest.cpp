/*
 * Drives the choice of service, power and locomotive number from start to finish with queued keys
 * and clicks, then checks the run it leaves in the state. Input is queued before select() is
 * called, either at once or at a virtual time from later(), or is typed by an input source when
 * the screen reaches a wanted moment. Most tests end in expectRun, which ties the choice to its
 * headcode and power. The tests without a mouse use the same steps with the mouse reported absent.
 */
#include <memory>
#include <string>

#include "ShellFixture.h"
#include "display/Selection.h"
#include "game/StartValues.h"
#include "route/Allocation.h"
#include "route/RouteContent.h"
#include "shell/MessageLine.h"
#include "support/ReferenceImage.h"

namespace vk::test {
namespace {

// Where a click picks line n (from 1) of the service or power choice.
constexpr int serviceY(int n) {
    return 75 + 10 * (n - 1) + 3;
}
constexpr int powerY(int n) {
    return 155 + 10 * (n - 1) + 3;
}

class SelectionTest : public ShellTest {
protected:
    explicit SelectionTest(bool mouse = true) : ShellTest(mouse) {}

    void SetUp() override {
        ShellTest::SetUp();
        setStartValues(game());
        buildRoute(game());
    }

    // A virtual time the given seconds from now.
    double later(double seconds) const { return tg.platform.wallSeconds() + seconds; }

    // Runs the selection and gives the virtual seconds it took.
    double select() {
        const double before = tg.platform.wallSeconds();
        selectScheduleAndPower(game());
        return tg.platform.wallSeconds() - before;
    }

    // Holds for a typed and an allocated number alike: both have five characters. The departure
    // must be that of timetable entry 1, which shows that the service's timetable was loaded.
    void expectRun(const char* headcode, Code8 locoType) {
        EXPECT_EQ(state().headcode.view(), headcode);
        EXPECT_EQ(state().locoType, locoType);
        EXPECT_EQ(state().locoNumber.size(), 5u) << state().locoNumber.view();
        EXPECT_GT(state().departureTime, 0);
        EXPECT_EQ(state().departureTime, state().timetable[1].time);
        EXPECT_GT(state().trainMass, state().locoMass) << "the formation was applied";
    }
};

TEST_F(SelectionTest, KeysChooseEachServiceAndPower) {
    struct Case {
        const char* keys;
        const char* headcode;
        Code8 locoType;
    };
    // Services 1 and 2 take no power key, so Enter already answers the number prompt; in "31\r"
    // the 3 is the service, the 1 the power and Enter the number.
    const Case cases[] = {
        {"1\r", "1D13", class47Code}, {"2\r", "1N22", class47Code},  {"31\r", "1N00", class47Code},
        {"32\r", "1N00", hstCode},    {"41\r", "1S21", class47Code}, {"42\r", "1S21", hstCode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // The framework has run SetUp once already; running it again gives each case new start
        // values and a new route. The fixture and its platform stay the same, so an empty queue at
        // the end matters to the next case.
        SetUp();
        tg.pushText(c.keys);
        select();
        expectRun(c.headcode, c.locoType);
        EXPECT_EQ(tg.platform.queuedKeys(), 0u);
    }
}

TEST_F(SelectionTest, ClicksChooseEachServiceAndPower) {
    struct Case {
        int service, power;
        const char* headcode;
        Code8 locoType;
    };
    const Case cases[] = {
        {1, 0, "1D13", class47Code}, {2, 0, "1N22", class47Code}, {3, 1, "1N00", class47Code},
        {3, 2, "1N00", hstCode},     {4, 1, "1S21", class47Code}, {4, 2, "1S21", hstCode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "service " << c.service << " power " << c.power);
        SetUp();
        // Clicks come one poll apart, as a player's would.
        tg.platform.pushClick(300, serviceY(c.service), later(0.1));
        // Power 0 marks a service that never asks for one; a click queued for it would answer the
        // number prompt instead.
        if (c.power) tg.platform.pushClick(300, powerY(c.power), later(0.2));
        tg.platform.pushClick(5, 5, later(0.3)); // a click for the number: one is allocated
        select();
        expectRun(c.headcode, c.locoType);
        EXPECT_EQ(tg.platform.queuedClicks(), 0u);
    }
}

TEST_F(SelectionTest, OtherKeysAndClicksOutsideTheLinesAreIgnored) {
    tg.platform.pushClick(300, 120, later(0.1));        // the prompt line, no region
    tg.platform.pushClick(99, serviceY(1), later(0.2)); // just left of service 1
    // The grave accent is also what readKey returns after the options screen, so it must not count
    // as a choice.
    tg.platform.pushText("05a`\r ", later(0.3));        // no service has these numbers
    tg.platform.pushClick(300, serviceY(2), later(0.4));
    tg.platform.pushKey('\r', later(0.5));
    select();
    expectRun("1N22", class47Code);
}

TEST_F(SelectionTest, AClickLeftOverFromEarlierIsNotAChoice) {
    tg.pushClick(300, serviceY(1));
    ASSERT_TRUE(clickWaiting(game()));
    // Had the old click counted, service 1 would be chosen and the 4 would land in the number
    // prompt, giving 1D13 instead of 1S21.
    tg.pushText("4");
    tg.platform.pushText("2\r", later(0.1));
    select();
    expectRun("1S21", hstCode);
}

TEST_F(SelectionTest, EscapeOpensTheOptionsAndTheSameChoiceIsAskedAgain) {
    // The literal is split because a hex escape takes in every hex digit that follows: "\x1bf"
    // would be read as one character. Escape and f shorten the delay from 20 to 15 at the service
    // question, 3 picks the service, Escape and h turn the beep off at the power question, and 2
    // and Enter finish.
    tg.pushText("\x1b"
                "f"
                "3"
                "\x1b"
                "h"
                "2\r");
    select();
    EXPECT_EQ(state().tickDelay, 15);
    EXPECT_FALSE(state().beepOn);
    expectRun("1N00", hstCode);
}

TEST_F(SelectionTest, TypedNumbersAreCheckedAgainstTheClassBounds) {
    struct Case {
        const char* keys; // service and power
        const char* typed;
        bool accepted;
    };
    // Both ends of each range are accepted: 47401 to 47628 and 43002 to 43198. The power chosen
    // decides which range applies, so 47500 passes after "31" and fails after "32". The sixth
    // digit of 474011 must count, as its first five alone would be accepted.
    const Case cases[] = {
        {"1", "47401", true},   {"1", "47628", true},   {"1", "47400", false},
        {"1", "47629", false},  {"1", "4740", false},   {"1", "474011", false},
        {"1", "43100", false}, // an HST number for a Class 47
        {"32", "43002", true},  {"42", "43198", true},  {"32", "43001", false},
        {"42", "43199", false}, {"32", "47500", false}, {"31", "47500", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        SetUp();
        tg.pushText(c.keys);
        tg.pushText(std::string(c.typed) + "\r");
        tg.pushText("\r"); // after a refusal: let the allocation choose
        // An accepted number leaves the second Enter queued, while a refused one uses it at the
        // repeated prompt; hence 1 and 0 keys below. The refusal also costs about two virtual
        // seconds, which tells the two paths apart by time.
        const double took = select();
        if (c.accepted) {
            EXPECT_EQ(state().locoNumber.view(), c.typed);
            EXPECT_LT(took, 2.0) << "no message";
            EXPECT_EQ(tg.platform.queuedKeys(), 1u);
        } else {
            EXPECT_NE(state().locoNumber.view(), c.typed);
            EXPECT_EQ(state().locoNumber.size(), 5u);
            EXPECT_GE(took, 1.98) << "the message paused";
            EXPECT_EQ(tg.platform.queuedKeys(), 0u);
        }
    }
}

TEST_F(SelectionTest, TheRefusalIsShownOnTheMessageLine) {
    // With this set the message stays until a key comes, so "+" dismisses it and the Enter after
    // it has a number allocated. The keys 3, 2 and 43199 give a number one above the HST range.
    state().waitForKey = true;
    SnapshotThenType typist("+\r", messageLineShows(LightRed));
    tg.platform.setInputSource(&typist);
    tg.pushText("3243199\r");
    select();
    ASSERT_TRUE(typist.taken());
    expectMatchesReference(typist.shot(), "shell/selection_refused_number");
    expectRun("1N00", hstCode);
}

TEST_F(SelectionTest, TheNumberPromptComesBackEmptyAfterARefusal) {
    // Answers the refusal with "+", then looks at the prompt when it waits again.
    struct Refusal : InputSource {
        // Keeps "+" from being queued again on later polls while the message is still up.
        bool answered = false;
        std::unique_ptr<Surface> shot;
        void poll(HeadlessPlatform& p) override {
            if (shot) return;
            if (!answered) {
                if (messageLineShows(LightRed)(p)) {
                    answered = true;
                    p.pushText("+");
                }
            } else if (!messageLineShows(LightRed)(p)) {
                // The copy comes before Enter is queued, so it shows the prompt as it waits, and
                // the early return above then stops further Enters.
                shot = std::make_unique<Surface>(p.surface());
                p.pushText("\r");
            }
        }
        bool active() const override { return !shot; }
    } refusal;
    state().waitForKey = true;
    tg.platform.setInputSource(&refusal);
    tg.pushText("147400\r");
    select();
    ASSERT_TRUE(refusal.shot);
    // The prompt is 69 characters from x 20; the refused digits must not stay after it.
    const int fieldX = 20 + 69 * 8;
    EXPECT_NE(test::coloursIn(*refusal.shot, 20, 210, fieldX - 1, 217) & bit(Yellow), 0u);
    // Nothing but black may remain from x 572 to the right edge; the yellow required before it
    // shows that the prompt itself is there, so a blank screen cannot pass.
    EXPECT_EQ(test::coloursIn(*refusal.shot, fieldX, 210, Surface::MaxX, 225), bit(Black));
    expectRun("1D13", class47Code);
}

TEST_F(SelectionTest, LocoHauledServicesShowTheNoteAndSkipThePowerQuestion) {
    // The first poll may still be at the service question, so the copy waits for the prompt's
    // first letter. No power key is supplied: if the power were asked for, nothing would answer
    // it.
    SnapshotThenType typist("\r", [](const HeadlessPlatform& p) {
        // The number prompt is up (yellow at its start).
        return p.surface().pixel(0, 21, 212) != Black || p.surface().pixel(0, 20, 212) != Black;
    });
    tg.platform.setInputSource(&typist);
    tg.pushText("2");
    select();
    ASSERT_TRUE(typist.taken());
    expectMatchesReference(typist.shot(), "shell/selection_loco_hauled");
    expectRun("1N22", class47Code);
}

// The constructor runs before SetUp, so detectMouse already finds the mouse absent.
class NoMouseSelectionTest : public SelectionTest {
protected:
    NoMouseSelectionTest() : SelectionTest(false) {}
};

TEST_F(NoMouseSelectionTest, OnlyKeysWorkAndThePromptsSaySo) {
    SnapshotThenType typist("3");
    tg.platform.setInputSource(&typist);
    // This click on service 1 must have no effect: the typed 3 has to decide, giving 1N00 and not
    // 1D13.
    tg.pushClick(300, serviceY(1));
    tg.platform.pushText("2\r", later(0.1));
    select();
    // "Press key 1 - 4 ? " is 18 characters; nothing after it.
    EXPECT_NE(typist.coloursIn(100, 120, 100 + 18 * 8 - 1, 127) & bit(White), 0u);
    EXPECT_EQ(typist.coloursIn(100 + 18 * 8, 120, 500, 127), bit(Black));
    expectRun("1N00", hstCode);
}

} // namespace
} // namespace vk::test
