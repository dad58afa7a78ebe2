/*
 * Checks the text side of the screen: typed entry fields, single keys, messages and their prompts,
 * the banner, tones and timed waits. Input is either queued beforehand or comes from a
 * SnapshotThenType, which also keeps a picture of the screen as it was while the program waited.
 * What was drawn is judged by the set of colours in a rectangle, with letters 8 pixels wide. Time
 * is the platform's virtual clock, so pauses can be measured closely without really waiting.
 */
#include <string>

#include "ShellFixture.h"
#include "shell/MessageLine.h"
#include "support/ReferenceImage.h"

namespace vk::test {
namespace {

constexpr int MsgTop = Surface::MaxY - 30; // message line rows
// The last message row is also the row where the prompt area begins, so the two ranges overlap by
// one row.
constexpr int MsgBottom = Surface::MaxY - 15;
constexpr int PromptTop = Surface::MaxY - 15; // "+" prompt rows

class MessageLineTest : public ShellTest {};

TEST_F(MessageLineTest, EnterTextEndsOnEnterOrAtTenCharacters) {
    struct Case {
        const char* typed;
        const char* result;
        // Shows where reading stopped: input beyond the end of the field must stay for the next
        // reader.
        std::size_t keysLeft;
    };
    const Case cases[] = {
        {"47401\r", "47401", 0},
        {"\r", "", 0},
        {"abcdefghijk", "abcdefghij", 1},  // the eleventh key is left for the next reader
        {"1234567890\r", "1234567890", 1}, // ended by itself: the Enter stays waiting
        {"  ab  \r", "ab  ", 0},           // leading spaces go, trailing ones stay
        {"abc\b\bx\r", "ax", 0},
        {"\b\b\r", "", 0}, // backspace on an empty field does nothing
        {"a.b/\\?\r", "a.b/\\?", 0},
    };
    for (const Case& c : cases) {
        // A new game for each case, because some cases leave a key in the queue.
        TestGame g;
        startGraphics(g.game, "VLRP");
        g.surface().moveTo(100, 200);
        g.pushText(c.typed);
        EXPECT_EQ(enterText(g.game).view(), c.result) << "typed " << c.typed;
        EXPECT_EQ(g.platform.queuedKeys(), c.keysLeft) << "typed " << c.typed;
    }
}

TEST_F(MessageLineTest, EnterTextDrawsAtThePositionAndRemovesItsCursor) {
    gfx().setFillStyle(1, Black);
    gfx().setColor(White);
    gfx().moveTo(200, 100);
    tg.pushText("ab\r");
    EXPECT_EQ(enterText(game()).view(), "ab");
    // Two letters from x 200 fill columns 200 to 215, so the cursor stood in the next cell, 216 to
    // 223.
    EXPECT_NE(coloursIn(200, 100, 215, 107) & bit(White), 0u) << "the text stays";
    EXPECT_EQ(coloursIn(216, 100, 223, 107), bit(Black)) << "the underscore is gone";
}

TEST_F(MessageLineTest, EscapeInATextEntryVisitsTheOptionsAndLeavesTheAccent) {
    gfx().moveTo(100, 200);
    // The literal is split because f and c are hexadecimal digits and would otherwise become part
    // of the \x1b escape.
    tg.pushText("ab\x1b"
                "f"
                "c\r");
    // The f lowers the delay from 20 to 15 and does not reach the text. The visit leaves a `
    // between b and c.
    EXPECT_EQ(enterText(game()).view(), "ab`c");
    EXPECT_EQ(state().tickDelay, 15) << "the key after Escape went to the options screen";
    EXPECT_EQ(gfx().visualPage(), 0);
}

TEST_F(MessageLineTest, ReadKeyNeverReturnsEscape) {
    tg.pushText("\x1b\x1b"
                "s"
                "\x1b"
                "x"
                "q");
    // One visit uses up three keys: Escape, the second Escape and s, which raises the delay from
    // 20 to 25. The caller sees only the ` that stands for the visit.
    EXPECT_EQ(readKey(game()), '`'); // first visit: Escape ignored there, S slows
    EXPECT_EQ(state().tickDelay, 25);
    EXPECT_EQ(readKey(game()), '`'); // second visit: x changes nothing
    EXPECT_EQ(state().tickDelay, 25);
    EXPECT_EQ(readKey(game()), 'q');
}

TEST_F(MessageLineTest, MessagePausesTwoSecondsThenClears) {
    const double before = tg.platform.wallSeconds();
    showMessage(game(), "Saved file not found");
    const double paused = tg.platform.wallSeconds() - before;
    EXPECT_GE(paused, 1.99);
    EXPECT_LE(paused, 2.05);
    EXPECT_EQ(coloursIn(0, MsgTop, Surface::MaxX, MsgBottom), bit(Black)) << "cleared afterwards";
    // The position is left at the start of the message line, ready for the next text.
    EXPECT_EQ(gfx().getX(), 0);
    EXPECT_EQ(gfx().getY(), MsgTop + 1);
}

TEST_F(MessageLineTest, WaitingForPlusIgnoresOtherKeysAndEscape) {
    state().waitForKey = true;
    // The x, Escape and f are read and dropped, the + ends the wait and the y must stay in the
    // queue. Had Escape opened the options, the f would have changed the delay to 15.
    SnapshotThenType typist("x\x1b"
                            "f+y");
    tg.platform.setInputSource(&typist);
    showMessage(game(), "Incorrect number for locomotive type");
    ASSERT_TRUE(typist.taken());
    // While waiting: the message in light red, the prompt in white below it.
    EXPECT_NE(typist.coloursIn(0, MsgTop, 300, MsgBottom) & bit(LightRed), 0u);
    // The prompt is 25 characters from x 10, so it covers columns 10 to 209.
    EXPECT_EQ(typist.coloursIn(10, PromptTop + 1, 10 + 25 * 8 - 1, PromptTop + 8),
              bit(Black) | bit(White));
    EXPECT_EQ(tg.platform.queuedKeys(), 1u) << "the key after + is left";
    EXPECT_EQ(state().tickDelay, 20) << "Escape did not open the options here";
    EXPECT_EQ(coloursIn(0, MsgTop, Surface::MaxX, Surface::MaxY), bit(Black));
}

TEST_F(MessageLineTest, PressAnyKeySwallowsEveryWaitingKey) {
    tg.pushText("yyyy\r");
    pressAnyKey(game());
    EXPECT_EQ(tg.platform.queuedKeys(), 0u);
    // A click ends the wait as a key does, and it must not stay behind to answer the next
    // question.
    tg.pushClick(10, 10);
    pressAnyKey(game());
    EXPECT_FALSE(clickWaiting(game())) << "the click was taken";
}

TEST_F(MessageLineTest, PressAnyKeyWordingFollowsTheMouse) {
    // The mouse has to be set before detectMouse runs, since the wording follows what that finds.
    for (bool mouse : {true, false}) {
        TestGame g;
        g.platform.setMousePresent(mouse);
        startGraphics(g.game, "VLRP");
        detectMouse(g.game);
        SnapshotThenType typist(" ");
        g.platform.setInputSource(&typist);
        pressAnyKey(g.game);
        // Light grey text runs to the end of the wording and no further.
        const int chars = mouse ? 44 : 25;
        // The last letter's cell must hold text: columns 344 to 351 for 44 characters, 192 to 199
        // for 25. From the next column on the line is black.
        EXPECT_NE(typist.coloursIn((chars - 1) * 8, MsgTop + 1, chars * 8 - 1, MsgTop + 8) &
                      bit(LightGrey),
                  0u)
            << "mouse " << mouse;
        EXPECT_EQ(typist.coloursIn(chars * 8, MsgTop, Surface::MaxX, MsgBottom), bit(Black))
            << "mouse " << mouse;
    }
}

TEST_F(MessageLineTest, ToneIsSilentAndInstantWithBeepingOff) {
    state().beepOn = false;
    // The virtual clock must not move at all, so even the rest after a tone is skipped.
    const auto before = tg.platform.elapsedMs();
    tone(game(), 440, 500);
    EXPECT_EQ(tg.platform.elapsedMs(), before);
    EXPECT_TRUE(tg.platform.toneLog().empty());
}

TEST_F(MessageLineTest, ToneSoundsForItsLengthThenRests) {
    const auto before = tg.platform.wallSeconds();
    tone(game(), 880, 300);
    const auto& log = tg.platform.toneLog();
    // One entry for switching on and one, with 0 Hz, for switching off.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].hz, 880);
    EXPECT_EQ(log[1].hz, 0);
    EXPECT_NEAR(log[1].atWallSeconds - log[0].atWallSeconds, 0.300, 0.011);
    // The call lasts 50 ms longer than the 300 ms tone, which is the rest that keeps two tones
    // apart.
    EXPECT_NEAR(tg.platform.wallSeconds() - before, 0.350, 0.021);
}

TEST(WaitMs, LastsItsTimeAcrossAChangeOfMinuteHourAndDay) {
    // Waiting 1.5 seconds from these times crosses nothing, a minute, an hour and midnight. At
    // midnight the time of day falls back to zero, so a plain difference of two readings would be
    // negative.
    const TimeOfDay starts[] = {{12, 0, 10, 0}, {12, 0, 59, 50}, {12, 59, 59, 90}, {23, 59, 59, 0}};
    for (const TimeOfDay& t : starts) {
        TestGame g(t);
        waitMs(g.game, 1500);
        EXPECT_GE(g.platform.elapsedMs(), 1490) << t.hours << ":" << t.minutes << ":" << t.seconds;
        EXPECT_LE(g.platform.elapsedMs(), 1520) << t.hours << ":" << t.minutes << ":" << t.seconds;
    }
}

TEST(WaitMs, SleepsBetweenReadingsInsteadOfSpinning) {
    TestGame g;
    waitMs(g.game, 0);
    EXPECT_LE(g.platform.elapsedMs(), 1);
    // Each reading costs the virtual clock 1 ms and each sleep another: a
    // spinning wait would read the clock about 2000 times for two seconds.
    struct CountingPlatform : HeadlessPlatform {
        // Counting happens in the override, so the readings made by waitMs are included.
        int reads = 0;
        TimeOfDay timeOfDay() override {
            ++reads;
            return HeadlessPlatform::timeOfDay();
        }
    } p;
    Game game(p);
    waitMs(game, 2000);
    // A reading and a sleep take 2 ms together, so 2000 ms need about 1000 readings, and one more
    // is allowed for the start.
    EXPECT_LE(p.reads, 1001);
    EXPECT_GE(p.reads, 900);
}

TEST(TwoDigitText, GivesTensAndUnits) {
    const std::pair<int, const char*> cases[] = {
        {0, "00"}, {7, "07"}, {10, "10"}, {59, "59"}, {99, "99"}};
    for (auto [n, text] : cases)
        EXPECT_EQ(twoDigitText(n).view(), text) << n;
}

TEST_F(MessageLineTest, BannerClearsThePageAndDrawsTheBand) {
    // The page starts all red, so a spot that the banner fails to clear or cover shows up as a
    // third colour.
    gfx().setFillStyle(1, Red);
    gfx().bar(0, 0, Surface::MaxX, Surface::MaxY);
    drawBanner(game(), state().programTitle);
    EXPECT_EQ(coloursIn(0, 0, Surface::MaxX, 35), bit(Blue) | bit(White));
    EXPECT_EQ(coloursIn(0, 36, Surface::MaxX, Surface::MaxY), bit(Black));
    // "Orvelline - " + title, 48 characters from x 20 at y 5.
    EXPECT_NE(coloursIn(20 + 47 * 8, 5, 20 + 48 * 8 - 1, 12) & bit(White), 0u);
    // The last letter ends at column 403, so from 404 on the band is plain blue.
    EXPECT_EQ(coloursIn(20 + 48 * 8, 5, Surface::MaxX, 12), bit(Blue));
}

TEST_F(MessageLineTest, BannerWithAMessageWaitingForPlus) {
    state().waitForKey = true;
    drawBanner(game(), state().programTitle);
    // The picture is taken while the message waits for the +, with banner, message and prompt on
    // the screen together.
    SnapshotThenType typist("+");
    tg.platform.setInputSource(&typist);
    showMessage(game(), "Unable to write file - disk may be full");
    ASSERT_TRUE(typist.taken());
    expectMatchesReference(typist.shot(), "shell/banner_message");
}

} // namespace
} // namespace vk::test
