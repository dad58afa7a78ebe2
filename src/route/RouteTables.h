#pragma once

#include <string_view>

#include "core/Game.h"

namespace vk {

// Exit code of a start-up stopped because the route content does not fit
// its tables (the graphics start-up uses 1 to 3).
inline constexpr int routeTableFullExitCode = 4;

// Builders: each appends one entry at the next free index of its table and
// returns false, writing nothing, when the table is already full. The counts
// locationCount, gradientCount, lineSpeedCount, signalCount and slackCount
// are the fill marks.
bool addLocation(SimState& state, Real position, std::string_view name, Code8 kind, Real value);
bool addGradient(SimState& state, Real position, Int16 gradient);
bool addLineSpeed(SimState& state, Real position, Int16 speed);
bool addSignal(SimState& state, Real position, Code8 signalType, Code8 routeIndicator,
               Int16 cautionChance, Int16 cautionChanceAfterCaution, Int16 worsenChance);
// Imposes the slack with a chance of 21 in 100 (an entry at 900 miles or
// more is always kept) and draws its speed and length: three draws for every
// entry, whatever the outcome, so the draws that follow do not depend on it.
bool addSlack(Game& game, Real position, Int16 nominalSpeed);

// An entry at position 0 is disabled and skipped by cursors and drawings;
// location 1 (the terminus at 0 miles) is always valid.
bool locationEnabled(const SimState& state, int index);

// The cursor walk: move the cursor to the next entry, past disabled ones,
// and take its trigger position (and, for line speeds, nextLineSpeed; for
// signals, nextSignalType and nextSignalRoute). A cursor already on the end
// sentinel stays there. What the passed entry provides is taken by the caller
// before the walk. The gradient cursor does not skip: gradients are never
// disabled.
void advanceLocationCursor(SimState& state);
void advanceGradientCursor(SimState& state);
void advanceLineSpeedCursor(SimState& state);
void advanceSignalCursor(SimState& state);
void advanceSlackCursor(SimState& state);
// Moves the slack cursor from its present index past disabled slacks only
// (used at route build, where slack 1 may itself be disabled).
void settleSlackCursor(SimState& state);

// Position of the first neutral section (kind 12) after location
// passedIndex whose index is below locationCount; tableEndPos when none.
Real nextNeutralSection(const SimState& state, int passedIndex);

} // namespace vk
