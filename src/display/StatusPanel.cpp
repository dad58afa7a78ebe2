/*
 * Draws the driver's panel from the simulation state and runs the countdowns that take messages
 * off it. drawPanelHeader writes the fixed labels and calls updateStatusPanel, which compares many
 * values with the copies kept when they were last drawn and repaints the blocks that differ. The
 * drawing functions store those copies themselves, so a block that forgets to do so is repainted
 * at every update. driverMessage turns the display mode into two lines of text without changing
 * anything, while updateLineSpeedAndGradient is called separately for the two track rows.
 */
#include "display/StatusPanel.h"

#include <cmath>
#include <string_view>

#include "core/StateCodes.h"
#include "core/TrainStatus.h"
#include "display/CabScreen.h"
#include "display/DrawGroups.h"
#include "shell/MessageLine.h"

namespace vk {

namespace {

// Line names by currentLine; any other number shows a single space.
std::string_view lineName(int line) {
    switch (line) {
    case 1:
        return "Fast line  ";
    case 2:
        return "Slow line  ";
    case 3:
        return "Main line  ";
    case 4:
        return "Relief line";
    case 5:
        return "Single line";
    case 6:
        return "Loop line  ";
    default:
        return " ";
    }
}

// A timing point's name and position are those of its location.
const LocationEntry& timingLocation(const SimState& s, int index) {
    // Goes through two tables: the timetable row holds only an index, and the location table holds
    // the name and position.
    return s.locationTable[s.timetable[index].locationIndex];
}

// Clears a rectangle before new text goes into it, since a shorter text would leave the end of the
// longer one standing. The fill stays black afterwards.
void erase(Surface& g, int x1, int y1, int x2, int y2) {
    g.setFillStyle(1, Black);
    g.bar(x1, y1, x2, y2);
}

// The colour stays set after the call, which is why some callers go back to White when they
// finish.
void text(Surface& g, int x, int y, int colour, std::string_view t) {
    g.setColor(colour);
    g.outTextXY(x, y, t);
}

// The excess a reprimand shows: the present one while it is a reprimand's
// (9 mph or more), else the one last shown, so that a reprimand still on the
// panel after the driver has slowed down does not claim a few mph, or less
// than none.
int reprimandFigure(const SimState& s) {
    constexpr int reprimanded = 9;
    // With an excess of 12 now, the answer is 12. Once it falls to 4 with 12 last shown, the
    // answer stays 12. If the last figure shown was itself below 9, the present excess is used as
    // it is.
    if (s.lineSpeedExcess >= reprimanded || s.lastExcessShown < reprimanded)
        return s.lineSpeedExcess;
    return s.lastExcessShown;
}

} // namespace

// Works from the state alone and changes nothing, so it can be called at any time to compare or to
// draw. A display mode without a case gives two empty lines, which blank the message rows when
// drawn.
DriverMessage driverMessage(const SimState& s) {
    PanelLine header;
    header.text = s.headcode.view();
    header.text += " ";
    header.text += s.serviceTitle.view();
    PanelLine running;
    running.text = "Running ";
    running.text += s.timingText.view();

    auto line = [](std::string_view first, int colour, std::string_view rest = {}) {
        PanelLine l;
        l.text = first;
        l.text += rest;
        l.colour = colour;
        return l;
    };
    auto departure = [&] {
        const TimingPoint& stop = s.timetable[s.currentStopIndex];
        PanelLine l;
        l.text = s.headcode.view();
        l.text += " due to depart ";
        // The timetable time is the start of the stop; the dwell is added to reach the departure.
        l.text += formatTimeOfDay(stop.time + stop.dwell).view();
        return l;
    };
    const std::string_view pullForward = "Pull forward to within 35 yards ";

    switch (s.displayMode) {
    case message::Running:
    case message::TimingPoint:
        return {header, running};
    case message::Paused:
        return {header, line("Simulation paused", White)};
    case message::AdvanceWarning: {
        PanelLine l2 = line("of line speed to", Yellow, intText(s.nextLineSpeed, 4).view());
        l2.text += " mph";
        return {line("Advance warning: reduction", Yellow), l2};
    }
    case message::ClearSlack:
        return {line("Let train clear slack", Yellow), line("before accelerating", Yellow)};
    case message::AwaitingGuard:
        return {departure(), line("Awaiting guard's clearance", White)};
    case message::WaitingForSignal:
        return {departure(), line("Waiting for signal to clear", White)};
    case message::LineClearGreen:
        return {header, line("Line clear ahead", LightGreen)};
    case message::LineClearYellow:
        return {header, line("Line clear ahead", Yellow)};
    case message::SpeedReprimand: {
        // Uses reprimandFigure, as drawMessageLines does when it stores the figure, so the text
        // and the stored number agree.
        PanelLine l2 =
            line("exceeded the line speed by", LightRed, intText(reprimandFigure(s), 4).view());
        l2.text += " mph";
        return {line("OFFICIAL REPRIMAND: You have", LightRed), l2};
    }
    case message::HeldAtRed:
        return {line("Held at red signal", White), line("Control:\"Expect a short delay\"", White)};
    case message::RightAway:
        return {header, line("\"Right away\" from guard", LightGreen)};
    case message::ShortOfSignal:
        return {line("Stopped too far from signal", LightRed), line(pullForward, LightRed)};
    case message::ShortOfPlatform:
        return {line("Not far enough along platform", LightRed), line(pullForward, LightRed)};
    case message::NeutralReprimand:
        return {line("OFFICIAL REPRIMAND: You kept", LightRed),
                line("power on through a neutral section", LightRed)};
    case message::Lateness:
        return {header, line(s.delayText.view(), Yellow)};
    default:
        return {};
    }
}

namespace {

void drawMilepostBlock(Game& game) {
    SimState& s = game.state;
    Surface& g = game.gfx();
    const int px = s.panelX, py = s.panelY, tx = s.trackInfoX, ty = s.trackInfoY;

    erase(g, tx, ty, tx + 80, ty + 9);
    FixedText<40> mp = "MP ";
    mp += realText(s.trainPosition, 5, 1).view();
    text(g, tx, ty + 1, White, mp);

    {
        // The braces end the group's lifetime after this one row; without them it would also span
        // the drawing that follows.
        const Surface::Group same(g, drawgroup::LocationName, s.currentLocationName.view());
        erase(g, px, py + 14, px + 300, py + 24);
        text(g, px, py + 15, LightCyan, s.currentLocationName);
    }
    // The next redraw is measured from here: updateStatusPanel waits until the train is more than
    // 0.03 beyond this position.
    s.lastMilepostPos = s.trainPosition;
    g.setColor(White);

    // Adding 0.5 before cutting off the fraction rounds to the nearest mile: 12.6 becomes 13.1 and
    // shows as 13, while 12.4 becomes 12.9 and shows as 12.
    FixedText<40> from =
        intText(truncated(s.trainPosition - timingLocation(s, s.currentStopIndex).position + 0.5),
                4)
            .view();
    from += " m";
    {
        const Surface::Group same(g, drawgroup::DistanceFrom, from.view());
        erase(g, px + 240, py + 28, px + 300, py + 37);
        text(g, px + 240, py + 30, White, from);
    }

    // The subtraction is the other way round from the distance above, because positions grow in
    // the direction of travel and the next stop lies ahead.
    FixedText<40> to =
        intText(truncated(timingLocation(s, s.nextStopIndex).position - s.trainPosition + 0.5), 4)
            .view();
    to += " m";
    {
        const Surface::Group same(g, drawgroup::DistanceTo, to.view());
        erase(g, px + 240, py + 38, px + 300, py + 47);
        text(g, px + 240, py + 40, White, to);
    }

    // Tested only when this block runs, so a change of line appears together with the next
    // milepost redraw.
    if (s.currentLine != s.lastLineShown) {
        erase(g, tx + 90, ty, tx + 200, ty + 9);
        text(g, tx + 91, ty + 1, LightCyan, lineName(s.currentLine));
        s.lastLineShown = s.currentLine;
    }
}

void drawSpeedReadout(Game& game) {
    SimState& s = game.state;
    Surface& g = game.gfx();
    s.lastSpeedShown = s.speedMphInt;
    erase(g, s.panelX + 160, s.panelY + 54, s.panelX + 260, s.panelY + 73);
    g.setTextStyle(0, 0, 2);
    text(g, s.panelX + 168, s.panelY + 55, White, intText(s.speedMphInt, 5));
    // Back to size 1 at once, as the other text on the panel is drawn in whatever size is set.
    g.setTextStyle(0, 0, 1);
}

void drawStatusLine(Game& game) {
    SimState& s = game.state;
    Surface& g = game.gfx();
    // Gives a new status five further updates: the countdown in updateStatusPanel goes 4, 3, 2, 1,
    // 0 and then clears the code. Drawing code 0 must not restart it.
    if (s.statusCode != 0) s.statusTimer = 5;
    erase(g, s.panelX, s.panelY + 74, s.panelX + 300, s.panelY + 83);
    if (s.statusCode != 0) text(g, s.panelX, s.panelY + 75, White, "Status:");
    const TrainStatus& st = trainStatus(s.statusCode);
    text(g, s.panelX + 80, s.panelY + 75, st.colour, st.text);
    g.setColor(White);
    s.lastStatusShown = s.statusCode;
}

void drawMessageLines(Game& game, const DriverMessage& m) {
    SimState& s = game.state;
    Surface& g = game.gfx();
    erase(g, s.panelX, s.panelY + 84, s.panelX + 300, s.panelY + 93);
    erase(g, s.panelX, s.panelY + 94, s.panelX + 300, s.panelY + 103);
    text(g, s.panelX, s.panelY + 85, m.line1.colour, m.line1.text);
    text(g, s.panelX, s.panelY + 95, m.line2.colour, m.line2.text);
    // refreshDriverMessage compares against these two texts. Colours are not kept, so a change of
    // colour alone within one display mode would not cause a redraw.
    s.lastMessageLine1Shown = m.line1.text.view();
    s.lastMessageLine2Shown = m.line2.text.view();
    // Only a reprimand updates this figure. It feeds back into reprimandFigure, which is how 12
    // stays on the panel after the train has slowed to an excess of 4.
    if (s.displayMode == message::SpeedReprimand)
        s.lastExcessShown = static_cast<Int16>(reprimandFigure(s));
}

void drawDriverMessage(Game& game) {
    SimState& s = game.state;
    // Starts the countdown for a message that is to expire. A timer of -1 marks one that stays, so
    // it is left alone here; a later message is timed again only once the timer has been set to 0
    // or more.
    if (s.displayMode != message::Running && s.messageTimer >= 0) s.messageTimer = 5;
    drawMessageLines(game, driverMessage(s));
    s.lastDisplayModeShown = s.displayMode;
}

// A standing message whose figures changed (the reprimand's excess, the
// lateness after another timing point) is written again; its timer runs on.
void refreshDriverMessage(Game& game) {
    const SimState& s = game.state;
    const DriverMessage m = driverMessage(s);
    if (m.line1.text.view() != s.lastMessageLine1Shown.view() ||
        m.line2.text.view() != s.lastMessageLine2Shown.view())
        drawMessageLines(game, m);
}

// The approach text, empty when none shows.
FixedText<60> approachText(const SimState& s) {
    // While the train is held at a red signal, the approach row stays blank even if a stop lies
    // ahead.
    if (s.stopKind == stop::None || s.displayMode == message::HeldAtRed) return {};
    Real target = 0;
    std::string_view noun;
    switch (s.stopKind) {
    case stop::Slack:
        target = s.nextSlackPos, noun = "permanent way slack";
        break;
    case stop::SpeedReduction:
        target = s.nextLineSpeedPos, noun = "speed restriction";
        break;
    case stop::Station:
        target = s.nextStopPos, noun = "station stop";
        break;
    default:
        return {};
    }
    // The target must be strictly ahead and less than 2.2 miles away, which is 3872 yards, so the
    // figure never needs more than four digits. Once the train reaches the target the text is
    // empty.
    if (!(target > s.trainPosition && target < s.trainPosition + 2.2)) return {};
    // 1760 yards to the mile: a target 0.25 miles ahead reads 440 yards. Part yards are cut off,
    // so the last yard reads 0.
    FixedText<60> t = intText(truncated((target - s.trainPosition) * 1760), 4).view();
    t += " yards to ";
    t += noun;
    return t;
}

void drawApproachDistance(Game& game) {
    const SimState& s = game.state;
    Surface& g = game.gfx();
    const FixedText<60> t = approachText(s);
    const Surface::Group same(g, drawgroup::ApproachDistance, t.view());
    // Erased even when there is no text, so that the row goes blank once the target is reached.
    erase(g, s.panelX, s.panelY + 104, s.panelX + 280, s.panelY + 113);
    if (!t.empty()) text(g, s.panelX, s.panelY + 105, Yellow, t);
}

void drawSignalDistance(Game& game) {
    const SimState& s = game.state;
    Surface& g = game.gfx();
    FixedText<40> t = intText(truncated((s.nextSignalPos - s.trainPosition) * 1760), 5).view();
    t += " yards";
    const Surface::Group same(g, drawgroup::SignalDistance, t.view());
    // Stops one pixel short of panelX, because the neutral section text uses the same rows from
    // panelX onwards.
    erase(g, 0, s.panelY + 114, s.panelX - 1, s.panelY + 124);
    text(g, 5, s.panelY + 115, Yellow, t);
    // Lies just below the erased rows and never changes, so it is simply written over itself.
    text(g, 13, s.panelY + 125, Yellow, "to signal");
}

void drawNeutralSection(Game& game) {
    SimState& s = game.state;
    Surface& g = game.gfx();
    const Real ns = s.nextNeutralSectionPos;
    // This drawing function also sets a state flag, so the flag is only as fresh as the last panel
    // update. It holds for electric traction within the half mile before the section, at most 880
    // yards, and drops when the train reaches the section's position.
    s.nearNeutralSection = s.electricTraction && ns - 0.5 < s.trainPosition && s.trainPosition < ns;
    FixedText<60> t;
    if (s.nearNeutralSection) {
        t = intText(truncated((ns - s.trainPosition) * 1760), 4).view();
        t += " yards to neutral section";
    }
    const Surface::Group same(g, drawgroup::NeutralSection, t.view());
    erase(g, s.panelX, s.panelY + 114, s.panelX + 264, s.panelY + 123);
    if (s.nearNeutralSection) text(g, s.panelX, s.panelY + 115, Yellow, t);
}

void drawTimingPoint(Game& game) {
    SimState& s = game.state;
    Surface& g = game.gfx();
    const int px = s.panelX, py = s.panelY;
    erase(g, px, py + 124, px + 264, py + 133);
    erase(g, px, py + 134, px + 264, py + 143);
    // Noted before the early return below, so that the blank rows after the last timing point also
    // count as drawn for this stop.
    s.lastStopIndexShown = s.currentStopIndex;
    // Timing points are numbered up to and including timingPointCount; beyond that there is no row
    // to read, and the two rows just erased stay blank.
    if (s.nextTimingIndex > s.timingPointCount) return;

    const TimingPoint& next = s.timetable[s.nextTimingIndex];
    FixedText<60> due = "Next timing point due at ";
    due += formatTimeOfDay(next.time).view();
    text(g, px, py + 125, White, due);
    FixedText<60> where = "  MP";
    where += realText(s.nextTimingPos, 5, 1).view();
    where += "  ";
    where += timingLocation(s, s.nextTimingIndex).name.view();
    text(g, px, py + 135, White, where);
    // updateStatusPanel uses this copy for two tests, one for the milepost block and one for this
    // function.
    s.lastTimingPosShown = s.nextTimingPos;

    // Only the labels, up to px + 239, are written here. drawMilepostBlock owns the figures from
    // px + 240 on the same rows, so the two column limits have to move together.
    erase(g, px, py + 28, px + 239, py + 37);
    FixedText<60> from = "Distance from ";
    from += timingLocation(s, s.currentStopIndex).name.view();
    text(g, px, py + 30, White, from);
    erase(g, px, py + 38, px + 239, py + 47);
    FixedText<60> to = "         to   ";
    to += timingLocation(s, s.nextStopIndex).name.view();
    text(g, px, py + 40, White, to);
}

void drawPoints(Game& game) {
    SimState& s = game.state;
    Surface& g = game.gfx();
    const int px = s.panelX, py = s.panelY;
    erase(g, px + 100, py + 144, px + 219, py + 160);
    // The heading carries the sign and the figure is absolute: a start of 100 and a score of 85
    // read as 15 points lost. An unchanged score counts as gained, with 0.
    text(g, px + 101, py + 148, Yellow,
         s.score < s.scoreAtStart ? "Points lost:  " : "Points gained:");
    erase(g, px + 220, py + 144, px + 255, py + 160);
    text(g, px + 221, py + 148, Yellow, intText(std::abs(s.scoreAtStart - s.score), 4));
    s.lastScoreShown = s.score;
}

} // namespace

// Each call also counts as one update for the status and message countdowns, because it runs
// updateStatusPanel; calling it an extra time shortens the messages.
void drawPanelHeader(Game& game) {
    SimState& s = game.state;
    Surface& g = game.gfx();
    setNormalColours(game);
    g.setColor(White);
    // Drawn over itself every tick, never erased.
    FixedText<60> header = s.locoNumber.view();
    header += "  Max speed ";
    header += s.maxSpeedText.view();
    header += " mph";
    g.outTextXY(s.panelX, s.panelY, header);
    g.outTextXY(s.panelX, s.panelY + 58, "Current speed");
    g.outTextXY(s.panelX + 264, s.panelY + 58, "mph");
    updateStatusPanel(game);
    if (s.mousePresent) {
        g.setColor(White);
        const Surface::Group same(g, drawgroup::Buttons, "Pause Quit");
        g.setFillStyle(1, Brown);
        g.bar(580, 194, 636, 205);
        g.bar(580, 214, 636, 225);
        g.outTextXY(588, 196, "Pause");
        g.outTextXY(588, 216, "Quit");
        // The buttons left the fill brown; black is put back for later drawing that does not set
        // its own.
        g.setFillStyle(1, Black);
    }
}

void updateStatusPanel(Game& game) {
    SimState& s = game.state;
    // Has to stand before drawTimingPoint, which stores the new timing position. Placed after it,
    // this test would miss the change and the distances would keep their old figures until the
    // train had moved on by 0.03.
    if (s.trainPosition > s.lastMilepostPos + 0.03 || s.nextTimingPos != s.lastTimingPosShown)
        drawMilepostBlock(game);
    if (s.speedMphInt != s.lastSpeedShown) drawSpeedReadout(game);

    // The status line clears itself five updates after it was drawn, except
    // the two conditions whose writers take them off themselves.
    if (s.statusCode == s.lastStatusShown && s.statusTimer != 0 && s.statusCode != 1 &&
        s.statusCode != 9) {
        s.statusTimer = static_cast<Int16>(s.statusTimer - 1);
        // Clearing the code makes it differ from the one last shown, so the test that follows
        // erases the line in the same update.
        if (s.statusTimer <= 0) s.statusCode = 0;
    }
    if (s.statusCode != s.lastStatusShown) drawStatusLine(game);

    // A timed driver message hands over to the queued one, which then stays.
    if (s.displayMode == s.lastDisplayModeShown && s.messageTimer > 0) {
        // Counts only from the update after the message was drawn, since the mode must already
        // match the one last shown. A message drawn with 5 gives way at the fifth update after
        // that.
        s.messageTimer = static_cast<Int16>(s.messageTimer - 1);
        if (s.messageTimer == 0) {
            s.displayMode = s.nextDisplayMode;
            s.nextDisplayMode = message::Running;
            // Marks the queued message as one that stays; with 0 here, drawDriverMessage would
            // start a new countdown for it.
            s.messageTimer = -1;
        }
    }
    if (s.displayMode != s.lastDisplayModeShown)
        drawDriverMessage(game);
    else
        refreshDriverMessage(game);

    // These three run at every update because their figures follow the train's position, for which
    // no last drawn copy is kept.
    drawApproachDistance(game);
    drawSignalDistance(game);
    drawNeutralSection(game);
    // The rows also name the last stop, which changes alone at the final one.
    if (s.nextTimingPos != s.lastTimingPosShown || s.currentStopIndex != s.lastStopIndexShown)
        drawTimingPoint(game);
    if (s.clockRate != s.lastClockRateShown) showClockRate(game);
    if (s.score != s.lastScoreShown) drawPoints(game);
}

// Each row is repainted only when its own value has changed, and the copy is stored first. The
// gradient is held as the number in "1 in n", with its sign for the direction: -200 reads "1 in
// 200 down", and 0 means level.
void updateLineSpeedAndGradient(Game& game) {
    SimState& s = game.state;
    Surface& g = game.gfx();
    g.setColor(White);
    g.setFillStyle(1, Black);
    const int tx = s.trackInfoX, ty = s.trackInfoY;
    if (s.lineSpeed != s.lastLineSpeedShown) {
        s.lastLineSpeedShown = s.lineSpeed;
        erase(g, tx, ty + 10, tx + 180, ty + 19);
        FixedText<40> t = "Line speed:";
        t += intText(s.lineSpeed, 4).view();
        t += " mph";
        text(g, tx, ty + 11, White, t);
    }
    if (s.currentGradient != s.lastGradientShown) {
        s.lastGradientShown = s.currentGradient;
        FixedText<40> t = "Gradient: ";
        if (s.currentGradient == 0) {
            t += "Level";
        } else {
            t += "1 in ";
            t += intText(std::abs(static_cast<int>(s.currentGradient)), 0).view();
            t += s.currentGradient > 0 ? " up" : " down";
        }
        erase(g, tx, ty + 20, tx + 200, ty + 29);
        text(g, tx, ty + 21, White, t);
    }
}

} // namespace vk
