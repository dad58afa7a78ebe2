#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

#include "app/ChildProcess.h"
#include "app/desktop/CommandLine.h"
#include "shell/MessageLine.h"

using namespace vk::app;

namespace {

// ok decides which of the last two fields is compared; the other is left empty in the table.
struct ParseCase {
    std::vector<std::string> args;
    bool ok;
    const char* errorPart; // for a refusal: part of the message
    CommandLine expected;  // for an acceptance
};

// Starts from a default CommandLine and changes only what the function sets, so an accepted row
// also checks that the other options keep their defaults. The parameter is a plain function
// pointer, so the lambdas cannot capture anything.
CommandLine with(void (*set)(CommandLine&)) {
    CommandLine line;
    set(line);
    return line;
}

} // namespace

TEST(CommandLine, ParsesEachOptionAndRefusesTheRest) {
    const ParseCase cases[] = {
        {{}, true, "", {}},
        {{"--help"}, true, "", with([](CommandLine& l) { l.help = true; })},
        {{"-h"}, true, "", with([](CommandLine& l) { l.help = true; })},
        {{"--version"}, true, "", with([](CommandLine& l) { l.version = true; })},
        {{"--fullscreen"}, true, "", with([](CommandLine& l) { l.fullscreen = true; })},
        {{"--dir", "saves"}, true, "", with([](CommandLine& l) { l.dir = "saves"; })},
        {{"--dir=a b"}, true, "", with([](CommandLine& l) { l.dir = "a b"; })},
        {{"--data-dir", "--fullscreen"}, true, "", with([](CommandLine& l) {
             l.dataDir = true;
             l.fullscreen = true;
         })},
        {{"--bogus"}, false, "unknown option \"--bogus\"", {}},
        {{"-x"}, false, "unknown option", {}},
        {{"saves"}, false, "unexpected argument \"saves\"", {}},
        {{"--dir"}, false, "--dir needs a value", {}},
        {{"--dir="}, false, "--dir needs a value", {}},
        {{"--fullscreen=yes"}, false, "takes no value", {}},
        {{"--dir", "a", "--data-dir"}, false, "give one", {}},
        {{"--speech"}, true, "", with([](CommandLine& l) { l.speech = true; })},
        {{"--no-speech"}, true, "", with([](CommandLine& l) { l.noSpeech = true; })},
        {{"--speech", "--no-speech"}, false, "cannot go together", {}},
        {{"--bad\x1b[2J"}, false, "--bad?[2J", {}}, // no terminal control reaches the message
    };
    for (const ParseCase& c : cases) {
        std::string joined;
        for (const std::string& a : c.args)
            joined += a + " ";
        SCOPED_TRACE(joined);
        CommandLine line;
        std::string error;
        ASSERT_EQ(parseCommandLine(c.args, line, error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(line.help, c.expected.help);
            EXPECT_EQ(line.version, c.expected.version);
            EXPECT_EQ(line.fullscreen, c.expected.fullscreen);
            EXPECT_EQ(line.dir, c.expected.dir);
            EXPECT_EQ(line.dataDir, c.expected.dataDir);
            EXPECT_EQ(line.speech, c.expected.speech);
            EXPECT_EQ(line.noSpeech, c.expected.noSpeech);
        } else {
            EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        }
    }
}

// The installed program, run as a player would from a shell.
TEST(CommandLine, HelpVersionAndUnknownOptionFromTheShell) {
    vk::test::ChildResult help = vk::test::runChild(VELKRANE_BINARY, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // The whole output must equal the usage text, with nothing before or after it.
    EXPECT_EQ(help.out, usageText());
    EXPECT_EQ(help.err, "");
    for (const char* option : {"--dir DIR", "--data-dir", "--fullscreen", "--version"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;

    // The version printed is the one the title banner shows.
    vk::test::ChildResult version = vk::test::runChild(VELKRANE_BINARY, {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    const std::string_view notice = vk::BannerNotice;
    // The version is the word that starts at index 8 of the notice: a following space at index 11
    // would give 11 - 8 = 3 characters. Changing the length of the text in front of it breaks this
    // test.
    const std::string bannerVersion(notice.substr(8, notice.find(' ', 8) - 8));
    EXPECT_EQ(version.out, "velkrane " + bannerVersion + "\n");

    vk::test::ChildResult unknown = vk::test::runChild(VELKRANE_BINARY, {"--frobnicate"});
    EXPECT_EQ(unknown.exitCode, 64);
    EXPECT_EQ(unknown.out, "");
    // rfind from position 0 can match only at the very start, so a result of 0 means the message
    // opens the error output.
    EXPECT_EQ(unknown.err.rfind("velkrane: unknown option \"--frobnicate\"\n", 0), 0u)
        << unknown.err;
    // The usage text goes to the error stream as well; standard output was checked to be empty.
    EXPECT_NE(unknown.err.find(usageText()), std::string::npos);
}

// Without any display the game must say so and end, not wait invisibly for a
// key. The limit only turns a hang into a failure.
TEST(CommandLine, NoDisplayIsAGraphicsErrorAtOnce) {
    const std::vector<std::string> noDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    const std::string config = "XDG_CONFIG_HOME=" + ::testing::TempDir() + "velkrane-nodisplay";
    const std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) / "velkrane-nodisplay-game";
    std::filesystem::remove_all(dir);
    vk::test::ChildResult r =
        vk::test::runChild(VELKRANE_BINARY, {"--dir", dir.string()}, noDisplay, {config}, 20);
    ASSERT_FALSE(r.timedOut) << "the game waited without a display";
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("Graphics error: no display found: DISPLAY and WAYLAND_DISPLAY are not "
                         "set\n"),
              std::string::npos)
        << r.err;
    // No cab was reached: there is no run to keep among the last ten.
    EXPECT_FALSE(std::filesystem::exists(dir / "runs")) << r.err;
}

// With no display and no runtime folder (a bare ssh login, a container), the
// player reads the game's message and nothing from the libraries underneath.
TEST(CommandLine, NoDisplayIsTheGamesOwnMessageOnly) {
    const std::vector<std::string> unset = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER",
                                            "XDG_RUNTIME_DIR"};
    const std::string config = "XDG_CONFIG_HOME=" + ::testing::TempDir() + "velkrane-nodisplay-2";
    // A game folder of its own: the test beside it runs at the same time.
    const std::string dir = ::testing::TempDir() + "velkrane-nodisplay-game-2";
    vk::test::ChildResult r =
        vk::test::runChild(VELKRANE_BINARY, {"--dir", dir}, unset, {config}, 20);
    ASSERT_FALSE(r.timedOut) << "the game waited without a display";
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "Graphics error: no display found: DISPLAY and WAYLAND_DISPLAY are not set\n"
                     "Unable to initialise graphics driver\n");
}
