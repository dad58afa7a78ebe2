// velkrane-run --energy: the result line and the trace gain the energy at
// their ends, and nothing before it moves.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/ScratchDir.h"

namespace vk::test {
namespace {

// Runs the built velkrane-run program through the shell and compares what it leaves behind: its
// result line, traces, recordings, final pictures, advice and band logs. Most tests run it twice
// with the same pair and start, once with an extra option, and check what that option adds,
// changes or leaves alone. Each test makes a scratch directory first, because the file names are
// relative. Every run overwrites out.txt and err.txt, so a run's output has to be read before the
// next one starts.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives the program's exit status, or -1 when the command did not exit normally. The arguments go
// to the shell unquoted, so that it splits them at the spaces. The save file is removed first so
// that a run does not start with one left by the run before.
int runner(const std::string& args) {
    std::remove("VLRP.SAV");
    std::string command = "'" VELKRANE_RUN_PATH "' " + args + " >out.txt 2>err.txt";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Splits at newlines and drops them. A newline at the end adds no empty last entry, so "a\nb\n"
// gives two lines, and an empty text gives none.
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
    // The plain output ends in a newline just where this one goes on with the energy fields. The
    // comparison therefore leaves out that last character, and the scan for the fields starts at
    // its place.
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
    // The bound means less than 10 kWh of traction from a litre: 600 kWh has to burn more than 60
    // litres.
    EXPECT_GT(fuel, traction / 10.0) << "a diesel turns well under all its fuel into work";

    const std::vector<std::string> a = lines(readAll("plain.csv"));
    const std::vector<std::string> b = lines(readAll("energy.csv"));
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GT(a.size(), 100u);
    EXPECT_EQ(b[0], a[0] + ",tractionKw,tractionKwh");
    double lastKwh = 0;
    for (std::size_t i = 1; i < a.size(); ++i) {
        // The plain row must be an exact prefix of the energy row; the two new values are then
        // read from where it ends.
        ASSERT_EQ(b[i].compare(0, a[i].size(), a[i]), 0) << "line " << i;
        double kw = 0, kwh = 0;
        ASSERT_EQ(std::sscanf(b[i].c_str() + a[i].size(), ",%lf,%lf", &kw, &kwh), 2);
        EXPECT_GE(kw, 0);
        // The column is a running total, so it may stand still but not fall.
        EXPECT_GE(kwh, lastKwh - 1e-9) << "line " << i;
        lastKwh = kwh;
    }
    // The trace's last total and the result line must tell the same energy, with 0.05 kWh left for
    // rounding in the text.
    EXPECT_NEAR(lastKwh, traction, 0.05);
}

// The trace line without the columns --energy adds.
std::string withoutEnergy(const std::string& line) {
    // The second search starts left of the last comma, so the cut falls at the last comma but one:
    // "a,b,c,d" becomes "a,b". A line without a comma comes back whole.
    std::size_t cut = line.rfind(',');
    if (cut != std::string::npos) cut = line.rfind(',', cut - 1);
    return cut == std::string::npos ? line : line.substr(0, cut);
}

// A recording without its header's line naming the runner's options.
std::string withoutOptions(const std::string& recording) {
    // The two recordings come from different command lines, so that line would differ even when
    // the runs are the same.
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
        // The header is skipped, as its column names differ. The coach's trace has the two energy
        // columns even without --energy, so they are cut before comparing.
        for (std::size_t i = 1; i < a.size(); ++i)
            ASSERT_EQ(withoutEnergy(b[i]), a[i]) << "tick " << i;
        EXPECT_EQ(withoutOptions(readAll("on.rec")), withoutOptions(readAll("off.rec")));
        EXPECT_EQ(readAll("on.png"), readAll("off.png"));
        // And the coach did speak.
        const std::string advice = readAll("advice.txt");
        EXPECT_NE(advice.find(" until mile "), std::string::npos) << advice;
    }
}

// The space before the name and the equals sign after it keep a name from matching inside a longer
// one. Those two characters are the 2 in the offset: for " score=95" it is 5 + 2 = 7, which lands
// on the 9. A missing field gives -1e9.
double fieldOf(const std::string& line, const std::string& name) {
    const std::size_t at = line.find(" " + name + "=");
    return at == std::string::npos ? -1e9 : std::atof(line.c_str() + at + name.size() + 2);
}

// The eco autopilot on every pair from one start: a clean run to
// Peterborough for less traction energy than today's autopilot, no earlier
// a score, no emergency brake while moving, not later at Peterborough.
TEST(RunnerEco, EveryPairRunsCleanAndSaves) {
    ScratchDir dir("runner-eco");
    for (const char* pair : {"1,1", "2,1", "3,1", "3,2", "4,1", "4,2"}) {
        SCOPED_TRACE(pair);
        const std::string base = std::string("--autopilot ") + pair + " --start 12:00:00 --energy";
        ASSERT_EQ(runner(base + " --trace auto.csv"), 0);
        const std::string autoLine = readAll("out.txt");
        ASSERT_EQ(runner(base + " --eco --trace eco.csv"), 0) << readAll("err.txt");
        const std::string ecoLine = readAll("out.txt");
        ASSERT_EQ(ecoLine.rfind("result: completed", 0), 0u) << ecoLine;
        EXPECT_NE(ecoLine.find("position=76.26"), std::string::npos) << ecoLine;
        std::printf("%s\n  auto: %s  eco:  %s", pair, autoLine.c_str(), ecoLine.c_str());
        // Eco has to save more than a twentieth: against 1000 kWh it must stay under 950.
        EXPECT_LT(fieldOf(ecoLine, "traction_kwh"), 0.95 * fieldOf(autoLine, "traction_kwh"));
        EXPECT_LT(fieldOf(ecoLine, "brake_kwh"), fieldOf(autoLine, "brake_kwh"));
        // One point of score may be lost, no more.
        EXPECT_GE(fieldOf(ecoLine, "score"), fieldOf(autoLine, "score") - 1);
        // The end of the run: the clock at the final stand.
        const std::vector<std::string> rows = lines(readAll("eco.csv"));
        ASSERT_GT(rows.size(), 100u);
        for (std::size_t i = 1; i < rows.size(); ++i) {
            // The starred fields are skipped and not counted, so a good row returns 2: speed is
            // the fifth column and brake the eighth.
            double v = 0;
            int brake = 0;
            // tick,wall,clock,position,speed,speedInt,notch,brake,...
            ASSERT_EQ(std::sscanf(rows[i].c_str(),
                                  "%*[^,],%*[^,],%*[^,],%*[^,],%lf,%*[^,],%*[^,],%d", &v, &brake),
                      2);
            EXPECT_FALSE(brake == 5 && v > 0) << "emergency brake while moving, tick " << i;
        }
        // Takes the eight characters after " clock=", the width of a time such as 12:00:00. Text
        // order is time order only while both clocks have leading zeros and fall on the same day;
        // both runs start at noon.
        auto clockOf = [](const std::string& line) {
            const std::size_t at = line.find(" clock=");
            return at == std::string::npos ? std::string() : line.substr(at + 7, 8);
        };
        EXPECT_LE(clockOf(ecoLine), clockOf(autoLine)) << "at Peterborough no later";
    }
}

// The coach's advice on the band's first line, as the band logs it.
TEST(RunnerCoach, AdviceGoesOnTheBandsFirstLine) {
    ScratchDir dir("runner-coach-band");
    // The directory is made before the run that is told to write its band logs there.
    std::filesystem::create_directories("band");
    ASSERT_EQ(runner("--autopilot 2,1 --start 06:00:00 --coach advice.txt --band-logs band"), 0)
        << readAll("err.txt");
    const std::vector<std::string> band = lines(readAll("band/coach.log"));
    const std::vector<std::string> log = lines(readAll("advice.txt"));
    ASSERT_GT(log.size(), 3u);
    int advice = 0;
    for (const std::string& l : band) {
        EXPECT_LE(l.size(), 30u + 78u) << l;
        if (l.find(" until mile ") != std::string::npos) ++advice;
    }
    EXPECT_GE(advice, 3);
    // Every advice line of the log is on the band as well, the same text.
    for (const std::string& l : log) {
        const std::size_t a = l.find(" | ");
        if (a == std::string::npos || l.find(" until mile ") == std::string::npos) continue;
        // The advice is what stands between the first two " | " marks, each three characters long.
        // In "x | coast | y", a is 1, the text starts at 4 and its length is 9 - 1 - 3 = 5.
        // Without a second mark the rest of the line is taken.
        const std::string text = l.substr(a + 3, l.find(" | ", a + 3) - a - 3);
        bool found = false;
        // The text may stand anywhere in a band line, since that line can carry more than the
        // advice.
        for (const std::string& b : band)
            found = found || b.find(text) != std::string::npos;
        EXPECT_TRUE(found) << text;
    }
}

TEST(RunnerEnergy, EcoNeedsTheAutopilot) {
    ScratchDir dir("runner-eco-alone");
    // The option alone is refused with its own exit status, and the reason goes to the error
    // output that runner() keeps in err.txt.
    EXPECT_EQ(runner("--eco"), 64);
    EXPECT_NE(readAll("err.txt").find("--eco goes with --autopilot"), std::string::npos);
}

} // namespace
} // namespace vk::test
