/*
 * Draws the briefing page from the game state, top to bottom, then waits for the player. Lines
 * down to the special notices have fixed heights; from there y carries the next free height on to
 * the stock line. The page also writes to the state, as it refreshes the booked class name from
 * the booked code before showing it.
 */
#include "display/Briefing.h"

#include <algorithm>

#include "core/StateCodes.h"
#include "display/CabScreen.h"
#include "route/Allocation.h"
#include "shell/MessageLine.h"

namespace vk {

namespace {

// The Mk 1 and Mk 2 texts are built in buffer and returned as a view into it, so buffer has to
// outlive the result; the others are literals. An empty result means no line is drawn, as for Mk
// 3a stock with hstCode.
std::string_view stockLine(const SimState& s, FixedText<80>& buffer) {
    switch (s.stockType) {
    case stock::Mk1:
    case stock::Mk2:
        buffer = s.stockType == stock::Mk1 ? "Train formed of Mk 1 stock - limited to "
                                           : "Train formed of Mk 2 stock - limited to ";
        buffer += s.maxSpeedText.view();
        buffer += " mph";
        return buffer;
    case stock::Mk3a:
        return s.locoType == hstCode ? std::string_view{} : "Train formed of Mk 3a stock";
    case stock::Mk4:
        return "Train formed of Mk 4 stock";
    default:
        return {};
    }
}

} // namespace

void showBriefing(Game& game) {
    SimState& s = game.state;
    Surface& g = game.gfx();
    drawBanner(game, s.programTitle);
    g.setColor(White);
    g.setFillStyle(1, Black);
    g.setTextJustify(HJustify::Left, VJustify::Top);

    FixedText<80> t = "Locomotive: ";
    t += s.locoNumber.view();
    t += "  max speed ";
    t += s.maxSpeedText.view();
    t += " mph";
    g.outTextXY(20, 100, t);

    t = "The Motive Power Department report ";
    t += s.locoNumber.view();
    t += " to be in ";
    t += s.conditionText.view();
    t += " condition.";
    g.outTextXY(20, 115, t);

    t = "Duty:       ";
    t += s.headcode.view();
    t += "     ";
    t += s.serviceTitle.view();
    g.outTextXY(20, 130, t);

    // A code without a name leaves the rostered class as it was.
    if (const std::string_view name = locoClassName(s.bookedLocoType); !name.empty())
        s.bookedClassName = name;
    t = "Load:";
    t += intText(s.coachCount, 3).view();
    t += " coaches; for ";
    t += intText(s.trainMass, 5).view();
    t += " tonnes; rostered for ";
    t += s.bookedClassName.view();
    g.outTextXY(20, 140, t);

    g.setColor(Yellow);
    g.outTextXY(20, 155, "Special notices ");
    g.setColor(White);

    int y = 170;
    bool anySlack = false;
    // The count comes from the route or a saved file; never read past the table.
    const int count = std::min<int>(s.slackCount, SlackTable::capacity);
    for (int i = 1; i <= count; ++i) {
        const SlackEntry& slack = s.slackTable[i];
        // Leaves out rows at position 0 and those at or past the route's end. Written as "not less
        // than", the test also drops a NaN position, which ">=" would let through.
        if (slack.position == 0 || !(slack.position < s.routeEnd)) continue;
        t = "Permanent way slack to ";
        t += intText(slack.speed, 3).view();
        t += " mph at MP ";
        t += realText(slack.position, 6, 1).view();
        g.outTextXY(20, y, t);
        y += 10;
        anySlack = true;
    }
    if (!anySlack) g.outTextXY(20, y, "No permanent way work today");

    FixedText<80> buffer;
    // Two slacks fill heights 170 and 180 and leave y at 190, so the stock line goes to 210. With
    // none, y is still 170 and it goes to 190, clear of the notice.
    if (const std::string_view stock = stockLine(s, buffer); !stock.empty()) {
        g.setColor(LightRed);
        g.outTextXY(20, y + 20, stock);
        g.setColor(White);
    }
    pressAnyKey(game);
}

} // namespace vk
