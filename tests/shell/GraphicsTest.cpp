/*
 * Checks how the graphics are started and shut down: the options and file names that are set, the
 * palette for each adapter, and the text and exit code of each failure. Most tests run on the
 * headless platform of TestGame; those about adapters use a platform that reports a chosen driver
 * number. Since startGraphics ends the program by throwing ProgramExit, the helper start turns
 * that into a plain result to compare.
 */
#include <cmath>

#include "ShellFixture.h"
#include "shell/Graphics.h"

namespace vk::test {
namespace {

// A platform whose adapter detection answers as told.
struct AdapterPlatform : HeadlessPlatform {
    // In the initialiser the outer name is the member and the inner one the parameter.
    explicit AdapterPlatform(int driver) : driver(driver) {}
    int detectGraphicsDriver() override { return driver; }
    int driver;
};

struct StartOutcome {
    bool exited = false;
    int code = 0;
};

// Only ProgramExit is caught, so any other exception still fails the test. A normal return gives
// exited = false and code 0.
StartOutcome start(Game& g) {
    try {
        startGraphics(g, "VLRP");
    } catch (const ProgramExit& e) {
        return {true, e.code};
    }
    return {};
}

TEST(StartGraphics, SetsTheOptionDefaultsAndFileNames) {
    TestGame g;
    // These three start at values other than the defaults, so the checks below show that
    // startGraphics sets them.
    g.state().tickDelay = 99;
    g.state().beepOn = false;
    g.state().scoreLogOn = true;
    startGraphics(g.game, "VLRP");
    const SimState& s = g.state();
    EXPECT_EQ(s.graphDriver, 9);
    EXPECT_EQ(s.graphMode, 1);
    EXPECT_EQ(s.screenMaxX, 639);
    EXPECT_EQ(s.screenMaxY, 349);
    EXPECT_TRUE(s.beepOn);
    EXPECT_FALSE(s.waitForKey);
    EXPECT_FALSE(s.scoreLogOn);
    EXPECT_EQ(s.tickDelay, 20);
    EXPECT_EQ(s.logLineCount, 0);
    EXPECT_EQ(s.programCode.view(), "VLRP");
    EXPECT_EQ(s.fileSuffix.view(), "SAV");
    // The save file name is the program code, a dot and the suffix.
    EXPECT_EQ(s.saveFileName.view(), "VLRP.SAV");
    EXPECT_TRUE(g.platform.graphicsOpen());
    EXPECT_EQ(g.surface().activePage(), 0);
    EXPECT_EQ(g.surface().visualPage(), 0);
}

TEST(StartGraphics, SetsTheVgaPaletteIntensities) {
    TestGame g;
    startGraphics(g.game, "VLRP");
    // One row per colour number, holding red, green and blue from 0 to 63.
    const int expected[16][3] = {
        {0, 0, 0},    {0, 0, 40},   {0, 40, 0},   {0, 40, 40},  {40, 7, 7}, {40, 0, 40},
        {40, 20, 0},  {49, 49, 49}, {26, 26, 26}, {0, 0, 63},   {9, 63, 9}, {0, 63, 63},
        {63, 10, 10}, {55, 0, 55},  {63, 63, 18}, {63, 63, 63},
    };
    // Shown intensities are 8-bit; allow for either way of widening 6 bits.
    for (int c = 0; c < 16; ++c) {
        const Rgb rgb = g.surface().rgbOf(c);
        // For 40 the exact value is about 161.9: shifting left by two gives 160, and repeating the
        // top bits gives 162. The widest gap is at 63, where a shift gives 252 instead of 255,
        // just within the tolerance of 3.
        EXPECT_NEAR(rgb.r, expected[c][0] * 255.0 / 63, 3) << "colour " << c;
        EXPECT_NEAR(rgb.g, expected[c][1] * 255.0 / 63, 3) << "colour " << c;
        EXPECT_NEAR(rgb.b, expected[c][2] * 255.0 / 63, 3) << "colour " << c;
    }
}

TEST(StartGraphics, LeavesTheEgaColoursAlone) {
    AdapterPlatform p(3);
    Game g(p);
    ASSERT_FALSE(start(g).exited);
    EXPECT_EQ(g.state.graphDriver, 3);
    // An untouched surface supplies the default colours to compare with.
    const Surface fresh;
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(p.surface().rgbOf(c), fresh.rgbOf(c)) << c;
}

TEST(StartGraphics, FailuresWriteTheirLinesAndExitCodes) {
    struct Case {
        int driver;
        const char* openFailure;
        int code;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {-1, "", 3, {"Graphics driver error"}},
        {0, "", 1, {"EGA (256K) or VGA graphics board required for this program"}},
        {1, "", 1, {"EGA (256K) or VGA graphics board required for this program"}},
        {9,
         "No available video device",
         2,
         {"Graphics error: No available video device", "Unable to initialise graphics driver"}},
    };
    for (const Case& c : cases) {
        AdapterPlatform p(c.driver);
        // The text is empty in the cases where detection alone decides, so opening is made to fail
        // only for driver 9, which passes detection.
        if (*c.openFailure) p.failGraphics(c.openFailure);
        Game g(p);
        const StartOutcome out = start(g);
        EXPECT_TRUE(out.exited) << "driver " << c.driver;
        EXPECT_EQ(out.code, c.code) << "driver " << c.driver;
        // The whole list is compared, so an extra line or a different order fails too.
        EXPECT_EQ(p.textLines(), c.lines) << "driver " << c.driver;
        EXPECT_FALSE(p.graphicsOpen());
        EXPECT_EQ(p.surface().drawCount(), 0u) << "nothing is drawn on a failure";
        // A matching version shows that the palette was not touched before the exit.
        EXPECT_EQ(p.surface().paletteVersion(), Surface().paletteVersion());
    }
}

TEST(ShutdownGraphics, StopsTheSpeakerAndClosesTheScreen) {
    TestGame g;
    startGraphics(g.game, "VLRP");
    // A tone has to be sounding first, or the silence checked below would prove nothing.
    g.platform.soundOn(440);
    shutdownGraphics(g.game);
    EXPECT_EQ(g.platform.soundHz(), 0);
    EXPECT_FALSE(g.platform.graphicsOpen());
}

} // namespace
} // namespace vk::test
