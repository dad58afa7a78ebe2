#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/runner/Runner.h"
#include "assessment/GameStart.h"
#include "route/Allocation.h"
#include "savegame/SaveFile.h"
#include "support/GoldenFile.h"
#include "support/ScratchDir.h"
#include "support/TestGame.h"

// Every table of the route, the services and the stock, pinned whole: a
// reviewed saved game of each service and power made just after the start
// holds the locations, line speeds, timetable, signals and slacks as the
// program really builds them; the few tables the file leaves out are pinned
// by one more golden text. A changed row fails here; when the change is
// meant, VELKRANE_UPDATE_GOLDEN=1 writes the files again for review.

namespace vk {
namespace {

struct Pair {
    int service;
    int power; // 1 Class 47, 2 HST
};

std::string goldenName(const Pair& p) {
    return "savegame/start-service" + std::to_string(p.service) +
           (p.power == 1 ? "-class47.sav" : "-hst.sav");
}

// Through the whole program: a new run, the service and power chosen, no
// number typed, the briefing passed, then quit at once with a save.
std::string savedAtStart(const Pair& p) {
    std::string script = "wait 1\nkey N\nwait 1\nkey " + std::to_string(p.service) + "\n";
    if (p.service >= 3) script += "wait 1\nkey " + std::to_string(p.power) + "\n";
    script += "wait 1\nkey ENTER\nwait 1\nkey SPACE\nwait 1\nkey Q\nwait 1\nkey Y\n"
              "wait 3\nkey Y\nwait 5\nkey C\n";
    test::writeFile("script.txt", script);
    testing::internal::CaptureStdout();
    const int status = run::runnerMain({"--script", "script.txt", "--start", "06:00:00"});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("result: quit score=100 position=0.00"), std::string::npos) << out;
    return test::readFile("VLRP.SAV");
}

TEST(GoldenStart, EveryServiceAndPowerSavesTheGoldenGame) {
    for (const Pair& p : {Pair{1, 1}, Pair{2, 1}, Pair{3, 1}, Pair{3, 2}, Pair{4, 1}, Pair{4, 2}}) {
        SCOPED_TRACE(goldenName(p));
        test::ScratchDir dir("golden-start");
        const std::string saved = savedAtStart(p);
        ASSERT_FALSE(saved.empty());
        test::expectMatchesGolden(saved, goldenName(p));

        // The golden file is a saved game this build continues unchanged.
        test::TestGame t;
        test::startProgram(t, true);
        auto into = std::make_unique<SimState>(t.state());
        ASSERT_EQ(parseSavedGame(saved, *into, false), LoadResult::Loaded);
        EXPECT_EQ(formatSavedGame(*into), saved);
    }
}

// What the saved file leaves out: the gradient profile, the location names
// and the names of the motive-power classes.
TEST(GoldenStart, TablesTheSavedFileLeavesOut) {
    test::TestGame t;
    test::startProgram(t, true);
    const SimState& s = t.state();
    std::string text;
    char line[96];
    std::snprintf(line, sizeof line, "gradients %d\n", s.gradientCount);
    text += line;
    for (int i = 1; i <= s.gradientCount; ++i) {
        std::snprintf(line, sizeof line, "%4d %8.2f %6d\n", i, s.gradientTable[i].position,
                      s.gradientTable[i].gradient);
        text += line;
    }
    std::snprintf(line, sizeof line, "locations %d\n", s.locationCount);
    text += line;
    for (int i = 1; i <= s.locationCount; ++i) {
        std::snprintf(line, sizeof line, "%4d %8.2f %s\n", i, s.locationTable[i].position,
                      s.locationTable[i].name.c_str());
        text += line;
    }
    text += "classes\n";
    for (int code = 0; code < 64; ++code) {
        const std::string name(locoClassName(code));
        if (name.empty()) continue;
        std::snprintf(line, sizeof line, "%4d %s\n", code, name.c_str());
        text += line;
    }
    test::expectMatchesGolden(text, "savegame/route-unsaved.txt");
}

} // namespace
} // namespace vk
