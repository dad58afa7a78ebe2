/*
 * Tracks the train along the route. On each pass the route steps compare trainPosition with the
 * position of the next table entry, act when the train comes within a set distance, and move a
 * cursor on. The line speed and slack steps share stopKind, displayMode and nextLineSpeed, so the
 * one that claims them first holds off the other's approach. Their magnets share the single
 * awsMagnetPos with the signals. lineOperations fixes the order, with line speeds before slacks
 * and stations before signals.
 */
#include "operations/LineOperations.h"

#include <algorithm>

#include "assessment/Ledger.h"
#include "core/StateCodes.h"
#include "operations/Signals.h"
#include "operations/StationStops.h"
#include "route/RouteTables.h"

namespace vk {

namespace {

// Miles back from the entry: a location at 10.00 counts as reached once the front passes 9.97.
constexpr Real locationReachedWithin = 0.03;
// Miles before the restriction. The approach distances must stay between the warning and the
// magnet: the approach takes the warning display down, and its stopKind stops awsClear from
// cancelling the magnet's warning.
constexpr Real advanceWarningDistance = 2.5;
constexpr Real lineSpeedApproachDistance = 2.1;
constexpr Real lineSpeedMagnetDistance = 1.4;
constexpr Real slackApproachDistance = 1.4;
constexpr Real slackMagnetDistance = 1.0;
// A reduction below this share of the line speed has an AWS magnet.
constexpr Real magnetReductionRatio = 0.67;

void redrawAwsIndicator(Game& game) {
    game.fx().awsIndicatorChanged(game);
}

} // namespace

void locationStep(Game& game) {
    SimState& s = game.state;
    if (s.trainPosition > s.nextLocationPos - locationReachedWithin) {
        const int index = s.nextLocationIndex;
        const LocationEntry& entry = s.locationTable[index];
        s.currentLocationName = entry.name.view();
        switch (entry.kind) {
        case LocationKind::AwsGapStart:
            s.awsState = aws::Isolated;
            redrawAwsIndicator(game);
            break;
        case LocationKind::AwsGapEnd:
            s.awsState = aws::Normal;
            redrawAwsIndicator(game);
            break;
        case LocationKind::LineChange:
            // The place lasts until the rear is clear: a change at 10.0 with a train 0.2 long ends
            // at 10.2.
            s.currentLocationEnd = entry.position + s.trainLength;
            s.currentLine = static_cast<Int16>(entry.value + 0.1);
            break;
        case LocationKind::NeutralSection:
            s.currentLocationEnd = entry.position + s.trainLength;
            s.nextNeutralSectionPos = nextNeutralSection(s, index);
            if (s.electricTraction && s.powerNotch > 0) {
                s.displayMode = message::NeutralReprimand;
                s.messageTimer = 5;
                takePoints(game, 5, "taking power through a neutral section");
            }
            break;
        default:
            // A place shorter than the train is given the train's length, so it does not end
            // before the rear clears its start.
            s.currentLocationEnd = entry.position + std::max(entry.value, s.trainLength);
            s.inTunnel = entry.kind == LocationKind::Tunnel &&
                         s.currentLocationEnd - s.trainLength + 0.01 > s.trainPosition;
            break;
        }
        advanceLocationCursor(s);
    } else if (s.currentLocationEnd != 0 && s.trainPosition >= s.currentLocationEnd) {
        // 0 marks that no place is being passed, so this branch runs once for a place.
        s.currentLocationEnd = 0;
        s.currentLocationName = noLocationName;
        s.inTunnel = false;
    }
}

void gradientStep(SimState& s) {
    if (s.trainPosition > s.nextGradientPos) {
        s.currentGradient = s.gradientTable[s.nextGradientIndex].gradient;
        advanceGradientCursor(s);
    }
}

// For a drop from 100 to 60 at mile 50, the warning is due past 47.5, the approach past 47.9 and
// the magnet past 48.6, and the new limit holds past 50. A train at 40 or less gets neither
// warning nor approach.
void lineSpeedSteps(Game& game) {
    SimState& s = game.state;
    const int v = s.lineSpeedTable[s.nextLineSpeedIndex].speed;

    // Advance warning; a train already slow enough gets none.
    if (s.trainPosition > s.nextLineSpeedPos - advanceWarningDistance && s.stopKind == stop::None &&
        v < s.lineSpeed && v < s.locoMaxSpeed && s.displayMode != message::AdvanceWarning &&
        s.displayMode != message::HeldAtRed && v - 20 < s.speedMphInt) {
        s.displayMode = message::AdvanceWarning;
        s.nextLineSpeed = static_cast<Int16>(v);
        s.approachSpeed = static_cast<Int16>(v);
    }

    // Approach indication.
    if (s.trainPosition > s.nextLineSpeedPos - lineSpeedApproachDistance &&
        s.speedMphInt + 20 > v && s.stopKind == stop::None && s.lineSpeed > s.nextLineSpeed &&
        s.locoMaxSpeed > s.nextLineSpeed) {
        s.stopKind = stop::SpeedReduction;
        if (s.displayMode == message::AdvanceWarning) s.displayMode = message::Running;
    }

    // AWS magnet of a large reduction.
    const Real trigger = s.nextLineSpeedPos - lineSpeedMagnetDistance;
    // From 100, a drop to 60 has a magnet and a drop to 70 has none. awsWarning stores the trigger
    // in awsMagnetPos, so the same magnet does not fire twice.
    if (s.trainPosition > trigger && s.awsMagnetPos < trigger &&
        s.nextLineSpeed < magnetReductionRatio * s.lineSpeed)
        awsWarning(game, trigger);

    // The change itself, at the front of the train.
    if (s.trainPosition > s.nextLineSpeedPos) {
        s.lineSpeed = s.nextLineSpeed;
        // Ends only this step's own approach; a station approach that has replaced it stays.
        if (s.stopKind == stop::SpeedReduction) s.stopKind = stop::None;
        s.lastLineSpeedIndex = s.nextLineSpeedIndex;
        advanceLineSpeedCursor(s);
    }
}

void slackSteps(Game& game) {
    SimState& s = game.state;
    const SlackEntry& slack = s.slackTable[s.nextSlackIndex];

    if (s.trainPosition > s.nextSlackPos - advanceWarningDistance &&
        s.displayMode != message::AdvanceWarning && s.stopKind == stop::None) {
        s.displayMode = message::AdvanceWarning;
        // Borrowed for the slack; the line speed table's value is put back once the slack begins.
        s.nextLineSpeed = slack.speed;
        s.approachSpeed = slack.speed;
    }

    if (s.trainPosition > s.nextSlackPos - slackApproachDistance && s.stopKind == stop::None) {
        s.stopKind = stop::Slack;
        s.slackEndPos = s.nextSlackPos + slack.length;
        s.slacksPassed = static_cast<Int16>(s.slacksPassed + 1);
        if (s.displayMode == message::AdvanceWarning) s.displayMode = message::Running;
    }

    // Every slack has a warning magnet, whatever its speed.
    const Real trigger = s.nextSlackPos - slackMagnetDistance;
    if (s.trainPosition > trigger && s.awsMagnetPos < trigger) awsWarning(game, trigger);

    if (s.trainPosition > s.nextSlackPos) {
        // Saved before the next line overwrites it, for the slack's end to restore.
        s.lineSpeedBeforeSlack = s.lineSpeed;
        s.lineSpeed = s.nextLineSpeed;
        s.lastSlackIndex = s.nextSlackIndex;
        advanceSlackCursor(s);
        if (s.stopKind == stop::Slack && s.displayMode != message::SpeedReprimand) {
            s.displayMode = message::ClearSlack;
            s.messageTimer = -1;
        }
        // Without this, lineSpeedSteps would go on comparing the train with the slack's speed.
        s.nextLineSpeed = s.lineSpeedTable[s.nextLineSpeedIndex].speed;
    }

    if (s.slackEndPos != 0 && s.trainPosition > s.slackEndPos) {
        s.lineSpeed = s.lineSpeedBeforeSlack;
        s.slackEndPos = 0;
        if (s.displayMode == message::ClearSlack) s.displayMode = message::Running;
        if (s.stopKind == stop::Slack) s.stopKind = stop::None;
    }
}

void lineOperations(Game& game) {
    locationStep(game);
    gradientStep(game.state);
    lineSpeedSteps(game);
    slackSteps(game);
    stationSteps(game);
    signalSteps(game);
}

} // namespace vk
