// Runs played in the SDL window at real pace (on the offscreen video driver,
// the script's keys and clicks pushed as SDL events), recorded, then replayed
// on the headless platform: the same trace to the byte and the same result.
// Each takes minutes of real time, so they carry the label "window".

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/ScratchDir.h"

namespace vk::test {
namespace {

int runner(const std::string& args, const std::string& out) {
    // SDL's offscreen driver leaks a little of its libraries' memory by
    // itself, which a sanitizer build would report as the run's failure.
    const std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
                                "ASAN_OPTIONS=detect_leaks=0 '" VELKRANE_RUN_PATH "' " +
                                args + " >" + out + " 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Tick {
    double wall = 0;
    double position = 0;
    double speed = 0;
    int aws = 0;
    int score = 0;
};

std::vector<Tick> ticksOf(const std::string& csv) {
    std::vector<Tick> ticks;
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line); // the header
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::istringstream fields(line);
        std::string v;
        while (std::getline(fields, v, ','))
            f.push_back(v);
        if (f.size() < 19) continue;
        ticks.push_back({std::stod(f[1]), std::stod(f[3]), std::stod(f[4]), std::stoi(f[13]),
                         std::stoi(f[18])});
    }
    return ticks;
}

// Records `args` in the window, replays it headless, and compares.
std::vector<Tick> recordInWindowAndReplay(const std::string& args) {
    EXPECT_EQ(runner("--window " + args + " --record w.rec --trace w.csv", "window.txt"), 0)
        << readFile("window.txt");
    EXPECT_EQ(runner("--replay w.rec --trace h.csv", "replay.txt"), 0) << readFile("replay.txt");
    const std::string played = readFile("window.txt");
    EXPECT_NE(played.find("result: "), std::string::npos) << played;
    EXPECT_EQ(readFile("replay.txt"), played.substr(played.find("result: ")));
    const std::string trace = readFile("w.csv");
    EXPECT_TRUE(trace == readFile("h.csv")) << "the headless replay's trace differs";
    return ticksOf(trace);
}

TEST(WindowReplay, ARunContinuedFromASaveReplaysHeadless) {
    ScratchDir dir("window-continued");
    // Headless, fast: drive to mile 17 and save there.
    writeFile("save.txt", "wait 222\nautopilot off\nkey Q\nwait 1\nkey Y\nwait 4\nkey Y\n"
                          "wait 10\nkey C\nwait 5\nkey C\nwait 5\nkey C\nwait 5\nkey C\n");
    const std::string save = "'" VELKRANE_RUN_PATH "' --autopilot 3,2 --start 23:59:30 "
                             "--script save.txt >save-out.txt 2>&1";
    ASSERT_EQ(std::system(save.c_str()), 0) << readFile("save-out.txt");

    // In the window: continue, past the slack's AWS warning, an emergency
    // brake that costs points, a click on the cab, the stop at Stevenage.
    writeFile("drive.txt", "wait 1\nkey Y\nwait 1\nautopilot on\nwait 40\nautopilot off\n"
                           "key X\nkey X\nkey X\nkey X\nkey X\nwait 2\n"
                           "key Z\nkey Z\nkey Z\nkey Z\nkey Z\nautopilot on\nwait 60\n"
                           "click 470 270\nwait 110\nautopilot off\nkey Q\nwait 1\nkey N\n"
                           "wait 4\nkey Y\nwait 10\nkey C\nwait 5\nkey C\nwait 5\nkey C\n"
                           "wait 5\nkey C\n");
    const std::vector<Tick> ticks = recordInWindowAndReplay("--script drive.txt --start 08:00:00");
    ASSERT_FALSE(ticks.empty());
    EXPECT_GE(ticks.back().wall - ticks.front().wall, 120.0) << "two minutes at real pace";
    EXPECT_GT(ticks.front().position, 17.0) << "it continued the saved run";
    bool aws = false;
    bool stopped = false;
    for (const Tick& t : ticks) {
        aws = aws || t.aws == 1;
        stopped = stopped || (t.speed == 0 && t.position > 27.3 && t.position < 27.6);
    }
    EXPECT_TRUE(aws) << "an AWS warning";
    EXPECT_TRUE(stopped) << "the stop at Stevenage";
    EXPECT_LT(ticks.back().score, ticks.front().score) << "points lost";
}

TEST(WindowReplay, ARunFromTheStartReplaysHeadless) {
    ScratchDir dir("window-start");
    // The start-up questions by keys, a locomotive by number, a click, then
    // the autopilot, an emergency brake in motion, and a quit after two minutes.
    writeFile("drive.txt", "wait 1\nkey N\nwait 1\nkey 3\nwait 1\nkey 2\nwait 1\nkey ENTER\n"
                           "wait 2\nkey SPACE\nwait 3\nclick 470 270\nwait 1\nautopilot on\n"
                           "wait 90\nautopilot off\nkey X\nkey X\nkey X\nkey X\nkey X\nwait 2\n"
                           "key Z\nkey Z\nkey Z\nkey Z\nkey Z\nautopilot on\nwait 30\n"
                           "autopilot off\nkey Q\nwait 1\nkey N\nwait 4\nkey Y\n"
                           "wait 10\nkey C\nwait 5\nkey C\nwait 5\nkey C\nwait 5\nkey C\n");
    const std::vector<Tick> ticks = recordInWindowAndReplay("--script drive.txt --start 06:00:00");
    ASSERT_FALSE(ticks.empty());
    EXPECT_GE(ticks.back().wall - ticks.front().wall, 100.0);
    EXPECT_GT(ticks.back().position, 0.5) << "it left Kings Cross";
    EXPECT_LT(ticks.back().score, ticks.front().score) << "points lost";
}

} // namespace
} // namespace vk::test
