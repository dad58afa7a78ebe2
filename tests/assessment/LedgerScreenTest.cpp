/*
 * Drives point changes and their announcements through a headless game and checks what the player
 * would see, hear and find in the score log. A SnapshotSource copies the screen while the game
 * waits, then answers it, so messages and errors that vanish again can still be compared pixel by
 * pixel with a freshly drawn Surface. The last two tests make the log file impossible to create or
 * to append to, and check how the score and the logging flag come out.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "assessment/GameStart.h"
#include "assessment/Ledger.h"
#include "support/ScratchDir.h"
#include "assessment/Snapshot.h"
#include "support/TestGame.h"

namespace vk {
namespace {

void startUp(test::TestGame& t) {
    test::startProgram(t);
    t.state().waitForKey = true; // each message waits, so a snapshot sees it
}

// Keeps the pitches in the order they were started and drops entries without a positive frequency,
// so a case can list just its notes; that the sound ends is checked apart, through soundHz().
std::vector<int> tonesStarted(const HeadlessPlatform& p) {
    std::vector<int> hz;
    for (const ToneEvent& e : p.toneLog())
        if (e.hz > 0) hz.push_back(e.hz);
    return hz;
}

TEST(Announcements, WordingColourToneAndScore) {
    struct Case {
        bool bonus;
        int points;
        const char* text;
        int colour;
        int scoreAfter;
        std::vector<int> tones;
    };
    // Scores start at 100, so losing 2 leaves 98 and gaining 2 gives 102. Amounts 1 and 2 are both
    // tried because the wording changes from point to points.
    const std::vector<Case> cases = {
        {false, 1, "You lose 1 point for late arrival", LightRed, 99, {138}},
        {false, 2, "You lose 2 points for late arrival", LightRed, 98, {138}},
        {true, 1, "You gain 1 bonus point for late arrival", LightGreen, 101, {750, 790, 830, 870}},
        {true,
         2,
         "You gain 2 bonus points for late arrival",
         LightGreen,
         102,
         {750, 790, 830, 870}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new game for each case keeps the score and tone log of one case out of the next.
        test::TestGame t;
        startUp(t);
        test::SnapshotSource source({'+'});
        t.platform.setInputSource(&source);
        if (c.bonus)
            announceBonus(t.game, c.points, "late arrival");
        else
            announceLoss(t.game, c.points, "late arrival");
        ASSERT_EQ(source.count(), 1u);
        EXPECT_TRUE(test::messageLineShows(source.shot(0), c.text, c.colour));
        EXPECT_EQ(t.state().score, c.scoreAfter);
        EXPECT_EQ(tonesStarted(t.platform), c.tones);
        EXPECT_EQ(t.platform.soundHz(), 0);
        // The line is cleared afterwards.
        EXPECT_TRUE(test::messageLineShows(t.surface(), "", Black));
    }
}

TEST(Announcements, SilentWhenHushedAndLoggedWhenLogging) {
    test::ScratchDir dir("announce-log");
    test::TestGame t;
    startUp(t);
    t.state().beepOn = false;
    // No input source is set here, so the messages must not wait for a key.
    t.state().waitForKey = false;
    t.state().scoreLogOn = true;
    takePoints(t.game, 3, "use of emergency brake");
    announceLoss(t.game, 12, "late arrival");
    announceBonus(t.game, 2, "recovering from late start");
    EXPECT_TRUE(t.platform.toneLog().empty());
    // 100 - 3 - 12 + 2 = 87: hushing the game changes the sound, not the score.
    EXPECT_EQ(t.state().score, 87);
    EXPECT_EQ(test::readFile("VLRPLOG.SAV"), "Score log for VLRP\r\n"
                                             "   -3 use of emergency brake\r\n"
                                             "  -12 late arrival\r\n"
                                             "    2 recovering from late start\r\n");
}

// The red band of the log error, as it must look while the game waits.
bool showsLogError(const Surface& shot, std::string_view message) {
    auto expected = std::make_unique<Surface>();
    expected->setFillStyle(1, Red);
    expected->bar(0, Surface::MaxY - 15, Surface::MaxX, Surface::MaxY);
    expected->setColor(White);
    expected->setTextJustify(HJustify::Left, VJustify::Top);
    expected->outTextXY(10, Surface::MaxY - 14, message);
    // The band's top row is shared with the message line, which the prompt
    // clears.
    for (int y = Surface::MaxY - 14; y <= Surface::MaxY; ++y)
        for (int x = 0; x <= Surface::MaxX; ++x)
            if (shot.pixel(shot.visualPage(), x, y) != expected->pixel(0, x, y)) return false;
    return true;
}

// Unlike showsLogError this includes row MaxY - 15, so the whole bar has to be gone.
bool bandIsBlack(const Surface& s) {
    for (int y = Surface::MaxY - 15; y <= Surface::MaxY; ++y)
        for (int x = 0; x <= Surface::MaxX; ++x)
            if (s.pixel(s.visualPage(), x, y) != Black) return false;
    return true;
}

TEST(ScoreLogErrors, CreateFailureShownEachTimeAndTheRunGoesOn) {
    test::ScratchDir dir("log-error-create");
    std::filesystem::create_directory("VLRPLOG.SAV");
    test::TestGame t;
    startUp(t);
    t.state().scoreLogOn = true;
    // Two answers, since each failed attempt puts up its own error and waits.
    test::SnapshotSource source({' ', ' '});
    t.platform.setInputSource(&source);
    takePoints(t.game, 3, "use of emergency brake");
    takePoints(t.game, 3, "use of emergency brake");
    ASSERT_EQ(source.count(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_TRUE(showsLogError(
            source.shot(i), "Unable to create log file - disk may be full or write-protected"));
    EXPECT_TRUE(bandIsBlack(t.surface()));
    EXPECT_TRUE(t.state().scoreLogOn);
    // A count still at 0 makes the next change try to create the log again. The points are taken
    // all the same: 100 - 3 - 3 = 94.
    EXPECT_EQ(t.state().logLineCount, 0);
    EXPECT_EQ(t.state().score, 94);
}

TEST(ScoreLogErrors, AppendFailureShownOnceAndLoggingCancelled) {
    test::ScratchDir dir("log-error-append");
    test::TestGame t;
    startUp(t);
    t.state().scoreLogOn = true;
    t.state().logLineCount = 4; // begun under a suffix whose log is not here
    // One answer is enough: the first failure turns logging off, so the second loss has nothing to
    // write and shows no error.
    test::SnapshotSource source({' '});
    t.platform.setInputSource(&source);
    takePoints(t.game, 3, "use of emergency brake");
    takePoints(t.game, 3, "use of emergency brake");
    ASSERT_EQ(source.count(), 1u);
    EXPECT_TRUE(
        showsLogError(source.shot(0), "Unable to write to existing log file - logging cancelled"));
    EXPECT_TRUE(bandIsBlack(t.surface()));
    EXPECT_FALSE(t.state().scoreLogOn);
    EXPECT_FALSE(std::filesystem::exists("VLRPLOG.SAV"));
}

} // namespace
} // namespace vk
