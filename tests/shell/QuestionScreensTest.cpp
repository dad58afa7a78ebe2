/*
 * Plays scripted answers into the quit dialog, the options screen and the service and power
 * choice, and compares screens copied along the way with stored images. Each test lends a local
 * SnapshotSource to the platform, runs the dialog and detaches the source again. Shots count from
 * 0 in the order of the answers, so their number is asserted before one is used.
 */
#include <optional>
#include <string>

#include "ShellFixture.h"
#include "assessment/Snapshot.h"
#include "display/Selection.h"
#include "game/StartValues.h"
#include "route/RouteContent.h"
#include "savegame/Dialogs.h"
#include "shell/Options.h"
#include "support/ReferenceImage.h"
#include "support/ScratchDir.h"

// Reviewed pictures of the questions the player is asked on the way, so that
// a changed word, colour or place of any of them shows.

namespace vk::test {
namespace {

class QuestionScreens : public ShellTest {
protected:
    explicit QuestionScreens(bool mouse = true) : ShellTest(mouse) {}

    void SetUp() override {
        ShellTest::SetUp();
        setStartValues(game());
        buildRoute(game());
        scratch_.emplace("question-screens");
    }
    void TearDown() override { scratch_.reset(); }

    std::optional<ScratchDir> scratch_;
};

TEST_F(QuestionScreens, SaveAndQuitQuestions) {
    gfx().clearDevice(); // the questions alone, whatever the cab shows behind them
    SnapshotSource answers({'N', 'N'});
    tg.platform.setInputSource(&answers);
    // N to the save question still leads to the quit question, and N there withdraws the request.
    state().quitRequested = true;
    quitDialog(game());
    tg.platform.setInputSource(nullptr);
    ASSERT_EQ(answers.count(), 2u);
    expectMatchesReference(answers.shot(0), "shell/question_save");
    expectMatchesReference(answers.shot(1), "shell/question_quit");
    EXPECT_FALSE(state().quitRequested);
}

TEST_F(QuestionScreens, FileSuffixQuestion) {
    // N opens the suffix entry and Enter leaves it empty, which gives XXX; shot 0 is the options
    // page before N, so shot 1 holds the question.
    SnapshotSource answers({'N', '\r'});
    tg.platform.setInputSource(&answers);
    EXPECT_EQ(showOptions(game()), '`');
    tg.platform.setInputSource(nullptr);
    ASSERT_EQ(answers.count(), 2u);
    expectMatchesReference(answers.shot(1), "shell/question_suffix");
    EXPECT_EQ(state().fileSuffix.view(), "XXX");
}

class NoMouseQuestionScreens : public QuestionScreens {
protected:
    NoMouseQuestionScreens() : QuestionScreens(false) {}
};

TEST_F(NoMouseQuestionScreens, MotivePowerPrompt) {
    // 3 is the service, 2 the power and Enter the number, so shot 1 shows the power question.
    SnapshotSource answers({'3', '2', '\r'});
    tg.platform.setInputSource(&answers);
    selectScheduleAndPower(game());
    tg.platform.setInputSource(nullptr);
    ASSERT_EQ(answers.count(), 3u);
    expectMatchesReference(answers.shot(1), "shell/question_power_no_mouse");
    EXPECT_EQ(state().headcode.view(), "1N00");
}

} // namespace
} // namespace vk::test
