/*
 * Tests the score log and the score arithmetic directly on a SimState, with no game or screen. Two
 * fields steer appendScoreLog: scoreLogOn decides whether a file is touched at all, and
 * logLineCount whether a new log with a header is created (0) or an existing one is extended
 * (above 0). The two paths fail differently: a log that cannot be created leaves logging on for
 * another try, while one that cannot be extended turns logging off. The tests compare whole files
 * byte for byte, line ends included.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/ScratchDir.h"
#include "assessment/Ledger.h"

namespace vk {
namespace {

using test::readFile;
using test::writeFile;

// logLineCount is left at its default of 0, the state in which the next change starts a new log.
SimState loggingState() {
    SimState s;
    s.programCode = "VLRP";
    s.fileSuffix = "SAV";
    s.scoreLogOn = true;
    s.score = 100;
    return s;
}

TEST(ScoreLog, WritesHeaderAndRightAlignedSignedFiguresWithCrLf) {
    test::ScratchDir dir("log-bytes");
    SimState s = loggingState();
    EXPECT_EQ(appendScoreLog(s, -3, "use of emergency brake"), ScoreLogResult::Written);
    EXPECT_EQ(appendScoreLog(s, -12, "late arrival"), ScoreLogResult::Written);
    EXPECT_EQ(appendScoreLog(s, 2, "recovering from late start"), ScoreLogResult::Written);
    // Six characters, one more than the column: the figure is written in full and pushes the text
    // along.
    EXPECT_EQ(appendScoreLog(s, -12345, "x"), ScoreLogResult::Written);
    EXPECT_EQ(readFile("VLRPLOG.SAV"), "Score log for VLRP\r\n"
                                       "   -3 use of emergency brake\r\n"
                                       "  -12 late arrival\r\n"
                                       "    2 recovering from late start\r\n"
                                       "-12345 x\r\n");
    // The header is not counted.
    EXPECT_EQ(s.logLineCount, 4);
    EXPECT_TRUE(s.scoreLogOn);
}

TEST(ScoreLog, NameFollowsProgramCodeAndSuffix) {
    SimState s = loggingState();
    EXPECT_EQ(scoreLogName(s), "VLRPLOG.SAV");
    s.fileSuffix = "AB1";
    EXPECT_EQ(scoreLogName(s), "VLRPLOG.AB1");
}

TEST(ScoreLog, OffTouchesNoFile) {
    test::ScratchDir dir("log-off");
    SimState s = loggingState();
    s.scoreLogOn = false;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(appendScoreLog(s, -3, "r"), ScoreLogResult::Off);
    EXPECT_FALSE(std::filesystem::exists("VLRPLOG.SAV"));

    writeFile("VLRPLOG.SAV", "older log\r\n");
    // With logging on, a count of 0 would replace this file, so the off flag has to be looked at
    // first.
    s.logLineCount = 0;
    EXPECT_EQ(appendScoreLog(s, -3, "r"), ScoreLogResult::Off);
    EXPECT_EQ(readFile("VLRPLOG.SAV"), "older log\r\n");
    EXPECT_EQ(s.logLineCount, 0);
}

TEST(ScoreLog, FirstChangeReplacesAnOldLog) {
    test::ScratchDir dir("log-replace");
    writeFile("VLRPLOG.SAV", "Score log for VLRP\r\n   -1 something from last week\r\n");
    SimState s = loggingState();
    ASSERT_EQ(appendScoreLog(s, -5, "triggering overspeed trip"), ScoreLogResult::Written);
    EXPECT_EQ(readFile("VLRPLOG.SAV"), "Score log for VLRP\r\n   -5 triggering overspeed trip\r\n");
}

TEST(ScoreLog, ContinuedGameAppendsWithoutHeader) {
    test::ScratchDir dir("log-continue");
    const std::string begun = "Score log for VLRP\r\n   -3 a\r\n   -3 b\r\n   -3 c\r\n   -3 d\r\n"
                              "   -3 e\r\n";
    writeFile("VLRPLOG.SAV", begun);
    SimState s = loggingState();
    s.logLineCount = 5;
    // A count above 0 adds to the end of the existing bytes and writes no second header.
    ASSERT_EQ(appendScoreLog(s, -1, "slightly exceeding line speed"), ScoreLogResult::Written);
    EXPECT_EQ(readFile("VLRPLOG.SAV"), begun + "   -1 slightly exceeding line speed\r\n");
    EXPECT_EQ(s.logLineCount, 6);
}

TEST(ScoreLog, CreateFailureKeepsLoggingOnAndTriesAgain) {
    test::ScratchDir dir("log-create");
    // A directory of the log's name cannot be opened as a file, even by root.
    std::filesystem::create_directory("VLRPLOG.SAV");
    SimState s = loggingState();
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(appendScoreLog(s, -3, "r"), ScoreLogResult::CreateFailed);
        EXPECT_TRUE(s.scoreLogOn);
        // Staying at 0 keeps the next attempt on the creating path, so the header is still written
        // when it succeeds.
        EXPECT_EQ(s.logLineCount, 0);
    }
    // Once the obstacle has gone the next change creates the log after all.
    std::filesystem::remove("VLRPLOG.SAV");
    EXPECT_EQ(appendScoreLog(s, -3, "r"), ScoreLogResult::Written);
    EXPECT_EQ(readFile("VLRPLOG.SAV"), "Score log for VLRP\r\n   -3 r\r\n");
}

TEST(ScoreLog, CreateFailsInReadOnlyDirectory) {
    // root may write whatever the permission bits say, so the failure could not be brought about.
    if (!test::permissionsApply()) GTEST_SKIP() << "permissions do not bind root";
    test::ScratchDir dir("log-readonly");
    // Entering and listing stay allowed; without write permission no new file can be added.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read |
                                                 std::filesystem::perms::owner_exec);
    SimState s = loggingState();
    EXPECT_EQ(appendScoreLog(s, -3, "r"), ScoreLogResult::CreateFailed);
    EXPECT_EQ(appendScoreLog(s, -3, "r"), ScoreLogResult::CreateFailed);
    EXPECT_TRUE(s.scoreLogOn);
}

TEST(ScoreLog, AppendFailureCancelsLogging) {
    struct Case {
        const char* name;
        bool logPresent; // the log begun earlier is still there
        bool diskFull;   // no byte more can be written
    };
    for (const Case& c :
         {Case{"log gone (suffix changed)", false, false}, Case{"disk full", true, true}}) {
        SCOPED_TRACE(c.name);
        test::ScratchDir dir("log-append");
        const std::string begun = "Score log for VLRP\r\n   -3 a\r\n";
        if (c.logPresent) writeFile("VLRPLOG.SAV", begun);
        SimState s = loggingState();
        s.logLineCount = 1;
        {
            // Held in a block of its own so that the limit ends before the file is examined. It
            // equals the present 29 bytes (20 of header, 9 of entry), so the first added byte
            // fails.
            std::unique_ptr<test::FileSizeLimit> limit;
            if (c.diskFull) limit = std::make_unique<test::FileSizeLimit>(begun.size());
            EXPECT_EQ(appendScoreLog(s, -3, "use of emergency brake"),
                      ScoreLogResult::AppendFailed);
        }
        EXPECT_FALSE(s.scoreLogOn);
        // Nothing was added, so the count does not move.
        EXPECT_EQ(s.logLineCount, 1);
        // Appending never starts a headerless log, and a full disk leaves what
        // was written before.
        EXPECT_EQ(std::filesystem::exists("VLRPLOG.SAV"), c.logPresent);
        if (c.logPresent) {
            EXPECT_EQ(readFile("VLRPLOG.SAV"), begun);
        }
        // Logging is off now: later changes touch nothing.
        EXPECT_EQ(appendScoreLog(s, -3, "r"), ScoreLogResult::Off);
    }
}

TEST(Score, AddSaturatesAtTheSixteenBitLimits) {
    struct Case {
        int start, delta, expected;
    };
    // 32760 + 100 is 32860, past the top of 32767; simply cut to 16 bits it would wrap to -32676.
    // The deltas of two thousand million show that the bound also holds for amounts far outside
    // the 16-bit range.
    for (const Case& c :
         {Case{100, -3, 97}, Case{100, 2, 102}, Case{32760, 100, 32767}, Case{-32760, -100, -32768},
          Case{-5, -2000000000, -32768}, Case{0, 2000000000, 32767}}) {
        SimState s;
        s.score = static_cast<Int16>(c.start);
        addToScore(s, c.delta);
        EXPECT_EQ(s.score, c.expected) << c.start << " + " << c.delta;
    }
}

} // namespace
} // namespace vk
