#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "SavedGameFixture.h"
#include "assessment/GameStart.h"
#include "assessment/Snapshot.h"
#include "route/Allocation.h"
#include "route/Services.h"
#include "savegame/Dialogs.h"
#include "savegame/SaveFile.h"
#include "support/ScratchDir.h"
#include "support/TestGame.h"

namespace vk {
namespace {

using test::readFile;
using test::writeFile;

constexpr int Red12 = LightRed;

// The program's own start: graphics, start values and the route, as before
// the start-up dialog. Messages wait for "+", so that a snapshot sees them.
void startUp(test::TestGame& t) {
    test::startProgram(t, true);
    t.state().waitForKey = true;
}

// A new run of service 1 with a Class 47, some way down the line.
void startRunOfService1(test::TestGame& t) {
    startUp(t);
    SimState& s = t.state();
    loadService(s, 1);
    allocateLoco(t.game, 1);
    applyFormation(s);
}

// Takes the pictures of what the game asks while `action` runs.
template <class F>
std::unique_ptr<test::SnapshotSource> watch(test::TestGame& t, int answers, F action) {
    // The source supplies `answers` presses of "+". The platform is given a bare pointer to it, so
    // it is detached again before ownership passes to the caller, who may drop the source while
    // the game lives on.
    auto source = std::make_unique<test::SnapshotSource>(std::vector<int>(answers, '+'));
    t.platform.setInputSource(source.get());
    action();
    t.platform.setInputSource(nullptr);
    return source;
}

TEST(SavedGameFile, ContinuesWhereTheRunWasSaved) {
    test::ScratchDir dir("save-roundtrip");
    test::TestGame first({9, 15, 0, 0});
    startRunOfService1(first);
    SimState& s = first.state();
    // More decimals than the file keeps: 12.346 is written as 12.35, and that is what the second
    // game must show.
    s.trainPosition = 12.346;
    s.trainSpeed = 71.2;
    s.score = 91;
    s.simClock += 1234.5;
    s.powerNotch = 3;
    s.brakeStep = 0;
    s.clockRate = 4;
    s.signalTable[5].cautionChance = 77;
    // Exactly three slacks in play, wherever the draws put them.
    int imposed = 0;
    // The first three entries get positions 10, 17.5 and 25, speeds 20, 30 and 40, and lengths
    // 0.25, 0.5 and 0.75. The others get position 0, which means not in play. The entry at
    // slackCount itself is left alone.
    for (int i = 1; i < s.slackCount; ++i) {
        s.slackTable[i].position = imposed < 3 ? 10.0 + 7.5 * imposed : 0.0;
        s.slackTable[i].speed = static_cast<Int16>(20 + 10 * imposed);
        s.slackTable[i].length = 0.25 * (imposed + 1);
        ++imposed;
    }
    // The loop counts all the entries it visits, so this makes sure that the table had room for
    // the three slacks.
    ASSERT_GE(imposed, 3);

    auto asked = watch(first, 0, [&] { saveGame(first.game); });
    EXPECT_EQ(asked->count(), 0u) << "a successful save shows nothing";
    const std::string file = readFile("VLRP.SAV");
    EXPECT_FALSE(std::filesystem::exists(savedGameTempName(s).c_str()));

    // A later program start, with other random draws for its slacks.
    test::TestGame second({17, 40, 0, 0});
    // This game starts at another time and never loads a service, so the values checked below have
    // to come from the file.
    startUp(second);
    asked = watch(second, 0, [&] { loadGame(second.game, false); });
    EXPECT_EQ(asked->count(), 0u);
    const SimState& c = second.state();

    EXPECT_DOUBLE_EQ(c.trainPosition, 12.35);
    EXPECT_DOUBLE_EQ(c.trainSpeed, 71.2);
    EXPECT_DOUBLE_EQ(c.simClock, s.simClock);
    EXPECT_EQ(c.score, 91);
    // The last-shown values must differ from the loaded ones, here 90 against 91, and further down
    // 5 against 0 for the brake and 5 against 4 for the clock rate.
    EXPECT_EQ(c.lastScoreShown, 90);
    EXPECT_EQ(c.powerNotch, 3);
    EXPECT_EQ(c.brakeStep, 0);
    EXPECT_EQ(c.lastBrakeShown, 5); // the brake dial is drawn afresh
    EXPECT_EQ(c.clockRate, 4);
    EXPECT_EQ(c.lastClockRateShown, 5);
    EXPECT_TRUE(c.resyncFieldStage);
    EXPECT_EQ(c.timingText, "on time        ");
    EXPECT_EQ(c.locoNumber, s.locoNumber);
    EXPECT_EQ(c.signalTable[5].cautionChance, 77);
    ASSERT_EQ(c.timingPointCount, s.timingPointCount);
    for (int i = 1; i <= c.timingPointCount; ++i) {
        EXPECT_DOUBLE_EQ(c.timetable[i].time, s.timetable[i].time) << i;
        EXPECT_EQ(c.timetable[i].locationIndex, s.timetable[i].locationIndex) << i;
    }
    int slacksBack = 0;
    for (int i = 1; i < c.slackCount; ++i) {
        // Entries out of play are skipped, since the three slacks need to come back in order but
        // not at fixed indexes.
        if (c.slackTable[i].position == 0) continue;
        EXPECT_DOUBLE_EQ(c.slackTable[i].position, 10.0 + 7.5 * slacksBack);
        EXPECT_EQ(c.slackTable[i].speed, 20 + 10 * slacksBack);
        EXPECT_DOUBLE_EQ(c.slackTable[i].length, 0.25 * (slacksBack + 1));
        ++slacksBack;
    }
    EXPECT_EQ(slacksBack, 3);
    // The names were not in the file: they come from the route built at start.
    EXPECT_EQ(c.locationTable[2].name, s.locationTable[2].name);
    // Saving the continued run again gives the same file.
    EXPECT_EQ(formatSavedGame(c), file);
}

TEST(SavedGameFile, EveryServiceAndPowerSavesAndLoads) {
    for (int service = 1; service <= 4; ++service) {
        for (int power = 1; power <= 2; ++power) {
            SCOPED_TRACE("service " + std::to_string(service) + " power " + std::to_string(power));
            test::TestGame t({8, service, power, 0});
            test::startProgram(t, true);
            loadService(t.state(), service);
            allocateLoco(t.game, power);
            applyFormation(t.state());
            const std::string file = formatSavedGame(t.state());
            auto back = std::make_unique<SimState>();
            test::TestGame fresh;
            test::startProgram(fresh, true);
            *back = fresh.state();
            // The target is a copy of a freshly started program, so the tables that the file
            // leaves out are already filled when the parser runs.
            ASSERT_EQ(parseSavedGame(file, *back, false), LoadResult::Loaded);
            EXPECT_EQ(formatSavedGame(*back), file);
        }
    }
}

TEST(SavedGameFile, FileWritesThreeSlackLinesForThreeSlacks) {
    SimState s = test::knownRun();
    s.slackCount = 4;
    s.slackTable[1] = {12.5, 20, 0.75};
    s.slackTable[2] = {30.25, 50, 1.5};
    s.slackTable[3] = {999.99, 20, 0};
    s.slackTable[4] = {0, 0, 0};
    // With the count at 3, entry 4 lies past the end, and the text has to stop with the line of
    // entry 3.
    s.slackCount = 3;
    const std::string text = formatSavedGame(s);
    // The slack lines close the file, after the two signal lines.
    EXPECT_NE(text.find("  999.99  0 3  99  40  35\r\n"
                        "   12.50  20    0.75\r\n"
                        "   30.25  50    1.50\r\n"
                        "  999.99  20    0.00\r\n"),
              std::string::npos);
    // One slack line is 22 characters: 8 for the position, 4 for the speed, 8 for the length and 2
    // for the line ending.
    EXPECT_EQ(text.substr(text.size() - 22), "  999.99  20    0.00\r\n");
}

// What loadGame leaves when it refuses a file: exactly the run there was.
void expectRefused(const std::string& fileText, bool skipCheck, std::string_view message) {
    test::ScratchDir dir("load-refused");
    test::TestGame t;
    startUp(t);
    // An empty text means no file at all only when the message is the one for a missing file. With
    // the "damaged" message, an empty VLRP.SAV is really written.
    if (!fileText.empty() || message != "Saved file not found") writeFile("VLRP.SAV", fileText);
    const std::string before = formatSavedGame(t.state());
    const Int16 scoreBefore = t.state().score;
    auto asked = watch(t, 1, [&] { loadGame(t.game, skipCheck); });
    // A fatal failure here leaves this helper, so shot(0) is not asked for when no picture was
    // taken; the calling test goes on.
    ASSERT_EQ(asked->count(), 1u) << message;
    EXPECT_TRUE(test::messageLineShows(asked->shot(0), message, Red12)) << message;
    EXPECT_EQ(t.state().simClock, 0) << "a new run follows";
    EXPECT_EQ(t.state().score, scoreBefore);
    EXPECT_EQ(formatSavedGame(t.state()), before);
}

TEST(SavedGameFile, MissingFile) {
    expectRefused("", false, "Saved file not found");
}

TEST(SavedGameFile, OtherVersionIsRefusedUnlessTheCheckIsSkipped) {
    std::string other = test::knownRunFile();
    // The 29 characters are the whole first line without its ending. The new one has a score of 12
    // and fewer blanks in the stamp, which is enough to count as another version.
    other.replace(0, 29, "   12 Revised 18 Nov 1997");
    expectRefused(other, false, "Can't continue - version of program has changed");

    test::ScratchDir dir("load-tilde");
    writeFile("VLRP.SAV", other);
    test::TestGame t;
    startUp(t);
    auto asked = watch(t, 0, [&] { loadGame(t.game, true); });
    EXPECT_EQ(asked->count(), 0u);
    // A refused load leaves the clock at 0, so a clock that is not 0, together with the score 12
    // from the file, shows that the game was continued.
    EXPECT_NE(t.state().simClock, 0);
    EXPECT_EQ(t.state().score, 12);
}

TEST(SavedGameFile, DamagedFilesChangeNothing) {
    const std::string good = test::knownRunFile();
    std::string noise;
    // Steps through the byte values 0 to 250 in a fixed mixed order, repeating after 251 bytes, so
    // the noise contains control characters and line ends but is the same in each run.
    for (int i = 0; i < 3000; ++i)
        noise += static_cast<char>((i * 7919) % 251);
    // The replaced piece and its replacement are both 24 characters long, so just the location
    // count changes and the other columns stay in place.
    std::string overCapacity = good;
    overCapacity.replace(overCapacity.find("    3    2    2 run-down"), 24,
                         "  151    2    2 run-down");
    std::string negative = good;
    negative.replace(negative.find("    3    2    2 run-down"), 24, "    3   -2    2 run-down");
    std::string huge = good;
    huge.replace(huge.find("    15123.5"), 11, "99999999999999999999.5");
    struct Case {
        const char* what;
        std::string text;
    };
    // The empty text must be reported as damaged, not as missing. In the noise case the first 31
    // characters are the 29 of the good first line and its line ending, so the version check
    // passes and the reader gets as far as the noise.
    for (const Case& c :
         {Case{"empty", ""}, Case{"truncated", good.substr(0, good.size() / 2)},
          Case{"count above capacity", overCapacity}, Case{"negative count", negative},
          Case{"huge clock", huge}, Case{"noise after the stamp", good.substr(0, 31) + noise}}) {
        SCOPED_TRACE(c.what);
        expectRefused(c.text, false, "Can't continue - saved file is damaged");
    }
}

TEST(SavedGameFile, FailedSaveKeepsTheOldFile) {
    struct Case {
        const char* what;
        bool blockTemp;     // something that is not a file holds the temporary name
        bool fileSizeLimit; // the disk fills after a few bytes
        bool readOnlyDir;
    };
    for (const Case& c :
         {Case{"cannot create", true, false, false}, Case{"disk full", false, true, false},
          Case{"read-only directory", false, false, true}}) {
        SCOPED_TRACE(c.what);
        if (c.readOnlyDir && !test::permissionsApply()) continue; // root writes anyway
        test::ScratchDir dir("save-fails");
        test::TestGame t;
        startRunOfService1(t);
        const std::string old = "an older saved game\r\n";
        writeFile("VLRP.SAV", old);
        // A directory under the temporary name keeps a file of that name from being created.
        if (c.blockTemp) std::filesystem::create_directory(savedGameTempName(t.state()).c_str());
        if (c.readOnlyDir)
            std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::owner_exec);
        // Declared outside the block so that the pictures outlive the size limit. The limit ends
        // with the inner block, before the checks read files again.
        std::unique_ptr<test::SnapshotSource> asked;
        {
            std::unique_ptr<test::FileSizeLimit> limit;
            if (c.fileSizeLimit) limit = std::make_unique<test::FileSizeLimit>(100);
            asked = watch(t, 1, [&] { saveGame(t.game); });
        }
        ASSERT_EQ(asked->count(), 1u);
        EXPECT_TRUE(test::messageLineShows(asked->shot(0),
                                           "Unable to write file - disk may be full", Red12));
        EXPECT_EQ(readFile("VLRP.SAV"), old);
        // In the blocked case the directory made above still holds the temporary name, so its
        // absence can be checked only in the other cases.
        if (!c.blockTemp) {
            EXPECT_FALSE(std::filesystem::exists(savedGameTempName(t.state()).c_str()));
        }
    }
}

TEST(SavedGameFile, SavingReplacesTheOldFile) {
    test::ScratchDir dir("save-replaces");
    test::TestGame t;
    startRunOfService1(t);
    writeFile("VLRP.SAV", "an older saved game\r\n");
    saveGame(t.game);
    EXPECT_EQ(readFile("VLRP.SAV"), formatSavedGame(t.state()));
}

// Whatever holds the file's name, the continue ends with a message: a named
// pipe with no writer would block an ordinary open for ever, and no saved
// game is megabytes long.
TEST(SavedGameFile, ContinueRefusesPipesDirectoriesAndHugeFiles) {
    // `make` is a plain function pointer, so the lambdas in the table can't capture anything. They
    // work on the current directory and must run after the ScratchDir is made.
    struct Case {
        const char* what;
        void (*make)();
    };
    for (const Case& c :
         {Case{"named pipe", [] { ASSERT_EQ(::mkfifo("VLRP.SAV", 0644), 0); }},
          Case{"directory", [] { std::filesystem::create_directory("VLRP.SAV"); }},
          Case{"a good file followed by two megabytes",
               [] { writeFile("VLRP.SAV", test::knownRunFile() + std::string(2 << 20, ' ')); }}}) {
        SCOPED_TRACE(c.what);
        test::ScratchDir dir("load-not-a-file");
        c.make();
        test::TestGame t;
        startUp(t);
        const std::string before = formatSavedGame(t.state());
        // Should the open block on the pipe, a writer that comes and goes
        // releases it, and the test fails instead of hanging.
        std::atomic<bool> done{false};
        std::atomic<bool> released{false};
        // Looks at `done` every 10 ms, up to 3000 times, so it steps in after about 30 seconds.
        std::thread watchdog([&] {
            for (int i = 0; i < 3000 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (done) return;
            released = true;
            // With O_NONBLOCK, opening a pipe for writing fails at once when no reader has it
            // open, so the watchdog can't hang itself. If a reader is waiting, the open releases
            // it and the close gives it end of file.
            const int fd = ::open("VLRP.SAV", O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
        });
        auto asked = watch(t, 1, [&] { loadGame(t.game, false); });
        // Set before the join, which would otherwise wait out the full 30 seconds. The join in
        // turn comes before the ASSERT below, because leaving the test with a thread not yet
        // joined would terminate the program.
        done = true;
        watchdog.join();
        EXPECT_FALSE(released) << "the continue blocked on the file";
        ASSERT_EQ(asked->count(), 1u);
        EXPECT_TRUE(test::messageLineShows(asked->shot(0), "Can't continue - saved file is damaged",
                                           Red12));
        EXPECT_EQ(formatSavedGame(t.state()), before);
    }
}

// A saved file kept elsewhere through a symbolic link: the save replaces the
// file the link names, keeps the link and the file's permission bits.
TEST(SavedGameFile, SavingThroughALinkReplacesItsTarget) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        const char* linkTo; // as written in the link
        const char* target; // where it lands, from the run's directory
        fs::perms mode;     // of the old target; none when there is none yet
        bool targetExists;
    };
    const fs::perms rw = fs::perms::owner_read | fs::perms::owner_write;
    const fs::perms rwr = rw | fs::perms::group_read | fs::perms::others_read;
    for (const Case& c :
         {Case{"relative, private file", "saves/game.sav", "saves/game.sav", rw, true},
          Case{"relative, group-readable", "saves/game.sav", "saves/game.sav",
               rwr | fs::perms::group_write, true},
          Case{"through a second link", "saves/hop", "saves/game.sav", rw, true},
          Case{"to a file not yet there", "saves/game.sav", "saves/game.sav", fs::perms::none,
               false}}) {
        SCOPED_TRACE(c.what);
        test::ScratchDir dir("save-link");
        fs::create_directory("saves");
        // A relative link is resolved from the directory it lies in, so "game.sav" inside
        // saves/hop means saves/game.sav. The chain is VLRP.SAV to saves/hop to saves/game.sav.
        if (std::string(c.linkTo) == "saves/hop") fs::create_symlink("game.sav", "saves/hop");
        if (c.targetExists) {
            writeFile(c.target, "an older saved game\r\n");
            // The mode is set after the file is written, so it doesn't depend on the umask of the
            // test process.
            fs::permissions(c.target, c.mode);
        }
        fs::create_symlink(c.linkTo, "VLRP.SAV");
        test::TestGame t;
        startRunOfService1(t);
        saveGame(t.game);

        EXPECT_TRUE(fs::is_symlink("VLRP.SAV")) << "the link is kept";
        // Compares the text of the link, not where it leads: a save that rewrote the link to point
        // straight at the final target would fail in the second-link case.
        EXPECT_EQ(fs::read_symlink("VLRP.SAV"), c.linkTo);
        EXPECT_EQ(readFile(c.target), formatSavedGame(t.state()));
        if (c.targetExists) {
            EXPECT_EQ(fs::status(c.target).permissions(), c.mode);
        }
        // The directory holds game.sav alone, or game.sav and the hop link, hence 1 or 2.
        EXPECT_EQ(std::distance(fs::directory_iterator("saves"), fs::directory_iterator{}),
                  std::string(c.linkTo) == "saves/hop" ? 2 : 1)
            << "no temporary file left beside the target";
        // The two entries are the saves directory and the VLRP.SAV link, so a temporary file left
        // here would make three.
        EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator{}), 2);

