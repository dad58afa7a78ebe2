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

TEST(RunnerEnergy, EcoNeedsTheAutopilot) {
    ScratchDir dir("runner-eco-alone");
    EXPECT_EQ(runner("--eco"), 64);
    EXPECT_NE(readAll("err.txt").find("--eco goes with --autopilot"), std::string::npos);
}

} // namespace
} // namespace vk::test
