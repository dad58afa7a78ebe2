// The program's phases: a run started by "service S, power P" is the run the
// menus give for the same choices and start time (the same allocation draws,
// the same ticks), a caller ends the drive between ticks without the quit
// question, and a bad saved file or service is refused with a reason.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/MainProgram.h"
#include "support/ScratchDir.h"
#include "support/TestGame.h"

namespace vk::test {
namespace {

// Releases the brake and takes power at tick 120 (after the right away), ends
// the drive at tick 500,
// and keeps what each tick left.
class Drive : public RunObserver, public DriveControl {
public:
    explicit Drive(HeadlessPlatform& p) : platform_(p) {}
    void afterDrivingChecks(const Game& game) override {
        const SimState& s = game.state;
        char line[160];
        std::snprintf(line, sizeof line, "%.4f %.6f %.6f %d %d %d %d %d", s.simClock,
                      s.trainPosition, s.trainSpeed, s.score, s.statusCode, s.displayMode,
                      s.signalAspect, s.powerNotch);
        ticks.emplace_back(line);
        if (ticks.size() == 120)
            for (int k : {'Z', 'Z', '>', '>', '>'})
                platform_.pushKey(k);
    }
    bool endDrive(const Game&) override {
        if (ticks.size() < 500) return false;
        platform_.pushKey('C'); // the final report
        return true;
    }
    std::vector<std::string> ticks;
    std::string loco;

private:
    HeadlessPlatform& platform_;
};

std::vector<std::string> driven(const RunStart& start, const char* menuKeys, std::string& loco) {
    TestGame t;
    for (const char* k = menuKeys; *k; ++k)
        t.pushKey(*k == '\n' ? 13 : *k);
    t.pushKey(' '); // the briefing
    Drive drive(t.platform);
    t.game.hub.add(&drive);
    try {
        EXPECT_EQ(mainProgram(t.game, start, &drive), 0);
    } catch (...) {
        ADD_FAILURE() << "the program did not return";
    }
    loco = t.state().locoNumber.str();
    return drive.ticks;
}

TEST(ProgramPhases, AServiceGivenIsTheRunTheMenusGive) {
    ScratchDir dir("phases");
    struct Case {
        int service, power;
        const char* keys;
    };
    for (const Case& c : {Case{1, 1, "N1\n"}, Case{3, 2, "N32\n"}, Case{4, 1, "N41\n"}}) {
        SCOPED_TRACE(c.service * 10 + c.power);
        std::string menusLoco, givenLoco;
        const auto menus = driven(RunStart{}, c.keys, menusLoco);
        RunStart start;
        start.kind = RunStart::Kind::Service;
        start.service = c.service;
        start.power = c.power;
        const auto given = driven(start, "", givenLoco);
        ASSERT_EQ(menus.size(), 500u);
        EXPECT_EQ(givenLoco, menusLoco);
        EXPECT_TRUE(menus == given) << "the ticks differ";
        EXPECT_NE(menus.front(), menus.back()); // the train moved
    }
}

TEST(ProgramPhases, ASavedFileGivenIsTheRunTheStartUpDialogContinues) {
    ScratchDir dir("phases-saved");
    for (const char* name : {"start-service1-class47.sav", "start-service4-hst.sav"}) {
        SCOPED_TRACE(name);
        writeFile("VLRP.SAV", readFile(std::string(VELKRANE_GOLDEN_DIR) + "/savegame/" + name));
        std::string menusLoco, givenLoco;
        const auto menus = driven(RunStart{}, "Y", menusLoco);
        RunStart start;
        start.kind = RunStart::Kind::SavedFile;
        start.savedFile = "VLRP.SAV";
        const auto given = driven(start, "", givenLoco);
        ASSERT_EQ(menus.size(), 500u);
        EXPECT_FALSE(menusLoco.empty());
        EXPECT_EQ(givenLoco, menusLoco);
        EXPECT_TRUE(menus == given) << "the ticks differ";
    }
}

TEST(ProgramPhases, ABadStartIsRefusedWithItsReason) {
    ScratchDir dir("phases-bad");
    writeFile("bad.sav", "not a saved game\n");
    struct Case {
        RunStart start;
        const char* reason;
    };
    const Case cases[] = {
        {{RunStart::Kind::SavedFile, "missing.sav", 1, 1}, "missing.sav: cannot be read"},
        {{RunStart::Kind::SavedFile, "bad.sav", 1, 1}, "bad.sav: the saved file is damaged"},
        {{RunStart::Kind::Service, "", 2, 2}, "no service 2 with power 2"},
        {{RunStart::Kind::Service, "", 5, 1}, "no service 5 with power 1"},
    };
    for (const Case& c : cases) {
        TestGame t;
        EXPECT_EQ(mainProgram(t.game, c.start), 1);
        ASSERT_FALSE(t.platform.textLines().empty());
        EXPECT_EQ(t.platform.textLines().back(), c.reason);
    }
}

} // namespace
} // namespace vk::test