        // And the run comes back through the same link.
        test::TestGame next({17, 40, 0, 0});
        startUp(next);
        loadGame(next.game, false);
        EXPECT_EQ(formatSavedGame(next.state()), formatSavedGame(t.state()));
    }
}

TEST(SavedGameFile, SavingKeepsThePermissionsOfAPlainFile) {
    namespace fs = std::filesystem;
    test::ScratchDir dir("save-mode");
    writeFile("VLRP.SAV", "an older saved game\r\n");
    const fs::perms rw = fs::perms::owner_read | fs::perms::owner_write;
    // Owner-only access tells the cases apart: a new file created with mode 0666 under the common
    // umask 022 would end up readable by group and others.
    fs::permissions("VLRP.SAV", rw);
    test::TestGame t;
    startRunOfService1(t);
    saveGame(t.game);
    EXPECT_FALSE(fs::is_symlink("VLRP.SAV"));
    EXPECT_EQ(fs::status("VLRP.SAV").permissions(), rw);
    EXPECT_EQ(readFile("VLRP.SAV"), formatSavedGame(t.state()));
}

// A save killed between writing its temporary file and the rename leaves
// "VLRP.SAV.new"; the next start removes such files, and only those.
TEST(SavedGameFile, TheNextStartRemovesTemporaryFilesOfKilledSavesAndNothingElse) {
    namespace fs = std::filesystem;
    test::ScratchDir dir("save-stale");
    test::TestGame t;
    startUp(t);
    writeFile("VLRP.SAV", formatSavedGame(t.state()));
    const char* stale[] = {"VLRP.SAV.new", "VLRP.AB1.new", "VLRP.XXX.new"};
    for (const char* name : stale)
        writeFile(name, "half a saved game");
    writeFile("VLRP.EMP.new", "");
    // Not ours, or not a file a save leaves: all stay.
    const char* kept[] = {"VLRP.SAV",     "VLRP.SAV.new.keep", "VLRP.SAVE.new",
                          "vlrp.sav.new", "OTHER.SAV.new",     "VLRPLOG.SAV",
                          "VLRP.S_V.new", "VLRP.SAV.NEW",      "notes.new"};
    for (const char* name : kept)
        if (!fs::exists(name)) writeFile(name, "the player's");
    fs::create_directory("VLRP.DIR.new");
    fs::create_symlink("notes.new", "VLRP.LNK.new");
    // A saved game kept elsewhere through a link is saved beside its target.
    fs::create_directory("elsewhere");
    writeFile("elsewhere/game.sav", "an older saved game");
    writeFile("elsewhere/game.sav.new", "half a saved game");
    writeFile("elsewhere/other.new", "the player's");
    fs::create_symlink("elsewhere/game.sav", "VLRP.LKD");
    // A save in progress in another game holds its file: it stays.
    writeFile("VLRP.BSY.new", "being written");
    const int busy = ::open("VLRP.BSY.new", O_RDONLY);
    ASSERT_GE(busy, 0);
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);

    // Through the start-up question, answered No.
    t.pushKey('N');
    startupDialog(t.game);
    EXPECT_FALSE(removeStaleSaveTemporaries(t.state())) << "nothing more to remove";

    for (const char* name : stale)
        EXPECT_FALSE(fs::exists(name)) << name;
    EXPECT_FALSE(fs::exists("VLRP.EMP.new"));
    EXPECT_FALSE(fs::exists("elsewhere/game.sav.new"));
    for (const char* name : kept)
        EXPECT_TRUE(fs::exists(name)) << name;
    EXPECT_EQ(readFile("VLRP.SAV"), formatSavedGame(t.state()));
    EXPECT_TRUE(fs::is_directory("VLRP.DIR.new"));
    EXPECT_TRUE(fs::is_symlink("VLRP.LNK.new"));
    EXPECT_TRUE(fs::exists("elsewhere/game.sav"));
    EXPECT_TRUE(fs::exists("elsewhere/other.new"));
    EXPECT_TRUE(fs::exists("VLRP.BSY.new"));
    // Once that save is over (here: killed), its file is stale too.
    ::close(busy);
    EXPECT_TRUE(removeStaleSaveTemporaries(t.state()));
    EXPECT_FALSE(fs::exists("VLRP.BSY.new"));
}

} // namespace
} // namespace vk
