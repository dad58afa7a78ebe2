/*
 * Checks the help overlay both as a picture and as text. The picture tests open it on a surface,
 * then compare the pixels with a reference image or with a copy taken beforehand; the text test
 * reads the rows from helpText. The Layout passed in supplies the bindings, so tests that need
 * other names call bind before asking for the help.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "backends/headless/HeadlessPlatform.h"
#include "controls/HelpScreen.h"
#include "shell/MessageLine.h"
#include "support/CabRun.h"
#include "support/ReferenceImage.h"
#include "support/TestGame.h"

namespace vk::controls {
namespace {

TEST(HelpScreen, OverTheCabListsKeysClicksAndButtonsInForce) {
    test::TestGame tg;
    // The run has to start before open, because the reference picture includes the cab left
    // visible around the box.
    test::startCabRun(tg.game);
    HelpOverlay help;
    help.open(tg.surface(), Layout::defaults(), Prompt::Cab, true, true);
    test::expectMatchesReference(tg.surface(), "controls/help_cab");
}

// A window that has the help key names it in the banner's notice.
class WindowLikePlatform : public HeadlessPlatform {
public:
    std::string_view helpKeyName() const override { return "F1"; }
};

TEST(HelpScreen, AtAQuestionShowsTheRemappedButtonsAndTheBannerNamesTheKey) {
    WindowLikePlatform platform;
    Game game(platform);
    // Drawn before the layout below exists, so none of its bindings can affect the banner's
    // notice.
    drawBanner(game, "Velkrane: Kings Cross - Peterborough");
    Layout layout = Layout::defaults();
    // Yes is on button X by default, as the text test below shows, so A makes this row differ from
    // the default one.
    layout.bind(Section::Question, Input::button(Button::A), Command::Yes);
    layout.bind(Section::Question, Input::keyboard(key::F1), Command::None); // [all] gives way
    layout.bind(Section::All, Input::keyboard(key::F1 + 1), Command::Help);
    HelpOverlay help;
    help.open(platform.surface(), layout, Prompt::Question, false);
    test::expectMatchesReference(platform.surface(), "controls/help_question");
}

// Whatever was shown, and whatever the drawing settings were, closing the
// help gives every page and setting back as it was.
TEST(HelpScreen, ClosingPutsBothPagesAndTheDrawingStateBack) {
    // The box goes on page 1, so 0 covers help opened over a hidden page and 1 covers help drawn
    // onto the page in view.
    for (int shown : {0, 1}) {
        SCOPED_TRACE(shown);
        Surface g;
        for (int page : {0, 1}) {
            g.setActivePage(page);
            g.setFillStyle(1, page == 0 ? Green : Magenta);
            g.bar(10, 10, 600, 300);
            g.setColor(Yellow);
            g.outTextXY(100, 100, page == 0 ? "page zero" : "page one");
        }
        g.setActivePage(shown);
        g.setVisualPage(shown);
        g.setColor(LightRed);
        g.setFillStyle(1, Cyan);
        g.setBkColor(Brown);
        g.setTextStyle(0, 0, 2);
        g.moveTo(123, 45);
        // Taken after the last setting and just before open. The copy must own its pixels: with a
        // shared buffer the memcmp checks would compare memory with itself and pass.
        const Surface before = g;

        HelpOverlay help;
        help.open(g, Layout::defaults(), Prompt::Cab, true);
        EXPECT_TRUE(help.isOpen());
        EXPECT_EQ(g.visualPage(), 1);
        // This point lies inside the bar, Green or Magenta until now, so Blue can only come from
        // the box.
        EXPECT_EQ(g.pixel(1, 45, 45), Blue) << "the box is on the second page";
        EXPECT_EQ(g.pixel(1, 20, 320), before.pixel(shown, 20, 320))
            << "outside the box the shown screen stays in view";
        EXPECT_EQ(std::memcmp(g.pixels(0), before.pixels(0), Surface::Width * Surface::Height), 0)
            << "the first page is never touched";

        help.close(g);
        EXPECT_FALSE(help.isOpen());
        // Page 1 held the box, so it must get its old pixels back even when page 0 was the one
        // shown.
        for (int page : {0, 1})
            EXPECT_EQ(
                std::memcmp(g.pixels(page), before.pixels(page), Surface::Width * Surface::Height),
                0);
        EXPECT_EQ(g.visualPage(), shown);
        EXPECT_EQ(g.activePage(), shown);
        EXPECT_EQ(g.color(), LightRed);
        EXPECT_EQ(g.fillColor(), Cyan);
        EXPECT_EQ(g.bkColor(), Brown);
        EXPECT_EQ(g.textSize(), 2);
        EXPECT_EQ(g.getX(), 123);
        EXPECT_EQ(g.getY(), 45);
    }
}

// The page's help: the same rows as the box, with the names in force now.
TEST(HelpScreen, AsTextNamesTheInputsInForceAtThePrompt) {
    Layout layout = Layout::defaults();
    layout.bind(Section::Cab, Input::keyboard(key::Up), Command::PowerUp);
    // Function key codes are consecutive, so F1 + 3 is F4; it joins the default key and the row
    // reads "F1, F4".
    layout.bind(Section::All, Input::keyboard(key::F1 + 3), Command::Help);
    const HelpText cab = helpText(layout, Prompt::Cab);
    EXPECT_EQ(cab.title, "Controls - driving");
    ASSERT_GE(cab.rows.size(), 3u);
    EXPECT_EQ(cab.rows[0].command, "Power up");
    EXPECT_EQ(cab.rows[0].keys, "> or ., Up");
    EXPECT_EQ(cab.rows[0].click, "right of power dial");
    EXPECT_EQ(cab.rows[0].pad, "LT");
    EXPECT_EQ(cab.rows.back().command, "This help");
    EXPECT_EQ(cab.rows.back().keys, "F1, F4");
    EXPECT_EQ(cab.rows.back().pad, "Guide");
    ASSERT_FALSE(cab.additions.empty());
    EXPECT_NE(cab.additions.front().find("Coach F2"), std::string::npos);

    // Another prompt, its own rows; a key bound only in [cab] is not there.
    const HelpText question = helpText(layout, Prompt::Question);
    EXPECT_EQ(question.title, "Controls - question");
    ASSERT_EQ(question.rows.size(), 4u); // Yes, No, Options, This help
    EXPECT_EQ(question.rows[0].keys, "Y");
    EXPECT_EQ(question.rows[0].pad, "X");
    EXPECT_EQ(question.rows[2].command, "Options");
    // The layout still holds the Up binding made for the cab, so this fails if helpText mixes
    // sections.
    for (const HelpRowText& r : question.rows)
        EXPECT_EQ(r.keys.find("Up"), std::string::npos) << r.command;
}

} // namespace
} // namespace vk::controls
