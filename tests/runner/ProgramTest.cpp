#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "image/PngImage.h"
#include "support/TestGame.h"

namespace vk {
namespace {

namespace fs = std::filesystem;

// velkrane-run in a fresh folder of its own, as a player would run it.
class RunnerProgram : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("vk_runner_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    std::string read(const std::string& name) {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Runs with the arguments (and environment settings); returns the exit status.
    int run(const std::string& args, const std::string& environment = "") {
        std::string command = "cd '" + dir_.string() + "' && " + environment + " '" +
                              VELKRANE_RUN_PATH "' " + args + " >out.txt 2>err.txt";
        auto start = std::chrono::steady_clock::now();
        int status = std::system(command.c_str());
        seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        out_ = read("out.txt");
        err_ = read("err.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir_;
    std::string out_, err_;
    double seconds_ = 0;
};

// Copies the shown page at the first input poll at or after a given time.
struct PageAt : InputSource {
    double at = 0;
    std::vector<std::uint8_t> rgb;
    void poll(HeadlessPlatform& p) override {
        if (rgb.empty() && p.wallSeconds() >= at)
            rgb = pageRgb(p.surface(), p.surface().visualPage());
    }
    bool active() const override { return rgb.empty(); }
};

TEST_F(RunnerProgram, TwoLineScriptWritesTheStartUpScreen) {
    write("two.txt", "wait 2\nshot start\n");
    EXPECT_EQ(run("--script two.txt --shots shots --start 08:15:00"), 65) << err_;
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgb;
    ASSERT_TRUE(readPng((dir_ / "shots" / "start.png").string(), w, h, rgb));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 350);

    // The same program in this process, seen at the same virtual moment.
    test::TestGame game({8, 15, 0, 0});
    PageAt source;
    source.at = 2.0;
    game.platform.setInputSource(&source);
    EXPECT_EQ(game.runMainProgram().end, test::TestGame::RunResult::End::NoInput);
    ASSERT_EQ(source.rgb.size(), rgb.size());
    EXPECT_TRUE(source.rgb == rgb) << "the shot is not the page the game showed";
    // Something was drawn: not one flat colour.
    bool varied = false;
    for (std::size_t i = 3; i < rgb.size() && !varied; i += 3)
        varied = rgb[i] != rgb[0] || rgb[i + 1] != rgb[1] || rgb[i + 2] != rgb[2];
    EXPECT_TRUE(varied);
}

// New run of service 1, ten seconds in the cab, then quit without saving.
const char* const QuitScript = "key N\nwait 1\nkey 1\nwait 1\nkey ENTER\nwait 1\nkey SPACE\n"
                               "wait 10\nkey Q\nwait 2\nkey N\nwait 2\nkey Y\n";

TEST_F(RunnerProgram, ScriptedRunWritesOneTraceLinePerTickAndRepeatsExactly) {
    write("quit.txt", QuitScript);
    ASSERT_EQ(run("--script quit.txt --trace a.csv --start 07:00:00"), 0) << err_;
    EXPECT_EQ(out_.rfind("result: quit score=100 position=0.00 clock=", 0), 0u) << out_;
    std::string first = read("a.csv");
    ASSERT_EQ(run("--script quit.txt --trace b.csv --start 07:00:00"), 0) << err_;
    EXPECT_EQ(read("b.csv"), first); // same start, same input: the same run

    std::istringstream lines(first);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "tick,wallTime,simClock,trainPosition,trainSpeed,speedMphInt,powerNotch,"
                    "brakeStep,effectiveClockRate,lineSpeed,currentGradient,statusCode,"
                    "displayMode,awsState,signalAspect,nextSignalIndex,stopKind,lateness,score");
    int ticks = 0;
    double lastWall = -1;
    while (std::getline(lines, line)) {
        ++ticks;
        SCOPED_TRACE(line);
        std::vector<std::string> fields;
        std::stringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ',');)
            fields.push_back(cell);
        ASSERT_EQ(fields.size(), 19u);
        EXPECT_EQ(std::stoi(fields[0]), ticks);
        double wall = std::stod(fields[1]);
        EXPECT_GT(wall, lastWall);
        lastWall = wall;
        for (int real : {1, 2, 3, 4, 17}) // six decimals
            EXPECT_EQ(fields[real].size() - fields[real].find('.'), 7u) << fields[real];
    }
    // Ten virtual seconds in the cab are about ten ticks.
    EXPECT_GE(ticks, 8);
    EXPECT_LE(ticks, 16);
}

TEST_F(RunnerProgram, EmptyScriptEndsWithNoInputWithinSeconds) {
    write("empty.txt", "# nothing\n");
    EXPECT_EQ(run("--script empty.txt --final-shot final.png"), 65) << err_;
    EXPECT_LT(seconds_, 10.0);
    EXPECT_EQ(out_.rfind("result: no-input score=", 0), 0u) << out_;
    EXPECT_TRUE(fs::exists(dir_ / "final.png"));
}

