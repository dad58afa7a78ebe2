#pragma once

#include "route/RouteState.h"

namespace vk {

// The line speed in the platforms at Kings Cross, before the first board.
inline constexpr Int16 terminusLineSpeed = 15;

// The one walk over a lineside table: its entries from index `first` on, in
// order, up to the end sentinel (which is not visited) or the table's
// capacity, whatever a damaged file held. Disabled entries (position 0) are
// passed over, except entry 1 when keepFirst is set (the terminus at 0 miles,
// the first board or gradient). visit(index, entry) returns false to stop.
template <typename Table, typename Visit>
void walkTable(const Table& table, int first, bool keepFirst, Visit visit) {
    for (int i = first < 1 ? 1 : first; i <= Table::capacity; ++i) {
        const auto& e = table[i];
        if (e.position >= tableEndPos) return;
        if (e.position == 0 && !(keepFirst && i == 1)) continue;
        if (!visit(i, e)) return;
    }
}

template <typename Table, typename Visit>
void walkTable(const Table& table, bool keepFirst, Visit visit) {
    walkTable(table, 1, keepFirst, visit);
}

// Look-ups in the route tables and the timetable at a mile, with no cursor
// and no state of their own: what a forward run or a display needs to know
// of the line ahead without touching the run. Indices are the tables' own
// (1-based); 0 means none.
class RouteQueries {
public:
    explicit RouteQueries(const RouteState& route) : r_(route) {}

    // The permanent line speed in force at mile: that of the last board at
    // or before it (terminusLineSpeed before the first).
    int lineSpeedAt(Real mile) const;
    // The first line-speed board beyond mile.
    int nextLineSpeedAfter(Real mile) const;

    // The gradient in force at mile, as the game takes it up: that of the
    // last change the front of the train has passed (strictly beyond it).
    Int16 gradientAt(Real mile) const;
    // The first gradient change at or beyond mile.
    int nextGradientAfter(Real mile) const;

    // The signal at or beyond mile, and the one after a signal.
    int nextSignalAfter(Real mile) const;
    int signalAfter(int index) const;
    Code8 signalType(int index) const { return r_.signalTable[index].signalType; }

    // The slack in force at mile (its speed), 0 when none; and the next slack
    // beyond mile.
    int slackSpeedAt(Real mile) const;
    int nextSlackAfter(Real mile) const;
    // The lower of the line speed and a slack in force at mile.
    int limitAt(Real mile) const;

    // The timing point of the first stop beyond mile (timetable index).
    int nextStopAfter(Real mile) const;

    const RouteState& route() const { return r_; }

private:
    const RouteState& r_;
};

} // namespace vk
