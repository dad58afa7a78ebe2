// velkrane-run --energy: the result line and the trace gain the energy at
// their ends, and nothing before it moves.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/ScratchDir.h"

namespace vk::test {
namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int runner(const std::string& args) {
    std::remove("VLRP.SAV");
    std::string command = "'" VELKRANE_RUN_PATH "' " + args + " >out.txt 2>err.txt";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

TEST(RunnerEnergy, ResultAndTraceGainTheEnergyAtTheirEndsOnly) {
    ScratchDir dir("runner-energy");
    ASSERT_EQ(runner("--autopilot 4,2 --start 09:13:27 --trace plain.csv"), 0);
    const std::string plain = readAll("out.txt");
    ASSERT_EQ(runner("--autopilot 4,2 --start 09:13:27 --trace energy.csv --energy"), 0)
        << readAll("err.txt");
    const std::string withEnergy = readAll("out.txt");

    // result: ... reason="" traction_kwh=T brake_kwh=B fuel_l=F
    ASSERT_EQ(withEnergy.compare(0, plain.size() - 1, plain, 0, plain.size() - 1), 0)
        << plain << withEnergy;
    double traction = 0, brake = 0, fuel = 0;
    ASSERT_EQ(std::sscanf(withEnergy.c_str() + plain.size() - 1,
                          " traction_kwh=%lf brake_kwh=%lf fuel_l=%lf", &traction, &brake, &fuel),
              3)
        << withEnergy;
    EXPECT_GT(traction, 500);
    EXPECT_GT(brake, 0);
    EXPECT_LT(brake, traction);
    EXPECT_GT(fuel, traction / 10.0) << "a diesel turns well under all its fuel into work";

    const std::vector<std::string> a = lines(readAll("plain.csv"));
    const std::vector<std::string> b = lines(readAll("energy.csv"));
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GT(a.size(), 100u);
    EXPECT_EQ(b[0], a[0] + ",tractionKw,tractionKwh");
    double lastKwh = 0;
    for (std::size_t i = 1; i < a.size(); ++i) {
        ASSERT_EQ(b[i].compare(0, a[i].size(), a[i]), 0) << "line " << i;
        double kw = 0, kwh = 0;
        ASSERT_EQ(std::sscanf(b[i].c_str() + a[i].size(), ",%lf,%lf", &kw, &kwh), 2);
        EXPECT_GE(kw, 0);
        EXPECT_GE(kwh, lastKwh - 1e-9) << "line " << i;
        lastKwh = kwh;
    }
    EXPECT_NEAR(lastKwh, traction, 0.05);
}

// The trace line without the columns --energy adds.
std::string withoutEnergy(const std::string& line) {
    std::size_t cut = line.rfind(',');
    if (cut != std::string::npos) cut = line.rfind(',', cut - 1);
    return cut == std::string::npos ? line : line.substr(0, cut);
}

// A recording without its header's line naming the runner's options.
std::string withoutOptions(const std::string& recording) {
    std::string out;
    for (const std::string& line : lines(recording))
        if (line.find("velkrane-run") == std::string::npos) out += line + "\n";
    return out;
}

TEST(RunnerCoach, TheCoachWatchingChangesNothingOfTheRun) {
    ScratchDir dir("runner-coach-on-off");
    for (const char* pair : {"1,1", "3,2"}) {
        SCOPED_TRACE(pair);
        const std::string base = std::string("--autopilot ") + pair + " --start 15:45:10";
        ASSERT_EQ(runner(base + " --trace off.csv --record off.rec --final-shot off.png"), 0);
        const std::string off = readAll("out.txt");
        ASSERT_EQ(runner(base + " --trace on.csv --record on.rec --final-shot on.png --coach "
                                "advice.txt"),
                  0)
            << readAll("err.txt");
        const std::string on = readAll("out.txt");
        EXPECT_EQ(on.compare(0, off.size() - 1, off, 0, off.size() - 1), 0) << off << on;
        const std::vector<std::string> a = lines(readAll("off.csv"));
        const std::vector<std::string> b = lines(readAll("on.csv"));
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 1; i < a.size(); ++i)
            ASSERT_EQ(withoutEnergy(b[i]), a[i]) << "tick " << i;
        EXPECT_EQ(withoutOptions(readAll("on.rec")), withoutOptions(readAll("off.rec")));
        EXPECT_EQ(readAll("on.png"), readAll("off.png"));
        // And the coach did speak.
        const std::string advice = readAll("advice.txt");
        EXPECT_NE(advice.find(" until mile "), std::string::npos) << advice;
    }
}

TEST(RunnerEnergy, EcoNeedsTheAutopilot) {
    ScratchDir dir("runner-eco-alone");
    EXPECT_EQ(runner("--eco"), 64);
    EXPECT_NE(readAll("err.txt").find("--eco goes with --autopilot"), std::string::npos);
}

} // namespace
} // namespace vk::test
