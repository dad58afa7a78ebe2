/*
 * Drives the start-up and quit dialogs with queued keys and clicks, and checks the answers, the
 * screen and the saved game. The fixture prepares a game with start values and a route inside a
 * scratch directory. Tests of continuing save from one game and load into a second TestGame that
 * shares nothing with it but VLRP.SAV. The last test does the same through the main program.
 */
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "shell/ShellFixture.h"
#include "display/Selection.h"
#include "game/StartValues.h"
#include "route/RouteContent.h"
#include "savegame/Dialogs.h"
#include "savegame/SaveFile.h"
#include "shell/MessageLine.h"
#include "support/ReferenceImage.h"
#include "support/ScratchDir.h"
#include "support/TestGame.h"

namespace vk::test {
namespace {

namespace fs = std::filesystem;

// With MaxY at 349 this is row 323.
constexpr int QuestionY = Surface::MaxY - 29 + 3; // a row through the question's letters

// Every test runs in a fresh directory of its own, where the saved games go.
class DialogsTest : public ShellTest {
protected:
    // The mouse choice goes through the constructor because SetUp already depends on it.
    explicit DialogsTest(bool mouse = true) : ShellTest(mouse) {}

    // Start values and route come after the base set-up, in the order the tests repeat when they
    // prepare a second game by hand.
    void SetUp() override {
        ShellTest::SetUp();
        setStartValues(game());
        buildRoute(game());
        state().programTitle = "Velkrane: Kings Cross - Peterborough";
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        scratch_.emplace(std::string("dialogs-") + info->name());
    }

    void TearDown() override { scratch_.reset(); }

    // Valid between SetUp and TearDown, while scratch_ holds a directory.
    const fs::path& dir() const { return scratch_->path(); }

    // A new run under way, as the selection leaves it.
    void startRun() {
        // Service 1, then Enter with no number typed. Service 1 has no power question, so these
        // keys are enough.
        tg.pushText("1\r");
        selectScheduleAndPower(game());
    }

    int ask(std::string_view question, int group) { return askYesNo(game(), question, group); }

