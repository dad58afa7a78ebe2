/*
 * Puts a game's state back to its opening values before a run. The screen is cleared and the
 * random generator is seeded from the clock before the three groups of fields are assigned:
 * running values, operations values, and the "last shown" caches that the display compares
 * against. The cab coordinates are copied into the state first, from one shared layout. Only the
 * seed depends on the outside world; the other values assigned here are fixed.
 */
#include "game/StartValues.h"

#include <cstdint>

#include "core/CabLayout.h"
#include "core/StateCodes.h"

namespace vk {

namespace {

// Copies the fixed layout into the state, so that code holding only a SimState can find the cab's
// coordinates. A coordinate added to the layout is not in the state until it is also copied here.
void assignCabLayout(SimState& s) {
    const CabLayout& c = cabLayout;
    s.stripX = c.stripX;
    s.stripY = c.stripY;
    s.dialsX = c.dialsX;
    s.dialsY = c.dialsY;
    s.panelX = c.panelX;
    s.panelY = c.panelY;
    s.viewX = c.viewX;
    s.viewY = c.viewY;
    s.trackInfoX = c.trackInfoX;
    s.trackInfoY = c.trackInfoY;
    s.graphTop = c.graphTop;
    s.graphHeight = c.graphHeight;
    s.clockX = c.clockX;
    s.stripWidth = c.stripWidth;
    s.awsDialX = c.awsDialX;
    s.awsDialY = c.awsDialY;
}

void assignCoreValues(SimState& s) {
    s.quitRequested = false;
    s.score = 100;
    // Taken from the line above, so the score must be assigned first; a changed starting score
    // then carries over by itself.
    s.scoreAtStart = s.score;
    s.clockRate = 2;
    s.simClock = 0;
    s.trainSpeed = 0;
    s.speedMphInt = 0;
    s.powerNotch = 0;
    s.brakeStep = 2; // the train starts held by its brake
    s.trainPosition = 0;
    s.displayMode = message::WaitingForSignal; // "Waiting for signal to clear"
    s.messageTimer = -1;
    s.statusCode = 0;
    s.awsState = aws::Normal;
    s.stopKind = stop::None;
    s.tickDelay = 20;
    s.lastTickDelay = 20;
    s.brakesUnderPowerTicks = 0;
    s.rollBackTicks = 0;
    s.awsWarningTicks = 0;
    s.lineSpeedExcess = 0;
}

void assignOperationsValues(SimState& s) {
    s.stopReached = false;
    s.stationLeadIn = 2.1;
    s.stationLeadInEnd = 1.0;
    s.lateness = 0;
    s.departureLateness = 0;
    // The text is padded with spaces to fifteen characters; keep that width when changing the
    // wording.
    s.timingText = "on time        ";
    s.allowance = 0;
    s.minimumDwell = 30;
    s.nextDisplayMode = message::Running;
    s.awsMagnetPos = 0;
    s.signalAspect = aspect::Danger; // danger: the starting signal is red
    s.restrictiveSignalAhead = false;
    s.signalRedraw = false;
    s.linesideRedraw = false;
    s.redSignalWait = 0;
    s.signalChecks = 0;
    s.nextSignalRoute = 0;
    s.lineSpeedBeforeSlack = 0;
    s.approachSpeed = 0;
    s.slackEndPos = 0;
    s.lastLineSpeedIndex = 0;
    s.lastSlackIndex = 0;
    s.slacksPassed = 0;
    s.currentLine = 0;
    s.inTunnel = false;
    s.yearText = "1980";
}

// Chosen to differ from the first real values, so the first update draws.
void assignDisplayCaches(SimState& s) {
    s.lastScoreShown = 0;
    s.lastClockRateShown = 1;
    s.lastPowerShown = 2;
    s.lastBrakeShown = 0;
    s.lastAwsStateShown = aws::Warning;
    s.lastStatusShown = 1;
    s.statusTimer = 0;
    s.lastDisplayModeShown = message::Running;
    s.lastMilepostPos = -10.0;
    s.lastTimingPosShown = 0;
    s.lastGradientShown = 1234;
    s.lastLineSpeedShown = 126;
    s.lastLineShown = 99;
    s.lastStopKindShown = stop::None;
    s.stripStart = 0;
    s.stripSpan = 4.0;
    s.lastStripStart = -1.0;
    s.lastStripSpan = 25.0;
    s.traceScale = 1.0;
    s.speedGraphOn = true;
    s.traceActive = false;
    s.lastSignalIndexShown = 0;
    s.lastAspectShown = aspect::DoubleYellow;
}

} // namespace

// At 01:02:03.04 this gives ((1 * 60 + 2) * 60 + 3) * 100 + 4 = 372304. The largest value, at
// 23:59:59.99, is 8639999, so the int arithmetic cannot overflow before the cast.
std::uint64_t seedFromTimeOfDay(const TimeOfDay& t) {
    return static_cast<std::uint64_t>(((t.hours * 60 + t.minutes) * 60 + t.seconds) * 100 +
                                      t.hundredths);
}

void setStartValues(Game& game) {
    SimState& s = game.state;
    assignCabLayout(s);
    game.gfx().clearDevice();
    game.rng.seed(seedFromTimeOfDay(game.platform.timeOfDay()));
    assignCoreValues(s);
    assignOperationsValues(s);
    assignDisplayCaches(s);
}

} // namespace vk
