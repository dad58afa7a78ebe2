/*
 * Checks the text of a saved game in memory, with no files or running program: formatSavedGame
 * writes it and parseSavedGame reads it back or refuses it. The fixture gives the same run twice,
 * as a state in knownRun and as text in knownRunFile, and most tests change one of the two and
 * look at the result. The small line helpers cut the text apart, swap a line and join it again.
 * Accepted texts are usually written out once more, to show that nothing was lost on the way.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SavedGameFixture.h"
#include "savegame/SaveFile.h"

namespace vk {
namespace {

using test::knownRun;
using test::knownRunFile;

// Splits at CRLF and drops the line ends. For text whose lines all end in CRLF, joinLines puts the
// same text together again.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Joins the first `count` lines and gives each one its CRLF. A count of 0 gives an empty text, and
// a count beyond the end gives all the lines.
std::string joinLines(const std::vector<std::string>& lines, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count && i < lines.size(); ++i)
        out += lines[i] + "\r\n";
    return out;
}

// The index is 0-based, and at() throws when the text has no such line.
std::string replaceLine(const std::string& text, std::size_t lineIndex, const std::string& by) {
    std::vector<std::string> lines = linesOf(text);
    lines.at(lineIndex) = by;
    return joinLines(lines, lines.size());
}

TEST(SavedGameFormat, WritesTheKnownRunByteForByte) {
    const std::string written = formatSavedGame(knownRun());
    const std::vector<std::string> got = linesOf(written);
    const std::vector<std::string> want = linesOf(knownRunFile());
    // Fatal, because the loop below indexes both lists by the same i.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(got[i], want[i]) << "line " << i + 1;
    // The line comparison names the line that differs; this one also covers the line ends, which
    // linesOf removes.
    EXPECT_EQ(written, knownRunFile());
}

TEST(SavedGameFormat, ReadsBackWhatItWrites) {
    // A bare state without a program start, so the values below come from the text and not from a
    // route built earlier.
    auto s = std::make_unique<SimState>();
    ASSERT_EQ(parseSavedGame(knownRunFile(), *s, false), LoadResult::Loaded);
    // Rounded as written.
    EXPECT_DOUBLE_EQ(s->trainPosition, 12.35);
    EXPECT_DOUBLE_EQ(s->simClock, 15123.5);
    EXPECT_DOUBLE_EQ(s->lateness, -2.5);
    EXPECT_DOUBLE_EQ(s->allowance, 3);
    EXPECT_EQ(s->score, 87);
    EXPECT_EQ(s->headcode, "1D13");
    EXPECT_EQ(s->serviceTitle, "04.09 Kings Cross - Leeds");
    EXPECT_EQ(s->currentLocationName, "Finsbury Park");
    EXPECT_EQ(s->conditionText, "run-down");
    EXPECT_TRUE(s->scoreLogOn);
    EXPECT_EQ(s->logLineCount, 5);
    EXPECT_EQ(s->messageTimer, -1);
    // The line speeds up to the closing entry, which is stored as the last.
    EXPECT_EQ(s->lineSpeedCount, 3);
    EXPECT_DOUBLE_EQ(s->lineSpeedTable[3].position, 999.99);
    EXPECT_EQ(s->lineSpeedTable[3].speed, 125);
    EXPECT_DOUBLE_EQ(s->slackTable[1].length, 0.75);
    EXPECT_EQ(s->signalTable[2].routeIndicator, 3);
    EXPECT_DOUBLE_EQ(s->timetable[2].time, 15120);
    // Writing it again changes nothing.
    EXPECT_EQ(formatSavedGame(*s), knownRunFile());
}

TEST(SavedGameFormat, ReadsLinesEndingInLfAlone) {
    std::string lf = knownRunFile();
    // Removing the CR leaves `at` on the LF, from where the search goes on to the next pair.
    for (std::size_t at = lf.find("\r\n"); at != std::string::npos; at = lf.find("\r\n", at))
        lf.erase(at, 1);
    auto s = std::make_unique<SimState>();
    ASSERT_EQ(parseSavedGame(lf, *s, false), LoadResult::Loaded);
    EXPECT_EQ(formatSavedGame(*s), knownRunFile());
}

TEST(SavedGameFormat, KeepsTheReservedFieldAndCutsLongTexts) {
    std::string text =
        replaceLine(knownRunFile(), 13, "    77" + linesOf(knownRunFile())[13].substr(6));
    text = replaceLine(text, 4, "04.09 Kings Cross - Leeds and on to Harrogate");
    auto s = std::make_unique<SimState>();
    ASSERT_EQ(parseSavedGame(text, *s, false), LoadResult::Loaded);
    EXPECT_EQ(s->savedReserved, 77);
    // The title is cut to 30 characters, and the blank after "and" is the thirtieth.
    EXPECT_EQ(s->serviceTitle, "04.09 Kings Cross - Leeds and ");
    EXPECT_EQ(linesOf(formatSavedGame(*s))[13].substr(0, 6), "    77");
}

TEST(SavedGameFormat, NumbersThatFillTheirWidthStaySeparate) {
    SimState run = knownRun();
    run.brakesUnderPowerTicks = 2123; // w4, after the power notch
    run.slacksPassed = 123;           // w3, after a cursor
    run.lineSpeedExcess = -12345;     // w5, wider than its width
    const std::string text = formatSavedGame(run);
    // A number that fills its width gets a blank in front. Without it the cursor 2 and the 123 in
    // width 3 would run together and read as 2123.
    EXPECT_EQ(linesOf(text)[11], "   2   7   3   2   2   2 123  0   1   2   2  0.5");
    EXPECT_EQ(linesOf(text)[12],
              " 100   0 125   0 -12345  -200 0 4 2123    62   121   180   245   301");
    auto s = std::make_unique<SimState>();
    ASSERT_EQ(parseSavedGame(text, *s, false), LoadResult::Loaded);
    EXPECT_EQ(s->powerNotch, 4);
    EXPECT_EQ(s->brakesUnderPowerTicks, 2123);
    EXPECT_EQ(s->slacksPassed, 123);
    EXPECT_EQ(s->lineSpeedExcess, -12345);
    EXPECT_EQ(formatSavedGame(*s), text);
}

TEST(SavedGameFormat, RealsRoundHalvesAwayFromZero) {
    // The departure lateness ends line 12, written in width 5 with 1 decimal.
    const std::pair<Real, std::string> rows[] = {
        {0.25, "  0.3"}, {0.75, "  0.8"}, {-2.25, " -2.3"}, {-0.04, "  0.0"}, {0.24, "  0.2"}};
    for (const auto& [value, field] : rows) {
        SimState run = knownRun();
        run.departureLateness = value;
        const std::string line = linesOf(formatSavedGame(run))[11];
        EXPECT_EQ(line.substr(line.size() - 5), field) << value;
    }
}

TEST(SavedGameFormat, EmptyTextAfterNumbers) {
    SimState run = knownRun();
    run.headcode = "";
    std::string text = formatSavedGame(run);
    // The blank between the last number and the text is written even when the text is empty.
    EXPECT_EQ(linesOf(text)[3], " 16  1  8 ");
    auto s = std::make_unique<SimState>();
    ASSERT_EQ(parseSavedGame(text, *s, false), LoadResult::Loaded);
    EXPECT_TRUE(s->headcode.empty());
    // Also when the trailing blank has been trimmed away.
    s = std::make_unique<SimState>();
    ASSERT_EQ(parseSavedGame(replaceLine(text, 3, " 16  1  8"), *s, false), LoadResult::Loaded);
    EXPECT_TRUE(s->headcode.empty());
    // But a text run into the last number is not a text.
    EXPECT_EQ(parseSavedGame(replaceLine(text, 3, " 16  1  8x"), *s, false), LoadResult::Damaged);
}

TEST(SavedGameFormat, VersionStamp) {
    struct Case {
        const char* line1;
        bool skipCheck;
        LoadResult expected;
    };
    // Blanks inside the stamp count, as does the year, and a line that ends after the score is a
    // changed version rather than a damaged file. The same odd stamp that is refused in the second
    // case loads in the last one, where the check is skipped.
    for (const Case& c : {Case{"   87 Revised     18 Nov 1997", false, LoadResult::Loaded},
                          Case{"   87 Revised 18 Nov 1997", false, LoadResult::VersionChanged},
                          Case{"   87 Revised     18 Nov 1996", false, LoadResult::VersionChanged},
                          Case{"   87", false, LoadResult::VersionChanged},
                          Case{"   87 Revised 18 Nov 1997", true, LoadResult::Loaded}}) {
        auto s = std::make_unique<SimState>();
        EXPECT_EQ(parseSavedGame(replaceLine(knownRunFile(), 0, c.line1), *s, c.skipCheck),
                  c.expected)
            << c.line1 << (c.skipCheck ? " (check skipped)" : "");
    }
}

TEST(SavedGameFormat, RefusesEveryTruncation) {
    const std::vector<std::string> lines = linesOf(knownRunFile());
    // Runs from no lines at all to all but the last, and the result must be Damaged throughout,
    // not VersionChanged, even when the stamp itself is gone.
    for (std::size_t keep = 0; keep < lines.size(); ++keep) {
        auto s = std::make_unique<SimState>();
        EXPECT_EQ(parseSavedGame(joinLines(lines, keep), *s, false), LoadResult::Damaged)
            << "cut after " << keep << " lines";
    }
    // Cut inside the last line.
    const std::string full = knownRunFile();
    auto s = std::make_unique<SimState>();
    // The 8 characters are the line ending and 6 characters before it, so the lines above are
    // still whole.
    EXPECT_EQ(parseSavedGame(full.substr(0, full.size() - 8), *s, false), LoadResult::Damaged);
}

TEST(SavedGameFormat, RefusesDamagedFields) {
    const std::vector<std::string> base = linesOf(knownRunFile());
    struct Case {
        const char* what;
        std::size_t line; // 0-based
        std::string text;
    };
    // A case spoils one line and leaves the others good, so a refusal points to that line. Some
    // limits come from elsewhere in the text: location 4 in a timing point is refused because line
    // index 7 gives three locations. The literal with the control character is split in two
    // because a hex escape takes in all the hex digits that follow it.
    const std::vector<Case> cases = {
        {"text for the score", 0, "  8x7 Revised     18 Nov 1997"},
        {"huge score", 0, "99999999999999999999 Revised     18 Nov 1997"},
        {"clock rate 0", 1, "    15123.5  0  4 12  3  15"},
        {"clock as text", 1, "    15123.x  3  4 12  3  15"},
        {"clock with exponent", 1, "    1.5e4  3  4 12  3  15"},
        {"clock nan", 1, "    nan  3  4 12  3  15"},
        {"field missing", 1, "    15123.5  3  4 12  3"},
        {"aws state 7", 2, "  0 11 12  7  3 24  2  5  1"},
        {"unknown loco type", 3, " 17  1  8 1D13"},
        {"control character in a text", 6,
         std::string("474\x01"
                     "01")},
        {"location count above capacity", 7, "  151    2    2 run-down"},
        {"negative slack count", 7, "    3   -1    2 run-down"},
        {"zero signal count", 7, "    3    2    0 run-down"},
        {"zero strip span", 10,
         "    0.00   12.78   27.50   12.00    0.00   87.46    0.87    0.53    0.09"},
        {"signal cursor past its table", 11, "   2   7   3   2   2   3  1  0   1   2   2  0.5"},
        {"stop index past the timetable", 11, "   2   7   3   2   2   2  1  0   1   3   2  0.5"},
        {"timetable above capacity", 11, "   2   7   3   2   2   2  1  0   1   2  32  0.5"},
        {"brake step 6", 12, " 100   0 125   0  -13  -200 6 4   0    62   121   180   245   301"},
        {"zero train mass", 12,
         " 100   0 125   0  -13  -200 0 4   0    62   121   180   245     0"},
        {"zero top speed", 13,
         "     0   2   0   4  -1   87   0  8     5  1  1  0   -2.5        0.0   3  0  1"},
        {"flag 2", 13,
         "     0   2   0   4  -1   87  95  8     5  2  1  0   -2.5        0.0   3  0  1"},
        {"location kind 14", 15, "    2.43 14    0.00"},
        {"timing point at no location", 20, "    0.00    4    14940.0  2    0"},
        {"signal type 29", 22, "    0.20 29 0   0  20  10"},
    };
    for (const Case& c : cases) {
        // Starts from the good lines again, so that damage from one case doesn't carry over into
        // the next.
        std::vector<std::string> lines = base;
        lines.at(c.line) = c.text;
        auto s = std::make_unique<SimState>();
        EXPECT_EQ(parseSavedGame(joinLines(lines, lines.size()), *s, false), LoadResult::Damaged)
            << c.what;
    }
}

TEST(SavedGameFormat, RefusesLineSpeedsWithoutAnEnd) {
    // Line speeds below 900 miles until the table is full: no closing line.
    std::vector<std::string> lines = linesOf(knownRunFile());
    // These 17 lines are the 14 of fixed layout, index 0 to 13, and the three locations, so the
    // next line read is the first line speed.
    std::vector<std::string> damaged(lines.begin(), lines.begin() + 17);
    for (int i = 0; i < 130; ++i)
        damaged.push_back("   13.50 125");
    auto s = std::make_unique<SimState>();
    EXPECT_EQ(parseSavedGame(joinLines(damaged, damaged.size()), *s, false), LoadResult::Damaged);
}

TEST(SavedGameFormat, RefusesEmptyAndNoise) {
    auto s = std::make_unique<SimState>();
    EXPECT_EQ(parseSavedGame("", *s, false), LoadResult::Damaged);
    EXPECT_EQ(parseSavedGame("", *s, true), LoadResult::Damaged);
    // Deterministic noise, the stamp check skipped so that the reader goes on.
    std::string noise;
    // A fixed seed and unsigned arithmetic, which wraps by definition, give the same bytes in each
    // run. The shift takes them from the upper half of x, since the low bits of such a generator
    // repeat after a short period.
    unsigned x = 12345;
    for (int i = 0; i < 4000; ++i) {
        x = x * 1103515245u + 12345u;
        noise += static_cast<char>(x >> 16);
    }
    EXPECT_EQ(parseSavedGame(noise, *s, true), LoadResult::Damaged);
    // Here the good first line carries the reader past the stamp, so the noise is refused with the
    // version check in force as well.
    EXPECT_EQ(parseSavedGame("   87 Revised     18 Nov 1997\r\n" + noise, *s, false),
              LoadResult::Damaged);
}

} // namespace
} // namespace vk
