/*
 * Fills the lineside tables and walks their cursors. The builders take the next index from a
 * table's count and raise the count after writing. The advance functions share stepCursor, then
 * copy the trigger position of the entry reached into the state, so index and position stay in
 * step. Position 0 marks a disabled entry and tableEndPos the end; the walk relies on both.
 */
#include "route/RouteTables.h"

namespace vk {

namespace {

// The next free index of a table with fill mark count, or 0 when full.
template <typename Table> int nextFree(const Table&, Int16 count) {
    // Computed as int and checked against the capacity: for the 20 slacks, a count of 19 gives 20
    // and a count of 20 gives 0.
    const int index = count + 1;
    return Table::inRange(index) ? index : 0;
}

// From index, the first entry that is not disabled. The sentinel is never at
// 0, so this stops on it; the bound only matters for a damaged table.
template <typename Table> int skipDisabled(const Table& table, int index) {
    // The last index is returned without testing its entry, so the result stays within the table.
    while (index < Table::capacity && table[index].position == 0)
        ++index;
    return index;
}

// One step of a cursor: to the next entry (past disabled ones when skip is
// set), unless the cursor is already on the end sentinel or the last entry.
template <typename Table> int stepCursor(const Table& table, int index, bool skip) {
    if (index < 1) return skip ? skipDisabled(table, 1) : 1; // a cursor not yet placed
    if (index >= Table::capacity) return Table::capacity;
    // Checked before the increment; past the sentinel lie unused entries at position 0, which a
    // skipping cursor would run through to the capacity.
    if (table[index].position >= tableEndPos) return index;
    ++index;
    return skip ? skipDisabled(table, index) : index;
}

} // namespace

bool addLocation(SimState& state, Real position, std::string_view name, Code8 kind, Real value) {
    const int i = nextFree(state.locationTable, state.locationCount);
    // Index 0 would refer to the spare entry, and the location would be lost without an error.
    if (i == 0) return false;
    LocationEntry& e = state.locationTable[i];
    e.position = position;
    e.name = name;
    e.kind = kind;
    e.value = value;
    state.locationCount = static_cast<Int16>(i);
    return true;
}

bool addGradient(SimState& state, Real position, Int16 gradient) {
    const int i = nextFree(state.gradientTable, state.gradientCount);
    if (i == 0) return false;
    state.gradientTable[i] = {position, gradient};
    state.gradientCount = static_cast<Int16>(i);
    return true;
}

bool addLineSpeed(SimState& state, Real position, Int16 speed) {
    const int i = nextFree(state.lineSpeedTable, state.lineSpeedCount);
    if (i == 0) return false;
    state.lineSpeedTable[i] = {position, speed};
    state.lineSpeedCount = static_cast<Int16>(i);
    return true;
}

bool addSignal(SimState& state, Real position, Code8 signalType, Code8 routeIndicator,
               Int16 cautionChance, Int16 cautionChanceAfterCaution, Int16 worsenChance) {
    const int i = nextFree(state.signalTable, state.signalCount);
    if (i == 0) return false;
    // The values follow the field order of SignalEntry. The three chances share a type, so the
    // compiler would not notice two of them swapped.
    state.signalTable[i] = {
        position,    signalType, routeIndicator, cautionChance, cautionChanceAfterCaution,
        worsenChance};
    state.signalCount = static_cast<Int16>(i);
    return true;
}

bool addSlack(Game& game, Real position, Int16 nominalSpeed) {
    SimState& state = game.state;
    const int i = nextFree(state.slackTable, state.slackCount);
    if (i == 0) return false;
    SlackEntry& e = state.slackTable[i];
    const int imposed = game.random(100);
    // Draws 0 to 20 keep the slack, 21 to 99 disable it. The position test protects the end row,
    // on which skipDisabled stops.
    e.position = (imposed > 20 && position < beyondRoutePos) ? 0.0 : position;
    // Steps of 10 mph around the nominal speed: 50 gives 30, 40, 50, 60 or 70. The length below is
    // 0.1 to 0.5 miles.
    e.speed = static_cast<Int16>(nominalSpeed - 20 + 10 * game.random(5));
    e.length = 0.1 + 0.1 * game.random(5);
    state.slackCount = static_cast<Int16>(i);
    return true;
}

bool locationEnabled(const SimState& state, int index) {
    // Tested first, because an index out of range would read the spare entry instead.
    if (!LocationTable::inRange(index)) return false;
    return index == 1 || state.locationTable[index].position != 0;
}

void advanceLocationCursor(SimState& state) {
    const int i = stepCursor(state.locationTable, state.nextLocationIndex, true);
    state.nextLocationIndex = static_cast<Int16>(i);
    state.nextLocationPos = state.locationTable[i].position;
}

void advanceGradientCursor(SimState& state) {
    const int i = stepCursor(state.gradientTable, state.nextGradientIndex, false);
    state.nextGradientIndex = static_cast<Int16>(i);
    state.nextGradientPos = state.gradientTable[i].position;
}

// Replaces nextLineSpeed with the speed of the entry reached, so the caller has to put the old
// value into force beforehand.
void advanceLineSpeedCursor(SimState& state) {
    const int i = stepCursor(state.lineSpeedTable, state.nextLineSpeedIndex, true);
    state.nextLineSpeedIndex = static_cast<Int16>(i);
    state.nextLineSpeedPos = state.lineSpeedTable[i].position;
    state.nextLineSpeed = state.lineSpeedTable[i].speed;
}

void advanceSignalCursor(SimState& state) {
    const int i = stepCursor(state.signalTable, state.nextSignalIndex, true);
    const SignalEntry& e = state.signalTable[i];
    state.nextSignalIndex = static_cast<Int16>(i);
    state.nextSignalPos = e.position;
    state.nextSignalType = e.signalType;
    state.nextSignalRoute = e.routeIndicator;
}

void advanceSlackCursor(SimState& state) {
    const int i = stepCursor(state.slackTable, state.nextSlackIndex, true);
    state.nextSlackIndex = static_cast<Int16>(i);
    state.nextSlackPos = state.slackTable[i].position;
}

// Unlike advanceSlackCursor, tests the present entry first and stays there if it is enabled.
void settleSlackCursor(SimState& state) {
    int i = state.nextSlackIndex;
    if (!SlackTable::inRange(i)) i = 1;
    i = skipDisabled(state.slackTable, i);
    state.nextSlackIndex = static_cast<Int16>(i);
    state.nextSlackPos = state.slackTable[i].position;
}

Real nextNeutralSection(const SimState& state, int passedIndex) {
    const int last = state.locationCount < LocationTable::capacity ? state.locationCount
                                                                   : LocationTable::capacity;
    // Stops before the last entry, the sentinel. Rows run in order of position, so the first match
    // is the nearest: after location 12 it is row 23, at 13.18 miles.
    for (int i = passedIndex < 1 ? 1 : passedIndex + 1; i < last; ++i) {
        const LocationEntry& e = state.locationTable[i];
        // A removed entry is no longer on the line.
        if (e.kind == LocationKind::NeutralSection && e.position != 0) return e.position;
    }
    return tableEndPos;
}

} // namespace vk