TEST_F(RunnerProgram, RefusesBadArgumentsAndScriptsWithStatus64) {
    write("bad.txt", "wait 1\n\nclick 10\n");
    EXPECT_EQ(run("--script bad.txt"), 64);
    EXPECT_NE(err_.find("bad.txt line 3"), std::string::npos) << err_;
    EXPECT_TRUE(out_.empty()); // nothing ran

    EXPECT_EQ(run("--script missing.txt"), 64);
    EXPECT_NE(err_.find("missing.txt"), std::string::npos) << err_;

    EXPECT_EQ(run("--frobnicate"), 64);
    EXPECT_NE(err_.find("--frobnicate"), std::string::npos) << err_;

    EXPECT_EQ(run("--autopilot 5,1"), 64);
    EXPECT_NE(err_.find("--autopilot needs SERVICE,POWER"), std::string::npos) << err_;

    // Refused before anything runs, not found out at the end of the run.
    for (const char* args : {"--autopilot 1,2", "--autopilot 2,2", "--script a --script a",
                             "--autopilot 3,2 --final-shot no-such-folder/final.png",
                             "--autopilot 3,2 --final-shot ."}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(run(args), 64);
        EXPECT_TRUE(out_.empty()) << out_;
        EXPECT_FALSE(err_.empty());
        EXPECT_LT(seconds_, 10.0);
    }
    EXPECT_FALSE(fs::exists(dir_ / "no-such-folder"));
}

// Bounded in wall time: a run that hangs fails here instead of holding up CI.
constexpr const char* Bounded = "timeout -k 5 120";

TEST_F(RunnerProgram, AutopilotAnswersEveryPromptAScriptRaises) {
    struct Case {
        const char* what;
        const char* script;
        const char* args;
        const char* result;
    };
    const Case cases[] = {
        {"quit, autopilot by option", "wait 200\nkey Q\n", "--autopilot 2,1", "result: quit"},
        {"quit, autopilot by script", "autopilot on\nwait 200\nkey Q\n", "", "result: quit"},
        {"wait for keypress after messages", "wait 200\nkey ESC\nkey W\n",
         "--autopilot 4,1 --start 12:00:00", "result: completed"},
        {"pause", "autopilot on\nwait 300\nkey P\n", "", "result: completed"},
        {"options screen", "autopilot on\nwait 300\nkey ESC\n", "", "result: completed"},
        {"suffix entry", "autopilot on\nwait 300\nkey ESC\nkey N\ntext AB\n", "",
         "result: completed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("s.txt", c.script);
        EXPECT_EQ(run(std::string("--script s.txt ") + c.args, Bounded), 0) << out_ << err_;
        EXPECT_EQ(out_.rfind(c.result, 0), 0u) << out_;
        fs::remove(dir_ / "VLRP.SAV");
    }
}

TEST_F(RunnerProgram, ScriptAnswersTheQuitQuestionsItRaisesWhileTheAutopilotDrives) {
    // Save, then think better of quitting: the autopilot drives on to the end.
    write("s.txt", "autopilot on\nwait 200\nkey Q\nwait 2\nkey Y\nwait 3\nkey N\n");
    EXPECT_EQ(run("--script s.txt", Bounded), 0) << err_;
    EXPECT_EQ(out_.rfind("result: completed", 0), 0u) << out_;
    EXPECT_TRUE(fs::exists(dir_ / "VLRP.SAV"));
}

TEST_F(RunnerProgram, AutopilotAnswersAQuestionTheScriptLeavesStanding) {
    // The script's key to come, twenty minutes on, is not an answer: after half
    // a minute the autopilot answers the save question, then the quit one.
    write("s.txt", "autopilot on\nwait 200\nkey Q\nwait 1200\nkey G\n");
    EXPECT_EQ(run("--script s.txt", Bounded), 0) << err_;
    EXPECT_EQ(out_.rfind("result: quit", 0), 0u) << out_;
    EXPECT_FALSE(fs::exists(dir_ / "VLRP.SAV"));
}

TEST_F(RunnerProgram, KeysThatNoScreenTakesEndTheRunAfterTenVirtualMinutes) {
    // Three hours of C at the start-up question, which takes only Y or N.
    // Shots at nine and eleven minutes show when it ended.
    std::string script;
    for (int i = 1; i <= 3 * 3600; ++i) {
        script += "wait 1\nkey C\n";
        if (i == 9 * 60) script += "shot nine\n";
        if (i == 11 * 60) script += "shot eleven\n";
    }
    write("c.txt", script);
    EXPECT_EQ(run("--script c.txt --shots shots", Bounded), 65) << err_;
    EXPECT_EQ(out_, "result: no-input score=100 position=0.00 clock=00:00:00 "
                    "reason=\"the program did not move on for ten virtual minutes\"\n");
    EXPECT_TRUE(fs::exists(dir_ / "shots" / "nine.png"));
    EXPECT_FALSE(fs::exists(dir_ / "shots" / "eleven.png"));
    EXPECT_NE(err_.find("the screen stood still for ten virtual minutes before script line"),
              std::string::npos)
        << err_;
}

TEST_F(RunnerProgram, WindowThatCannotOpenIsAStartUpFailure) {
    EXPECT_EQ(run("--window", "SDL_VIDEODRIVER=no-such-driver"), 2);
    EXPECT_EQ(out_, "result: startup-failure score=0 position=0.00 clock=00:00:00 "
                    "reason=\"Graphics error: no-such-driver not available\"\n");
    EXPECT_EQ(err_, "Graphics error: no-such-driver not available\n"
                    "Unable to initialise graphics driver\n");
}

TEST_F(RunnerProgram, HelpPrintsTheOptions) {
    EXPECT_EQ(run("--help"), 0);
    EXPECT_NE(out_.find("--script FILE"), std::string::npos);
    EXPECT_NE(out_.find("click 470 270"), std::string::npos);
}

} // namespace
} // namespace vk
