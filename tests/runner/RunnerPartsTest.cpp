/*
 * Checks the runner's parts one by one inside the test process, without starting the program.
 * Options, run endings, coach lines and prompts are plain calls whose result is compared with
 * exact values or text. The trace and shot tests write into temporary folders and read the files
 * back. The script tests join a headless platform, a game and a script player through one port: a
 * blocking key read polls the port, the port polls the player, and the player pushes its keys and
 * clicks back into the platform. Time there is the platform's own clock, so waits of many minutes
 * can be checked to the millisecond.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/runner/CoachLog.h"
#include "app/runner/Prompts.h"
#include "app/runner/Runner.h"
#include "app/runner/ScriptPlayer.h"
#include "app/runner/Trace.h"
#include "backends/headless/HeadlessPlatform.h"
#include "core/Game.h"
#include "image/PngImage.h"

namespace vk::run {
namespace {

// --- options ---------------------------------------------------------------

TEST(RunnerOptions, ReadsEveryOption) {
    Options o;
    std::string error;
    ASSERT_TRUE(parseOptions({"--start", "06:05:04.03", "--script", "s.txt", "--autopilot", "3,2",
                              "--trace", "t.csv", "--shots", "out", "--final-shot", "f.png",
                              "--no-mouse", "--window"},
                             o, error))
        << error;
    ASSERT_TRUE(o.start.has_value());
    EXPECT_EQ(o.start->hours, 6);
    EXPECT_EQ(o.start->minutes, 5);
    EXPECT_EQ(o.start->seconds, 4);
    // The fraction has exactly two digits: ".03" is 3 hundredths, and the refusal test below turns
    // away ".5" and ".100".
    EXPECT_EQ(o.start->hundredths, 3);
    EXPECT_EQ(o.scriptPath, "s.txt");
    ASSERT_TRUE(o.autopilot.has_value());
    EXPECT_EQ(o.autopilot->service, 3);
    EXPECT_EQ(o.autopilot->power, 2);
    EXPECT_EQ(o.tracePath, "t.csv");
    EXPECT_EQ(o.shotsDir, "out");
    EXPECT_EQ(o.finalShotPath, "f.png");
    EXPECT_TRUE(o.noMouse);
    EXPECT_TRUE(o.window);

    // The same object goes in again, still holding the values of the first call. Parsing an empty
    // list must put them back to their defaults, or the start time and window flag would leak from
    // one parse to the next.
    ASSERT_TRUE(parseOptions({}, o, error));
    EXPECT_FALSE(o.start.has_value());
    EXPECT_FALSE(o.window);
}

TEST(RunnerOptions, RefusesBadArgumentsWithAReason) {
    // The groups are unknown words, missing or empty values, times out of range or in the wrong
    // form, plans that are not one service and one power, and repeated options. The last case
    // shows that two spellings of one option count as a repeat.
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"script.txt"},
        {"--script"},
        {"--script", ""},
        {"--start", "25:00:00"},
        {"--start", "12:60:00"},
        {"--start", "1:2:3"},
        {"--start", "12:00:00.5"},
        {"--start", "12:00:00.100"},
        {"--autopilot", "5,1"},
        {"--autopilot", "1,3"},
        {"--autopilot", "1"},
        {"--autopilot", ",1"},
        {"--autopilot", "1,2,3"},
        {"--trace"},
        // A second value would quietly win over the first.
        {"--script", "a.txt", "--script", "b.txt"},
        {"--start", "06:00:00", "--trace", "t.csv", "--start", "07:00:00"},
        {"--no-mouse", "--no-mouse"},
        {"--help", "-h"},
    };
    for (const auto& args : cases) {
        // Reading args[0] needs every case to hold at least one word; an empty list is valid input
        // and belongs in the test above.
        SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
        Options o;
        std::string error;
        EXPECT_FALSE(parseOptions(args, o, error));
        // A refusal without a reason fails too, since the message is what the user gets to see.
        EXPECT_FALSE(error.empty());
    }
}

TEST(RunnerOptions, AutopilotTakesOnlyThePowersTheServiceOffers) {
    struct Case {
        const char* plan;
        bool offered;
    };
    // Services 1 and 2 are loco-hauled; 3 and 4 offer the Class 47 and the HST.
    const Case cases[] = {{"1,1", true}, {"1,2", false}, {"2,1", true}, {"2,2", false},
                          {"3,1", true}, {"3,2", true},  {"4,1", true}, {"4,2", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plan);
        Options o;
        std::string error;
        EXPECT_EQ(parseOptions({"--autopilot", c.plan}, o, error), c.offered) << error;
        if (!c.offered) {
            // The first character of the plan is the service digit, so "2,2" must give a message
            // holding "service 2".
            EXPECT_NE(error.find(std::string("service ") + c.plan[0]), std::string::npos) << error;
            EXPECT_NE(error.find("power 1 (Class 47) only"), std::string::npos) << error;
        }
    }
}

TEST(RunnerOptions, HelpNamesEveryOptionAndScriptLine) {
    std::string text = usage();
    for (const char* word : {"--start", "--script", "--autopilot", "--trace", "--shots",
                             "--final-shot", "--no-mouse", "--window", "--help", "wait", "key",
                             "text", "click", "shot", "autopilot on|off", "result: KIND"})
        EXPECT_NE(text.find(word), std::string::npos) << word;
}

// --- the end of a run ----------------------------------------------------------

TEST(RunnerSummary, ClassifiesEveryEndAndFormatsTheLine) {
    // A common starting state that the cases copy and change. The numbers show the rounding:
    // position 76.268 is rounded to 76.27, while the clock, 18429.75 seconds, is cut to 05:07:09
    // and not rounded up to 05:07:10.
    SimState s;
    s.score = 87;
    s.trainPosition = 76.268;
    s.simClock = 5 * 3600 + 7 * 60 + 9.75;

    // Both flags are set on purpose: reaching the stop outranks the quit request, so the run
    // counts as completed.
    SimState done = s;
    done.stopReached = true;
    done.quitRequested = true;
    Outcome o = classify(done, 0, false, false, "");
    EXPECT_EQ(summaryLine(o, done),
              "result: completed score=87 position=76.27 clock=05:07:09 reason=\"\"");
    EXPECT_EQ(o.exitStatus, 0);

    SimState quit = s;
    quit.quitRequested = true;
    EXPECT_EQ(classify(quit, 0, false, false, "").kind, Outcome::Kind::Quit);
    // A window closed outside a run ends through exitProgram(0): also a quit.
    EXPECT_EQ(classify(s, 0, true, false, "").kind, Outcome::Kind::Quit);

    // The same exit arguments gave a quit just above; the reason in the state is what turns this
    // end into a breach. Quotes inside the reason come out with a backslash, so the quoted field
    // can still be read back.
    SimState breach = s;
    breach.breachReason = "Starting before guard has given \"Right away\"";
    o = classify(breach, 0, true, false, "");
    EXPECT_EQ(o.kind, Outcome::Kind::Breach);
    EXPECT_EQ(summaryLine(o, breach),
              "result: breach score=87 position=76.27 clock=05:07:09 reason=\"Starting before "
              "guard has given \\\"Right away\\\"\"");

    // A non-zero exit status makes it a start-up failure. The status is passed on as it is, and
    // the message handed in becomes the reason.
    o = classify(SimState{}, 2, true, false, "Graphics error: no display");
    EXPECT_EQ(o.kind, Outcome::Kind::StartupFailure);
    EXPECT_EQ(o.exitStatus, 2);
    EXPECT_EQ(summaryLine(o, SimState{}),
              "result: startup-failure score=0 position=0.00 clock=00:00:00 "
              "reason=\"Graphics error: no display\"");

    o = classify(s, 0, false, true, "");
    EXPECT_EQ(o.kind, Outcome::Kind::NoInput);
    EXPECT_EQ(o.exitStatus, ExitNoInput);
    // Finding the text at position 0 is a test for how the line starts; the rest of it is left
    // open.
    EXPECT_EQ(summaryLine(o, s).rfind("result: no-input score=87", 0), 0u);
}

// --- the trace -------------------------------------------------------------------

// --- coach log ---------------------------------------------------------------

// The log's forecast is the band's, word for word: a stop that cannot be
// kept says how late (never a negative lateness), and one reached as early
// as possible that is still early says early.
TEST(RunnerCoachLog, TheForecastReadsAsTheBandSaysIt) {
    coach::Advice a;
    a.valid = true;
    std::snprintf(a.text.data(), a.text.size(), "Coast until mile 3.2, then brake");
    a.kwhSoFar = 41.2;
    a.kwhPlanned = 39.6;
    struct Case {
        bool onTime;
        double seconds;
        const char* forecast;
    };
    // The sign picks the word and the size is rounded to whole seconds: -34.6 gives "35 s early"
    // and 3.2 gives "3 s late". With onTime false the words "as early as possible" are added,
    // whichever the sign.
    const Case cases[] = {{true, -34.6, "35 s early"},
                          {true, 3.2, "3 s late"},
                          {false, 12.4, "12 s late, as early as possible"},
                          {false, -376.2, "376 s early, as early as possible"}};
    for (const Case& c : cases) {
        a.onTime = c.onTime;
        a.forecastSeconds = c.seconds;
        // 4 * 3600 + 9 * 60 + 3 is 14943 seconds, which must read 04:09:03.
        const std::string line = CoachLog::line(4 * 3600 + 9 * 60 + 3, 12.345, a);
        EXPECT_EQ(line, std::string("04:09:03 mile 12.35 | Coast until mile 3.2, then brake | ") +
                            c.forecast + " | 41.2 kWh, plan 39.6");
        char band[128];
        coach::bandTextOf(a, band, sizeof band);
        // The two spaces on each side make the forecast a whole field of the band's text, so a
        // longer phrase that merely contains it does not match.
        EXPECT_NE(std::string(band).find(std::string("  ") + c.forecast + "  "), std::string::npos)
            << band;
    }
}

TEST(RunnerTrace, WritesTheHeaderAndOneLinePerTick) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    auto dir =
        std::filesystem::temp_directory_path() / ("vk_trace_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string path = (dir / "trace.csv").string();
    double wall = 2.0;
    // The clock is captured by reference, so changing wall below changes the time of the next row.
    TraceWriter trace([&wall]() { return wall; });
    std::string error;
    ASSERT_TRUE(trace.open(path, error)) << error;

    HeadlessPlatform platform;
    auto game = std::make_unique<Game>(platform);
    SimState& s = game->state;
    s.simClock = 14580.5;
    // A third has no end in decimals and so shows the cut to six places, 0.333333. The negative
    // speed, gradient and score show that signs are kept.
    s.trainPosition = 1.0 / 3.0;
    s.trainSpeed = -0.25;
    s.speedMphInt = 0;
    s.powerNotch = 3;
    s.brakeStep = 1;
    s.effectiveClockRate = 2;
    s.lineSpeed = 105;
    s.currentGradient = -200;
    s.statusCode = 9;
    s.displayMode = 6;
    s.awsState = 2;
    s.signalAspect = 3;
    s.nextSignalIndex = 12;
    s.stopKind = 3;
    s.lateness = 1.5;
    s.score = -4;
    // Called directly, with no game running: each call is one tick and adds one row. The state
    // stays the same between the two calls, so only the tick number and the wall time may differ.
    trace.afterDrivingChecks(*game);
    wall = 3.0;
    trace.afterDrivingChecks(*game);
    // The file must be closed before it is read back, or rows still in a buffer could be absent.
    ASSERT_TRUE(trace.close());

    std::FILE* f = std::fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buffer[4096] = {};
    std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    EXPECT_EQ(std::string(buffer, n),
              std::string(TraceHeader) + "\n" +
                  "1,2.000000,14580.500000,0.333333,-0.250000,0,3,1,2,105,-200,9,6,2,3,12,3,"
                  "1.500000,-4\n"
                  "2,3.000000,14580.500000,0.333333,-0.250000,0,3,1,2,105,-200,9,6,2,3,12,3,"
                  "1.500000,-4\n");
    std::filesystem::remove_all(dir);
}

// --- the script player ----------------------------------------------------------

class PortOn : public InputPort, public InputSource {
public:
    // The port only borrows the three objects, so they must be created before it and outlive it.
    PortOn(HeadlessPlatform& p, Game& g, ScriptPlayer& s) : p_(p), g_(g), s_(s) {}
    double now() const override { return p_.wallSeconds(); }
    void key(int k) override { p_.pushKey(k); }
    void click(int x, int y) override { p_.pushClick(x, y); }
    const Surface& screen() const override { return p_.surface(); }
    const Game& game() const override { return g_; }
    // The platform passed in is not needed: it is the one already held as p_, and the player
    // reaches it through the port's own methods.
    void poll(HeadlessPlatform&) override { s_.poll(*this); }
    // Turns false once the script is used up; from then on the platform's idle limit can end a key
    // read.
    bool active() const override { return s_.active(); }

private:
    HeadlessPlatform& p_;
    Game& g_;
    ScriptPlayer& s_;
};

Script parsed(const char* text) {
    Script script;
    ScriptError error;
    // EXPECT is needed here because ASSERT returns without a value and does not compile in a
    // function that returns one.
    EXPECT_TRUE(parseScript(text, script, error)) << error.message;
    return script;
}

TEST(RunnerScriptPlayer, DeliversLinesAtTheirTimesAndThenLetsTheIdleLimitRun) {
    HeadlessPlatform p;
    auto game = std::make_unique<Game>(p);
    ScriptPlayer player(parsed("key A\nwait 2.5\ntext BC\nclick 470 270\nwait 1\nkey ENTER\n"), "",
                        nullptr, false);
    PortOn port(p, *game, player);
    p.setInputSource(&port);

    // No wait stands before this line, so the key is there at time 0.
    EXPECT_EQ(p.readKey(), 'A');
    EXPECT_EQ(p.elapsedMs(), 0);
    EXPECT_EQ(p.readKey(), 'B');
    EXPECT_EQ(p.elapsedMs(), 2500); // the first poll at or after the line's time
    // A text line gives one key for each character, all due at the same moment.
    EXPECT_EQ(p.readKey(), 'C');
    // No wait separates the click from the text, so it has arrived by now without another key
    // read.
    MousePresses m = p.mousePresses();
    EXPECT_EQ(m.count, 1);
    EXPECT_EQ(m.x, 470);
    EXPECT_EQ(m.y, 270);
    // Waits add up from the script's own clock, however long the game took.
    EXPECT_EQ(p.readKey(), keys::Enter);
    // 2.5 and 1 second of waiting make 3500 ms.
    EXPECT_EQ(p.elapsedMs(), 3500);
    EXPECT_FALSE(player.active());
    EXPECT_THROW(p.readKey(), NoInput);
    // The 600 idle seconds count from the script's last line at 3.5 s, not from the start of the
    // run.
    EXPECT_NEAR(p.wallSeconds(), 3.5 + 600, 0.01);
}

TEST(RunnerScriptPlayer, ShotWritesTheShownPage) {
    auto dir =
        std::filesystem::temp_directory_path() / ("vk_shot_test_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    HeadlessPlatform p;
    auto game = std::make_unique<Game>(p);
    // Page 1 is drawn on but page 0 is shown: the shot is of page 0.
    p.surface().setActivePage(1);
    p.surface().setFillStyle(1, Red);
    // Red fills the whole of page 1, so a shot of the wrong page would fail at all three points
    // checked below.
    p.surface().bar(0, 0, 639, 349);
    p.surface().setActivePage(0);
    p.surface().setFillStyle(1, Yellow);
    p.surface().bar(10, 20, 19, 29);
    ScriptPlayer player(parsed("wait 1\nshot first\n"), dir.string(), nullptr, false);
    PortOn port(p, *game, player);
    p.setInputSource(&port);
    // The script holds no key, so this read can only end in NoInput; it is made to let time pass
    // until the shot is due.
    EXPECT_THROW(p.readKey(), NoInput);
    EXPECT_EQ(player.shotsWritten(), 1);

    int w = 0, h = 0;
    std::vector<std::uint8_t> rgb;
    ASSERT_TRUE(readPng((dir / "first.png").string(), w, h, rgb));
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 350);
    auto at = [&](int x, int y) {
        // Three bytes for each pixel, row after row: (10, 20) starts at byte (20 * 640 + 10) * 3 =
        // 38430. The size checks above must stop the test first if the picture is not 640 by 350.
        const std::uint8_t* px = &rgb[(static_cast<std::size_t>(y) * 640 + x) * 3];
        return Rgb{px[0], px[1], px[2]};
    };
    EXPECT_EQ(at(10, 20), p.surface().rgbOf(Yellow));
    // A bar includes both its corners, so (19, 29) is still yellow and (20, 29), one pixel
    // further, is background.
    EXPECT_EQ(at(19, 29), p.surface().rgbOf(Yellow));
    EXPECT_EQ(at(20, 29), p.surface().rgbOf(Black));
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace vk::run

namespace vk::run {
namespace {

// --- reading the prompt off the screen -------------------------------------------

TEST(RunnerPrompts, ReadsThePromptWhateverItsColoursAndNothingElse) {
    struct Case {
        const char* what;
        int x, y;
        const char* text;
        int ink, paper;
        bool stray; // a pixel of the ink where the text has none
        Prompt expected;
    };
    const int line = Surface::MaxY - 29;
    // The expected None rows are near misses: one pixel across, one line down, one extra pixel or
    // one other word is enough to refuse. The two questions end at the bracket, so that much of
    // the line is enough to know them.
    const Case cases[] = {
        {"quit question", 0, line, "Do you really want to quit (", White, Black, false,
         Prompt::QuitQuestion},
        {"other colours", 0, line, "Do you really want to quit (", LightRed, Blue, false,
         Prompt::QuitQuestion},
        {"save question", 0, line, "Do you want to save your present position (", White, Black,
         false, Prompt::SaveQuestion},
        {"pause after a message", 10, Surface::MaxY - 14, " Press + key to continue ", White, Black,
         false, Prompt::PlusToContinue},
        {"any key", 0, line, "Press any key to continue", LightGrey, Black, false, Prompt::AnyKey},
        {"a pixel off", 1, line, "Do you really want to quit (", White, Black, false, Prompt::None},
        {"a line too low", 0, line + 1, "Press any key to continue", LightGrey, Black, false,
         Prompt::None},
        {"a stray pixel", 0, line, "Do you really want to quit (", White, Black, true,
         Prompt::None},
        {"another text", 0, line, "Do you really want to go (", White, Black, false, Prompt::None},
        {"an empty line", 0, line, "", White, Black, false, Prompt::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Surface screen;
        screen.setFillStyle(1, c.paper);
        screen.bar(0, 0, Surface::MaxX, Surface::MaxY);
        screen.setColor(c.ink);
        screen.outTextXY(c.x, c.y, c.text);
        if (c.stray) {
            screen.setFillStyle(1, c.ink);
            // A bar with equal corners is a single pixel, here in the last column and row of the
            // first character's 8 by 8 cell.
            screen.bar(c.x + 7, c.y + 7, c.x + 7, c.y + 7); // below the D's bowl
        }
        EXPECT_EQ(shownPrompt(screen), c.expected);
    }
    // The inspector's report: three pieces in two colours.
    Surface report;
    // Characters are 8 pixels wide, so the C after the six of "Press " starts at 48 and the rest
    // at 56, and the pieces join without a gap.
    const int y = Surface::MaxY - 29;
    report.setColor(White);
    report.outTextXY(0, y, "Press ");
    report.setColor(LightGreen);
    report.outTextXY(48, y, "C");
    report.setColor(White);
    report.outTextXY(56, y, " to Continue");
    EXPECT_EQ(shownPrompt(report), Prompt::PressC);
    // Only the shown page counts.
    report.setVisualPage(1);
    // The text still stands on page 0, but page 1, now shown, has not been drawn on.
    EXPECT_EQ(shownPrompt(report), Prompt::None);
}

} // namespace
} // namespace vk::run
