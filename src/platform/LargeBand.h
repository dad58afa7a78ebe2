#pragma once

#include <array>
#include <string_view>

#include "platform/Band.h"
#include "platform/Surface.h"

namespace vk {

// The band in large text: each of its two lines in the 8x8 font at twice
// the size, on up to two rows of LargeBandColumns (a line of the band's full
// width wraps at its last blank that fits), so nothing is cut off.
inline constexpr int LargeBandColumns = 39;
inline constexpr int LargeBandRowPitch = 18; // page pixels from one row to the next
inline constexpr int LargeBandPageRows = 72; // page pixels drawn; each shows as two
inline constexpr int LargeBandHeight = 2 * LargeBandPageRows;

// A line cut into its rows: the second empty when the first holds it all.
std::array<std::string_view, 2> largeBandRows(std::string_view line);

// Draws the two lines on page 0 of g (rows 0..LargeBandPageRows-1, black
// under them), each in the colour given for its source. Shown with each row
// doubled, as the band's normal text is: 16x32 cells.
template <typename ColourOf>
void drawLargeBand(Surface& g, const BandLines& lines, ColourOf colourOf) {
    g.setActivePage(0);
    g.setFillStyle(1, Black);
    g.bar(0, 0, Surface::MaxX, LargeBandPageRows - 1);
    g.setTextStyle(0, 0, 2);
    g.setTextJustify(HJustify::Left, VJustify::Top);
    int row = 0;
    for (int line = 1; line <= Band::Lines; ++line) {
        g.setColor(colourOf(lines.line(line).source));
        for (std::string_view r : largeBandRows(lines.text(line))) {
            if (!r.empty()) g.outTextXY(8, 1 + row * LargeBandRowPitch, r);
            ++row;
        }
    }
    g.setTextStyle(0, 0, 1);
}

} // namespace vk