    std::optional<ScratchDir> scratch_;
};

// The answers are 1 for Yes, 2 for No and 3 for the tilde. The group selects where the words can
// be clicked: x 350 is No in group 4 but Yes in group 5. In the row with x?, Enter and Esc, Esc
// opens the options, which take the q, and Y then answers.
TEST_F(DialogsTest, AnswersByKeyAndClick) {
    struct Case {
        int group;
        std::string keys;
        std::vector<std::pair<int, int>> clicks;
        int answer;
    };
    const Case cases[] = {
        {4, "y", {}, 1},
        {4, "N", {}, 2},
        {4, "~", {}, 3},
        {5, "~n", {}, 2}, // only the continue question takes the tilde
        {6, "x?\r\x1bqY", {}, 1},
        {4, "", {{304, 320}}, 1},
        {4, "", {{351, 327}}, 2},
        {4, "", {{330, 322}, {200, 322}, {336, 322}}, 2}, // between and before the words
        {5, "", {{304, 322}, {350, 322}}, 1},             // group 4's Yes is not group 5's
        {5, "", {{376, 322}}, 2},
        {6, "", {{224, 322}}, 1},
        {6, "", {{344, 322}, {270, 322}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "group " << c.group << " keys " << c.keys);
        // Inputs are stamped 0.1 seconds apart with the keys last, so three clicks come at 0.1,
        // 0.2 and 0.3 and the keys at 0.4.
        double at = tg.platform.wallSeconds();
        for (auto [x, y] : c.clicks)
            tg.platform.pushClick(x, y, at += 0.1);
        tg.platform.pushText(c.keys, at + 0.1);
        EXPECT_EQ(ask("Do you want to continue a saved game (", c.group), c.answer);
        // Ignored inputs must be used up as well, or they would answer the question of the next
        // row.
        EXPECT_EQ(tg.platform.queuedKeys(), 0u);
        EXPECT_EQ(tg.platform.queuedClicks(), 0u);
        EXPECT_EQ(coloursIn(0, Surface::MaxY - 30, Surface::MaxX, Surface::MaxY - 15), bit(Black))
            << "the question is cleared after the answer";
    }
    EXPECT_EQ(state().tickDelay, 20) << "the options visit took the q";
}

TEST_F(DialogsTest, StartUpWithAMouseExplainsItAndAsks) {
    SnapshotThenType typist("n");
    tg.platform.setInputSource(&typist);
    startupDialog(game());
    // The picture exists once the dialog has asked for input, so this is checked before shot() is
    // used.
    ASSERT_TRUE(typist.taken());
    expectMatchesReference(typist.shot(), "shell/startup_dialog");
    EXPECT_EQ(state().simClock, 0) << "no run was loaded";
}

class NoMouseDialogsTest : public DialogsTest {
protected:
    NoMouseDialogsTest() : DialogsTest(false) {}
};

TEST_F(NoMouseDialogsTest, StartUpShowsOnlyTheBannerAndTheQuestion) {
    SnapshotThenType typist("n");
    tg.platform.setInputSource(&typist);
    startupDialog(game());
    ASSERT_TRUE(typist.taken());
    // These rows lie between the banner and the question, where the mouse explanation would stand.
    EXPECT_EQ(typist.coloursIn(0, 36, Surface::MaxX, Surface::MaxY - 31), bit(Black));
    // The question, coloured piece by piece: white, then Yes green, No red.
    EXPECT_NE(typist.coloursIn(0, QuestionY - 3, 303, QuestionY + 4) & bit(White), 0u);
    // Masking out the black background leaves the letters' colour. Columns 304 to 327 hold the
    // three letters of Yes at 8 pixels each, and 336 to 351 the two of No.
    EXPECT_EQ(typist.coloursIn(304, QuestionY - 3, 327, QuestionY + 4) & ~bit(Black),
              bit(LightGreen));
    EXPECT_EQ(typist.coloursIn(336, QuestionY - 3, 351, QuestionY + 4) & ~bit(Black),
              bit(LightRed));
}

TEST_F(DialogsTest, SaveThenNoToQuittingKeepsTheFileAndTheRun) {
    startRun();
    // Set by hand, as if the player had asked to quit; answering No to quitting must clear it
    // again.
    state().quitRequested = true;
    tg.pushText("yn");
    quitDialog(game());
    EXPECT_FALSE(state().quitRequested) << "the run goes on";
    EXPECT_TRUE(fs::exists(dir() / "VLRP.SAV"));
    EXPECT_GT(fs::file_size(dir() / "VLRP.SAV"), 0u);
}

TEST_F(DialogsTest, QuittingWithoutSavingWritesNothing) {
    startRun();
    state().quitRequested = true;
    // The save question uses the group 5 positions and the quit question those of group 6, hence
    // the different x values.
    tg.platform.pushClick(380, 322);                                  // No to saving
    tg.platform.pushClick(230, 322, tg.platform.wallSeconds() + 0.1); // Yes to quitting
    quitDialog(game());
    EXPECT_TRUE(state().quitRequested);
    EXPECT_FALSE(fs::exists(dir() / "VLRP.SAV"));
}

TEST_F(DialogsTest, ContinuingLoadsTheSavedRun) {
    startRun();
    state().trainPosition = 12.346;
    const std::string locoNumber = state().locoNumber.str();
    tg.pushText("yy");
    state().quitRequested = true;
    quitDialog(game());
    ASSERT_TRUE(fs::exists(dir() / "VLRP.SAV"));

    TestGame next;
    startGraphics(next.game, "VLRP");
    setStartValues(next.game);
    buildRoute(next.game);
    detectMouse(next.game);
    defineHotSpots(next.state());
    next.pushText("y");
    startupDialog(next.game);
    EXPECT_NE(next.state().simClock, 0);
    // The file keeps two decimals, so 12.346 comes back as 12.35; the tight tolerance would reject
    // the unrounded value.
    EXPECT_NEAR(next.state().trainPosition, 12.35, 1e-9);
    EXPECT_EQ(next.state().locoNumber.str(), locoNumber);
}

TEST_F(DialogsTest, TheTildeContinuesAFileOfAnotherVersion) {
    startRun();
    saveGame(game());
    // Make the stamp that of another version: one blank after "Revised".
    std::string text;
    {
        // Binary mode keeps the \r\n line ends, and the block closes the file before it is
        // rewritten.
        std::ifstream in(dir() / "VLRP.SAV", std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const auto at = text.find("Revised     ");
    ASSERT_NE(at, std::string::npos);
    // Twelve characters, the word and five blanks, become eight, so the stamp no longer matches
    // while the rest of the file stays intact.
    text.replace(at, 12, "Revised ");
    std::ofstream(dir() / "VLRP.SAV", std::ios::binary) << text;

    // The refused y comes first, so the tilde also shows that a refusal leaves the file loadable.
    for (const char* answer : {"y", "~"}) {
        SCOPED_TRACE(answer);
        TestGame next;
        startGraphics(next.game, "VLRP");
        setStartValues(next.game);
        buildRoute(next.game);
        next.pushText(answer);
        startupDialog(next.game);
        if (*answer == 'y')
            EXPECT_EQ(next.state().simClock, 0) << "refused: a new run follows";
        else
            EXPECT_NE(next.state().simClock, 0) << "loaded anyway";
    }
}

TEST_F(DialogsTest, AWholeProgramRunSavesOnQuittingAndTheNextOneContinuesIt) {
    {
        TestGame run;
        // Keys a second apart, so that no prompt swallows the next one.
        double at = 0;
        // No to continuing, service 3, power 2, the loco number, past the briefing, quit, save,
        // and confirm. The stamps run from 1 to 11 seconds.
        for (const char* key : {"n", "3", "2", "43100\r", " ", "q", "y", "y", " ", " ", " "})
            run.pushText(key, at += 1.0);
        const auto end = run.runMainProgram();
        EXPECT_EQ(end.end, TestGame::RunResult::End::Returned);
        EXPECT_EQ(end.code, 0);
    }
    ASSERT_TRUE(fs::exists(dir() / "VLRP.SAV"));

    TestGame next;
    double at = 0;
    for (const char* key : {"y", " ", "q", "n", "y", " ", " ", " "})
        next.pushText(key, at += 1.0);
    const auto end = next.runMainProgram();
    EXPECT_EQ(end.code, 0);
    // No number is typed in this run, so 43100 can come only from the file.
    EXPECT_EQ(next.state().locoNumber.view(), "43100") << "the saved run was continued";
    EXPECT_EQ(next.state().headcode.view(), "1N00");
}

} // namespace
} // namespace vk::test
