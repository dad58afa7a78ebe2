/*
 * Takes the train into its stops, judges how it stops, and lets it leave again. stationSteps
 * handles the approach, overruns and timing points by position; on a completed stop it moves the
 * timetable cursors on and sets departureTime, extraDelay and nextDisplayMode. departureSteps, run
 * after the clock advance, then takes the display mode from waiting for the signal to waiting for
 * the guard and on to the right away. Moving off before that is a breach.
 */
#include "operations/StationStops.h"

#include <array>

#include "assessment/Ledger.h"
#include "assessment/MajorBreach.h"
#include "assessment/Report.h"
#include "core/StateCodes.h"
#include "operations/Timekeeping.h"

namespace vk {

namespace {

constexpr Real standingAtStop = 0.02;   // 35 yards
constexpr Real judgedShortOfStop = 0.2; // further back a standing train is not judged
constexpr Real closeStops = 2.5;        // miles to the next stop that make a short lead-in
constexpr Real signalClearsBefore = 45; // seconds before the booked departure
constexpr int longestExtraDelay = 120;  // seconds
constexpr Real delayShownAbove = 30;    // seconds

// announceDelay picks an entry with random(6), so that number and the size of this table must
// change together.
constexpr std::array<std::string_view, 6> delayReasons{
    "Delayed by technical problem", "Delayed by open door",        "Delayed loading mail",
    "Delayed by faulty door",       "Delayed awaiting passengers", "Delayed loading cycle",
};

// Moves the timing-point cursor on by one and over allowance entries, adding
// their allowances; it never runs past the last timing point.
void advanceTimingCursor(SimState& s) {
    s.nextTimingIndex = static_cast<Int16>(s.nextTimingIndex + 1);
    // timingPointCount is the index of the last point, not one past it, so the read below stays on
    // that point. If entry 5 is an allowance of 2 and entry 6 a stop, moving on from 4 adds 2 and
    // ends at 6.
    while (s.nextTimingIndex < s.timingPointCount &&
           s.timetable[s.nextTimingIndex].kind == TimingPointKind::Allowance) {
        s.allowance += s.timetable[s.nextTimingIndex].dwell;
        s.nextTimingIndex = static_cast<Int16>(s.nextTimingIndex + 1);
    }
    s.nextTimingPos = s.timetable[s.nextTimingIndex].position;
}

// Searches from the timing cursor, so it must follow advanceTimingCursor. With no stop left it
// settles on the last point, whatever its kind.
void findNextStop(SimState& s) {
    int i = s.nextTimingIndex;
    while (i < s.timingPointCount && s.timetable[i].kind != TimingPointKind::Stop)
        ++i;
    s.nextStopIndex = static_cast<Int16>(i);
    s.nextStopPos = s.timetable[i].position;
}

void rightAwayIfDue(Game& game) {
    SimState& s = game.state;
    if (s.departureTime + s.extraDelay < s.simClock) {
        s.displayMode = message::RightAway;
        s.messageTimer = 10;
        recordDeparture(s);
        game.fx().stopLeft(game);
        // 0 marks that no departure is pending; junctionApproachRelease relies on it between
        // stops.
        s.departureTime = 0;
    }
}

void stopAt(Game& game) {
    SimState& s = game.state;
    s.nextDisplayMode =
        s.signalAspect == aspect::Danger ? message::WaitingForSignal : message::AwaitingGuard;
    s.stopKind = stop::None;
    // Kept before findNextStop overwrites nextStopIndex; bookedDeparture finds the stop just
    // reached through it.
    s.currentStopIndex = s.nextStopIndex;
    if (s.nextTimingIndex == s.timingPointCount) {
        // The end of the run: the tick loop gives the final report.
        s.quitRequested = true;
        s.stopReached = true;
        game.fx().stopReached(game);
        return;
    }
    s.stopReached = true;
    game.fx().stopReached(game);
    inspectorReport(game);
    s.stopReached = false;
    game.fx().cabRedrawAfterStop(game);

    // Must come before advanceTimingCursor, which may already add allowances for the new leg.
    s.allowance = 0;
    advanceTimingCursor(s);
    findNextStop(s);
    // A next stop 4 miles off starts its approach between 2.1 and 1.0 miles before it; one 2 miles
    // off, between 0.9 and 0.5.
    if (s.nextStopPos - s.trainPosition > closeStops) {
        s.stationLeadIn = 2.1;
        s.stationLeadInEnd = 1.0;
    } else {
        s.stationLeadIn = 0.9;
        s.stationLeadInEnd = 0.5;
    }
    // The later of the booked time and the minimum dwell counts: booked 36000, but reached at
    // 35990 with a dwell of 30, gives 36020.
    s.departureTime = bookedDeparture(s);
    if (s.simClock + s.minimumDwell > s.departureTime)
        s.departureTime = s.simClock + s.minimumDwell;
    drawExtraDelay(game, longestExtraDelay);
}

} // namespace

Real bookedDeparture(const SimState& s) {
    const TimingPoint& stop = s.timetable[s.currentStopIndex];
    return stop.time + stop.dwell;
}

// Half the stops get no delay, a quarter get up to 29 seconds, and a quarter draw from the full
// range. Only that last group can exceed the 30 seconds announceDelay needs.
void drawExtraDelay(Game& game, int longestDelay) {
    SimState& s = game.state;
    if (game.random(100) < 50)
        s.extraDelay = 0;
    else if (game.random(100) < 50)
        s.extraDelay = game.random(30);
    else
        s.extraDelay = game.random(longestDelay);
}

void announceDelay(Game& game) {
    SimState& s = game.state;
    if (s.extraDelay <= delayShownAbove) return;
    s.delayText = delayReasons[static_cast<std::size_t>(game.random(6))];
    // Leaving AwaitingGuard keeps departureSteps from drawing another reason on its next call.
    s.displayMode = message::Lateness;
    s.messageTimer = -1;
}

// Replaces a slack or speed reduction in stopKind, so a station approach takes precedence over
// both.
void approachToStop(Game& game) {
    SimState& s = game.state;
    if (s.nextStopPos - s.stationLeadIn < s.trainPosition &&
        s.trainPosition < s.nextStopPos - s.stationLeadInEnd && s.stopKind != stop::Station) {
        s.stopKind = stop::Station;
        s.displayMode = message::Running;
    }
}

void runningPastStop(Game& game) {
    const SimState& s = game.state;
    // A stop must therefore end at or before nextStopPos. Above 20 the stop counts as omitted; at
    // 20 or less, as overrun.
    if (s.trainPosition > s.nextStopPos)
        declareBreach(game, s.trainSpeed > 20 ? omittingStop : overrunningPlatform);
}

void reachingTimingPoint(Game& game) {
    SimState& s = game.state;
    const TimingPoint& point = s.timetable[s.nextTimingIndex];
    const bool passed = point.kind == TimingPointKind::Pass && s.trainPosition > s.nextTimingPos;
    const bool stopped = point.kind == TimingPointKind::Stop &&
                         s.trainPosition > s.nextTimingPos - standingAtStop && s.speedMphInt == 0;
    if (!passed && !stopped) return;

    recordArrival(s, point.time);
    s.displayMode = message::TimingPoint;
    s.messageTimer = 5;
    if (passed) {
        // At a passed point the dwell is recovery allowance, not standing time.
        s.allowance += point.dwell;
        advanceTimingCursor(s);
    } else {
        stopAt(game);
    }
}

// For a stop at 20.00 this judges a stand between 19.80 and 19.98; beyond that reachingTimingPoint
// accepts the stop.
void standingShort(Game& game) {
    SimState& s = game.state;
    if (s.speedMphInt == 0 && s.stopKind == stop::Station &&
        s.nextStopPos - judgedShortOfStop < s.trainPosition &&
        s.trainPosition < s.nextStopPos - standingAtStop) {
        s.displayMode = message::ShortOfPlatform;
        takePoints(game, 3, "stopping short at platform");
        s.messageTimer = 10;
    }
}

void stationSteps(Game& game) {
    approachToStop(game);
    runningPastStop(game);
    reachingTimingPoint(game);
    standingShort(game);
}

// The tests are separate ifs, so a single call can move through several modes. They use
// trainSpeed, not the whole-number speed.
void departureSteps(Game& game) {
    SimState& s = game.state;
    if (s.displayMode == message::WaitingForSignal) {
        if (s.trainSpeed > 0) {
            declareBreach(game, startingBeforeSignal);
            return;
        }
        // Uses the booked time, not departureTime: for 36000 the signal clears after 35955, and at
        // once for a train arriving later.
        if (s.simClock > bookedDeparture(s) - signalClearsBefore ||
            s.signalAspect == aspect::Clear) {
            s.signalAspect = aspect::Clear;
            s.signalRedraw = true;
            s.restrictiveSignalAhead = false;
            s.displayMode = message::AwaitingGuard;
            s.messageTimer = -1;
        }
    }
    if (s.displayMode == message::AwaitingGuard) {
        if (s.trainSpeed > 0) {
            declareBreach(game, startingBeforeGuard);
            return;
        }
        if (s.simClock > s.departureTime) announceDelay(game);
        rightAwayIfDue(game);
    }
    if (s.displayMode == message::Lateness) {
        if (s.trainSpeed > 0) {
            declareBreach(game, startingBeforeGuard);
            return;
        }
        rightAwayIfDue(game);
    }
}

void clockAndDeparture(Game& game) {
    advanceClock(game.state);
    departureSteps(game);
}

} // namespace vk
