// The band's large text: every character of a line on its two rows, drawn
// at twice the size.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/LargeBand.h"

namespace vk::test {
namespace {

std::string withoutBlanks(std::string_view t) {
    std::string out;
    for (char c : t)
        if (c != ' ') out += c;
    return out;
}

TEST(LargeBand, ALineWrapsAtABlankAndLosesNothing) {
    const std::string sixty = "Power to 90 | Coast from milepost 12.4 to the Hitchin stop";
    const struct {
        std::string line;
        std::string first, second;
    } cases[] = {
        {"Show sounds: on", "Show sounds: on", ""},
        {"Show sounds: on   ", "Show sounds: on", ""},
        {std::string(39, 'x'), std::string(39, 'x'), ""},
        {sixty, "Power to 90 | Coast from milepost 12.4", "to the Hitchin stop"},
        {std::string(78, 'y'), std::string(39, 'y'), std::string(39, 'y')},
        // The last blank would leave too much for the second row: cut hard.
        {"ab " + std::string(75, 'z'), "ab " + std::string(36, 'z'), std::string(39, 'z')},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const auto rows = largeBandRows(c.line);
        EXPECT_EQ(rows[0], c.first) << c.line;
        EXPECT_EQ(rows[1], c.second) << c.line;
    }
    // Any band line: two rows that fit, holding every character.
    std::mt19937 gen(7);
    for (int n = 0; n < 2000; ++n) {
        std::string line;
        const int length = static_cast<int>(gen() % 79);
        for (int i = 0; i < length; ++i)
            line += gen() % 5 == 0 ? ' ' : static_cast<char>('a' + gen() % 26);
        const auto rows = largeBandRows(line);
        ASSERT_LE(rows[0].size(), static_cast<std::size_t>(LargeBandColumns)) << line;
        ASSERT_LE(rows[1].size(), static_cast<std::size_t>(LargeBandColumns)) << line;
        EXPECT_EQ(withoutBlanks(rows[0]) + withoutBlanks(rows[1]), withoutBlanks(line)) << line;
    }
}

TEST(LargeBand, TheLinesAreDrawnTwiceAsLargeInTheirColoursAndNoLower) {
    BandLines lines;
    lines.show(BandSource::Coach, "I", 0, 0);
    lines.show(BandSource::Notice, std::string(39, 'x') + " second row", 0, 0);
    Surface g;
    g.setActivePage(0);
    g.setFillStyle(1, White);
    g.bar(0, 0, Surface::MaxX, Surface::MaxY); // whatever was there before
    drawLargeBand(g, lines, [](BandSource s) { return s == BandSource::Coach ? Yellow : White; });
    int yellowTop = 99, yellowBottom = -1, yellowLeft = 999, yellowRight = -1;
    int whiteRows[4] = {};
    for (int y = 0; y < LargeBandPageRows; ++y) {
        for (int x = 0; x < Surface::Width; ++x) {
            const int p = g.pixel(0, x, y);
            if (p == Yellow) {
                yellowTop = std::min(yellowTop, y);
                yellowBottom = std::max(yellowBottom, y);
                yellowLeft = std::min(yellowLeft, x);
                yellowRight = std::max(yellowRight, x);
            }
            if (p == White) ++whiteRows[std::min((y - 1) / LargeBandRowPitch, 3)];
        }
    }
    // The "I" of the first line: on the first row, more than 8 pixels tall.
    EXPECT_GE(yellowTop, 1);
    EXPECT_LT(yellowBottom, 1 + LargeBandRowPitch);
    EXPECT_GT(yellowBottom - yellowTop + 1, 8);
    EXPECT_GE(yellowLeft, 8);
    EXPECT_LT(yellowRight, 8 + 16);
    // The second line on the third and fourth rows, nothing on the second.
    EXPECT_EQ(whiteRows[1], 0);
    EXPECT_GT(whiteRows[2], 0);
    EXPECT_GT(whiteRows[3], 0);
    // Below the band's rows the page is as it was.
    EXPECT_EQ(g.pixel(0, 100, LargeBandPageRows), White);
}

} // namespace
} // namespace vk::test
