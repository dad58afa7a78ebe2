#include <string>

#include "ShellFixture.h"
#include "shell/MessageLine.h"
#include "shell/Options.h"
#include "support/ReferenceImage.h"

namespace vk::test {
namespace {

class OptionsTest : public ShellTest {
protected:
    // One visit to the options screen, typing the given keys.
    void visit(std::string keys) {
        tg.pushText(keys);
        EXPECT_EQ(showOptions(game()), '`');
    }
};

TEST_F(OptionsTest, FasterStopsAtFiveAndSlowerHasNoLimit) {
    const int faster[] = {15, 10, 5, 5};
    for (int expected : faster) {
        visit("F");
        EXPECT_EQ(state().tickDelay, expected);
    }
    for (int i = 0; i < 10; ++i)
        visit("s");
    EXPECT_EQ(state().tickDelay, 55);
    state().tickDelay = 32765;
    visit("S");
    EXPECT_EQ(state().tickDelay, 32765) << "the field never wraps round to a fast pace";
}

TEST_F(OptionsTest, EachVisitTakesOneLetterAndIgnoresEscape) {
    visit("h");
    EXPECT_FALSE(state().beepOn);
    visit("\x1b\x1bH");
    EXPECT_TRUE(state().beepOn);
    visit("wl");
    EXPECT_TRUE(state().waitForKey);
    EXPECT_FALSE(state().scoreLogOn) << "the screen closed after W";
    EXPECT_EQ(tg.platform.queuedKeys(), 1u);
    tg.platform.readKey();
    visit("L");
    EXPECT_TRUE(state().scoreLogOn);
    visit("q"); // any other letter
    EXPECT_EQ(state().tickDelay, 20);
    EXPECT_TRUE(state().waitForKey);
    EXPECT_TRUE(state().scoreLogOn);
}

TEST_F(OptionsTest, TheSuffixIsPaddedUpperCasedAndNeverAPath) {
    struct Case {
        const char* typed;
        const char* suffix;
    };
    const Case cases[] = {
        {"\r", "XXX"},    {"ab\r", "ABX"},     {"log\r", "LOG"},
        {"Sv2\r", "SV2"}, {"game\r", "GAM"}, // the suffix keeps three characters
        {" q\r", "QXX"},                     // leading spaces go before the suffix is taken
        {"../\r", "XXX"}, {"a/b\r", "AXB"},    {"c:\\\r", "CXX"},
        {"a b\r", "AXB"}, {"x\x1by\r", "XXY"}, // Escape in the entry leaves a grave accent
    };
    for (const Case& c : cases) {
        visit(std::string("N") + c.typed);
        EXPECT_EQ(state().fileSuffix.view(), c.suffix) << "typed " << c.typed;
        EXPECT_EQ(state().saveFileName.view(), std::string("VLRP.") + c.suffix)
            << "typed " << c.typed;
    }
}

TEST_F(OptionsTest, TheWAndLLinesNameWhatTheKeyWillDo) {
    // "W   Wait for keypress after error message" is longer than
    // "W   Just pause after error message": its last letters lie past the other's end.
    const int longW = 150 + 41 * 8, shortW = 150 + 34 * 8;
    const int longL = 150 + 26 * 8, shortL = 150 + 25 * 8; // "...on" vs "...off"
    for (bool on : {false, true}) {
        state().waitForKey = on;
        state().scoreLogOn = on;
        SnapshotThenType typist("q");
        tg.platform.setInputSource(&typist);
        showOptions(game());
        tg.platform.setInputSource(nullptr);
        const bool wLong = typist.coloursIn(shortW, 170, longW - 1, 177) & bit(White);
        const bool lLong = typist.coloursIn(shortL, 190, longL - 1, 197) & bit(White);
        EXPECT_EQ(wLong, !on) << "waitForKey " << on;
        EXPECT_EQ(lLong, on) << "scoreLogOn " << on;
    }
}

TEST_F(OptionsTest, ThePageUnderneathComesBackUnchanged) {
    // Something like a cab on page 0, with its drawing state.
    gfx().setFillStyle(1, Cyan);
    gfx().bar(10, 40, 600, 300);
    gfx().setColor(Yellow);
    gfx().outTextXY(30, 50, "Cab display");
    gfx().setColor(LightMagenta);
    gfx().setFillStyle(1, DarkGrey);
    gfx().moveTo(123, 45);
    const auto cab = page(0);

    SnapshotThenType typist("Nab\r", 1);
    tg.platform.setInputSource(&typist);
    tg.pushKey(keys::Escape);
    EXPECT_EQ(readKey(game()), '`');
    ASSERT_TRUE(typist.taken());
    expectMatchesReference(typist.shot(), "shell/options");
    EXPECT_EQ(page(0), cab);
    EXPECT_EQ(gfx().activePage(), 0);
    EXPECT_EQ(gfx().visualPage(), 0);
    EXPECT_EQ(gfx().color(), LightMagenta);
    EXPECT_EQ(gfx().fillColor(), DarkGrey);
    EXPECT_EQ(gfx().getX(), 123);
    EXPECT_EQ(gfx().getY(), 45);
}

} // namespace
} // namespace vk::test
