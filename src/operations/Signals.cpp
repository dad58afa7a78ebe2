/*
 * Works the signal ahead of the train and the AWS. One signal is live at a time, with its aspect
 * in signalAspect; passing it draws the next one's aspect from the table's chances, the aspect
 * just passed and the train's lateness. A red can then be lifted on the approach, after a wait at
 * a stand, or by a junction release. signalSteps runs these once a pass. The AWS functions also
 * serve the speed restrictions and keep the last magnet acted on in awsMagnetPos.
 */
#include "operations/Signals.h"

#include <algorithm>
#include <array>

#include "assessment/Ledger.h"
#include "assessment/MajorBreach.h"
#include "core/StateCodes.h"
#include "route/RouteTables.h"

namespace vk {

namespace {

using R = AspectRule;

// One row per signal head, types 0..28.
constexpr std::array<SignalTypeProperties, signalTypeCount> typeTable{{
    {true, R::Unchanged, true},       // 0
    {true, R::Unchanged, false},      // 1
    {false, R::Unchanged, true},      // 2
    {true, R::NeverRed, true},        // 3
    {false, R::NeverRed, true},       // 4
    {true, R::NoDoubleYellow, true},  // 5
    {true, R::NoDoubleYellow, false}, // 6
    {false, R::NoDoubleYellow, true}, // 7
    {true, R::Unchanged, false},      // 8
    {false, R::Unchanged, false},     // 9
    {true, R::AlwaysCaution, false},  // 10
    {false, R::AlwaysCaution, false}, // 11
    {true, R::NoDoubleYellow, true},  // 12
    {true, R::NoDoubleYellow, true},  // 13
    {false, R::Unchanged, true},      // 14
    {false, R::Unchanged, false},     // 15
    {false, R::Unchanged, false},     // 16
    {true, R::AlwaysCaution, false},  // 17
    {false, R::AlwaysCaution, false}, // 18
    {true, R::AlwaysCaution, false},  // 19
    {false, R::AlwaysCaution, false}, // 20
    {false, R::Unchanged, false},     // 21
    {false, R::Unchanged, false},     // 22
    {false, R::Unchanged, false},     // 23
    {false, R::Unchanged, false},     // 24
    {true, R::NoDoubleYellow, true},  // 25
    {false, R::NoDoubleYellow, true}, // 26
    {true, R::NoDoubleYellow, true},  // 27
    {false, R::NoDoubleYellow, true}, // 28
}};

// Miles back from the signal. The train meets the red window (0.4 to 0.2) first, then the junction
// release (0.17) and last the magnet (0.12), so the magnet normally answers to an aspect that is
// already settled.
constexpr Real magnetBeforeSignal = 0.12;
constexpr Real standingAtSignal = 0.02; // 35 yards
constexpr Real redWindowStart = 0.4;
constexpr Real redWindowEnd = 0.2;
constexpr Real junctionRelease = 0.17;
constexpr Real lineClearShownWithin = 0.6;

bool hasMagnet(const SimState& s) {
    return signalTypeProperties(s.nextSignalType).awsMagnet;
}

bool stepsToCaution(const SimState& s) {
    return signalTypeProperties(s.nextSignalType).stepsToCaution;
}

const SignalEntry& nextSignal(const SimState& s) {
    return s.signalTable[s.nextSignalIndex];
}

void redrawAwsIndicator(Game& game) {
    game.fx().awsIndicatorChanged(game);
}

void showLineClear(SimState& s) {
    s.displayMode = message::LineClearGreen;
    s.messageTimer = 5;
}

} // namespace

SignalTypeProperties signalTypeProperties(int signalType) {
    // Tested before the cast, which would turn a negative type into a huge index.
    if (signalType < 0 || signalType >= signalTypeCount) return typeTable[1];
    return typeTable[static_cast<std::size_t>(signalType)];
}

void awsWarning(Game& game, Real magnetPos) {
    SimState& s = game.state;
    if (s.awsState == aws::Isolated || !hasMagnet(s)) return;
    s.awsState = aws::Warning;
    s.awsMagnetPos = magnetPos;
    redrawAwsIndicator(game);
}

void awsClear(Game& game, Real magnetPos) {
    SimState& s = game.state;
    if (s.awsState == aws::Isolated) return;
    // A signal without a magnet can still end a standing warning; with the state already normal
    // there is nothing to change and no tone sounds.
    if (!hasMagnet(s) && s.awsState == aws::Normal) return;
    // A restriction's warning stands while it is being approached.
    if (s.stopKind == stop::Slack || s.stopKind == stop::SpeedReduction) return;
    s.awsState = aws::Normal;
    s.awsMagnetPos = magnetPos;
    redrawAwsIndicator(game);
    if (s.beepOn) {
        for (int hz : {2000, 1900, 2000, 1900, 2000})
            game.fx().tone(game, hz, 10);
    }
}

void signalMagnetCheck(Game& game) {
    SimState& s = game.state;
    // For a signal at 12.00 the trigger is 11.88. Once a warning or clear has stored 11.88 in
    // awsMagnetPos, the strict comparison fails and the magnet stays quiet.
    const Real trigger = s.nextSignalPos - magnetBeforeSignal;
    if (s.trainPosition > trigger && s.awsMagnetPos < trigger) {
        if (s.signalAspect != aspect::Clear)
            awsWarning(game, trigger);
        else
            awsClear(game, trigger);
    }
}

void stoppedAtRedSignal(Game& game) {
    SimState& s = game.state;
    if (s.speedMphInt != 0 || s.signalAspect != aspect::Danger || s.nextSignalPos == s.nextStopPos)
        return;
    // In these modes the stand is already accounted for. Without HeldAtRed here, a waiting train
    // would draw a new wait on each pass; without ShortOfSignal, it would lose points again.
    switch (s.displayMode) {
    case message::TimingPoint:
    case message::AwaitingGuard:
    case message::WaitingForSignal:
    case message::HeldAtRed:
    case message::ShortOfSignal:
        return;
    default:
        break;
    }
    if (s.trainPosition > s.nextSignalPos - standingAtSignal) {
        s.displayMode = message::HeldAtRed;
        s.messageTimer = -1;
        // A wait of 5 to 49, which heldAtRedSignal counts down.
        s.redSignalWait = static_cast<Int16>(game.random(45) + 5);
    } else {
        s.displayMode = message::ShortOfSignal;
        takePoints(game, 3, "stopping short of signal");
        s.messageTimer = 10;
    }
}

void heldAtRedSignal(Game& game) {
    SimState& s = game.state;
    if (s.displayMode != message::HeldAtRed) return;
    // The wait shrinks by the clock rate on each pass: 12 at a rate of 5 goes to 7, 2 and -3, and
    // the signal clears on the third pass.
    s.redSignalWait = static_cast<Int16>(s.redSignalWait - s.effectiveClockRate);
    if (s.redSignalWait > 0) return;
    const int c = nextSignal(s).cautionChance;
    s.signalAspect =
        (c != 0 && stepsToCaution(s) && c >= 50) ? aspect::SingleYellow : aspect::Clear;
    s.restrictiveSignalAhead = false;
    s.signalRedraw = true;
    showLineClear(s);
}

void approachingRedSignal(Game& game) {
    SimState& s = game.state;
    if (s.signalAspect != aspect::Danger) return;
    const int w = nextSignal(s).worsenChance;
    // A negative w always goes on. Otherwise a higher w makes the release rarer: 80 lets 19 draws
    // in 100 through, 99 none. The draw comes before the distance test, so swapping them would
    // change the sequence of random numbers.
    if (!(w < 0 || w < game.random(100))) return;
    if (!(s.nextSignalPos - redWindowStart < s.trainPosition &&
          s.trainPosition < s.nextSignalPos - redWindowEnd))
        return;
    // Draws of 76 to 99, about a quarter, give yellow instead of green.
    if (game.random(100) > 75) {
        s.signalAspect = aspect::SingleYellow;
        s.restrictiveSignalAhead = true;
        s.displayMode = message::LineClearYellow;
    } else {
        s.signalAspect = aspect::Clear;
        s.restrictiveSignalAhead = false;
        s.displayMode = message::LineClearGreen;
    }
    s.signalRedraw = true;
    s.messageTimer = 5;
}

void passingSignal(Game& game) {
    SimState& s = game.state;
    if (!(s.trainPosition > s.nextSignalPos)) return;
    if (s.signalAspect == aspect::Danger) {
        declareBreach(game, "Over-running a signal at danger");
        return;
    }

    // Catches a magnet and signal both crossed since the last pass; once the cursor moves, the old
    // trigger is lost.
    signalMagnetCheck(game);
    // Read now, because signalAspect is about to take the next signal's aspect.
    const bool passedClear = s.signalAspect == aspect::Clear;
    advanceSignalCursor(s);
    const SignalEntry& next = nextSignal(s);

    int v = passedClear ? next.cautionChance : next.cautionChanceAfterCaution;
    // A chance of 0 stays 0. Otherwise a chance of 20 becomes 40 at a lateness of 6 and 70 at 12,
    // while 90 is left as it is.
    if (passedClear && v != 0) {
        // A train well off its timetable meets more restrictive signals.
        if (s.lateness < -5 || s.lateness > 10)
            v = std::max(70, v);
        else if (s.lateness < -2.5 || s.lateness > 5)
            v = std::max(40, v);
    }

    const int k = game.random(100);
    // k runs from 0 to 99, so a chance of 0 never brings a caution and 100 always does.
    if (v > k) {
        if (passedClear) {
            if (v != 99) s.signalChecks = static_cast<Int16>(s.signalChecks + 1);
            s.linesideRedraw = true;
        }
        s.restrictiveSignalAhead = true;
        // After a clear signal the aspect always steps from clear to double yellow. After a
        // caution it steps on only if the draw succeeds; if not, the next signal repeats the
        // aspect just passed.
        if (next.worsenChance > game.random(100) || passedClear)
            s.signalAspect = static_cast<Code8>(std::min<int>(s.signalAspect + 1, aspect::Danger));
        // The cursor has moved, so this is the new signal's type. Under NoDoubleYellow the
        // sequence becomes clear, single yellow, danger.
        switch (signalTypeProperties(s.nextSignalType).rule) {
        case AspectRule::NeverRed:
            if (s.signalAspect == aspect::Danger) s.signalAspect = aspect::SingleYellow;
            break;
        case AspectRule::NoDoubleYellow:
            if (s.signalAspect == aspect::DoubleYellow) s.signalAspect = aspect::SingleYellow;
            break;
        case AspectRule::AlwaysCaution:
            s.signalAspect = aspect::SingleYellow;
            break;
        case AspectRule::Unchanged:
            break;
        }
    } else {
        s.restrictiveSignalAhead = false;
        if (!passedClear) {
            s.linesideRedraw = true;
            if (s.nextSignalPos - s.trainPosition < lineClearShownWithin) showLineClear(s);
        }
        s.signalAspect = aspect::Clear;
    }
}

// Runs after passingSignal, so it tests the signal now ahead with its new aspect, even if that
// signal stands closer than the magnet distance.
void nextSignalMagnet(Game& game) {
    signalMagnetCheck(game);
}

void junctionApproachRelease(Game& game) {
    SimState& s = game.state;
    if (!(s.trainPosition > s.nextSignalPos - junctionRelease)) return;
    if (s.nextSignalRoute < 1 || s.nextSignalRoute > 3) return;
    if (s.nextSignalPos == s.nextStopPos) return;
    // departureTime is 0 with no departure pending, so this holds the release back only until a
    // stop's departure time has passed.
    if (!(s.simClock > s.departureTime)) return;
    if (s.signalAspect != aspect::SingleYellow && s.signalAspect != aspect::Danger) return;
    const int c = nextSignal(s).cautionChance;
    if (c != 0 && stepsToCaution(s)) {
        // A chance of 60 gives single yellow, 30 double yellow and 10 clear.
        s.signalAspect =
            c >= 50 ? aspect::SingleYellow : (c >= 25 ? aspect::DoubleYellow : aspect::Clear);
        s.restrictiveSignalAhead = true;
    } else {
        s.restrictiveSignalAhead = false;
        showLineClear(s);
        s.signalAspect = aspect::Clear;
    }
    s.signalRedraw = true;
}

// A wait drawn by stoppedAtRedSignal is first counted down in the same pass, by the step after it.
void signalSteps(Game& game) {
    stoppedAtRedSignal(game);
    heldAtRedSignal(game);
    approachingRedSignal(game);
    passingSignal(game);
    nextSignalMagnet(game);
    junctionApproachRelease(game);
}

} // namespace vk
