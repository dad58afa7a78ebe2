/*
 * Walks the player through the choices that set up a run: the service, the motive power and, if
 * wanted, a locomotive number. selectScheduleAndPower takes the answers in that order, because the
 * service decides which power is on offer and the power decides which numbers are accepted.
 * chooseNumber and askLocoNumber keep asking until the answer is usable. The results are in the
 * game's state, or passed on as the power type, before allocateLoco and applyFormation are called.
 */
#include "display/Selection.h"

#include <string_view>

#include "route/Allocation.h"
#include "route/Services.h"
#include "shell/MessageLine.h"
#include "shell/Mouse.h"

namespace vk {

namespace {

constexpr int maxX = Surface::MaxX;

constexpr std::string_view kServiceLines[] = {
    "1   1D13 04.09 Kings Cross - Leeds (parcels), loco-hauled (47)",
    "2   1N22 15.33 Kings Cross - Newcastle (parcels), loco-hauled (47)",
    "3   1N00 06.50 Kings Cross - Newcastle, HST",
    "4   1S21 11.00 Kings Cross - Edinburgh, HST",
};

// Lowest and highest number of each power type (compared as texts).
struct NumberRange {
    std::string_view low, high;
};
constexpr NumberRange kClass47Numbers{"47401", "47628"};
constexpr NumberRange kHstNumbers{"43002", "43198"};

void drawText(Surface& g, int x, int y, int colour, std::string_view text) {
    g.setColor(colour);
    g.outTextXY(x, y, text);
}

// Asks for a number 1..k by key, or by a click on a region of the group.
int chooseNumber(Game& game, int k, int group, int promptY, std::string_view mousePrompt,
                 std::string_view keyPrompt) {
    Surface& g = game.gfx();
    SimState& s = game.state;
    // k also picks the kind of prompt: 4 means the service list, any other count the power list,
    // so adding or dropping a service needs a change here too.
    PromptScope prompt(game.platform, k == 4 ? Prompt::Service : Prompt::Power);
    for (;;) {
        g.setTextJustify(HJustify::Left, VJustify::Top);
        drawText(g, 100, promptY, White, s.mousePresent ? mousePrompt : keyPrompt);
        showMouse(game);
        if (s.clickPending) hitTest(game, group); // a click left over from earlier
        waitKeyOrClick(game);
        int chosen = 0;
        if (game.platform.keyWaiting()) {
            const int c = readKey(game);
            clearMessageLine(game);
            // With k = 4 the keys 1 to 4 pass and key 3 gives 3; any other key leaves chosen at 0
            // and the question is put again.
            if (c >= '1' && c <= '0' + k) chosen = c - '0';
        } else {
            chosen = hitTest(game, group);
        }
        hideMouse(game);
        if (chosen != 0) return chosen;
    }
}

bool numberFits(std::string_view number, int powerType) {
    // Length comes first because texts compare character by character: "475" would otherwise lie
    // between "47401" and "47628".
    if (number.size() != 5) return false;
    const NumberRange& r = powerType == 1 ? kClass47Numbers : kHstNumbers;
    return number >= r.low && number <= r.high;
}

void askLocoNumber(Game& game, int powerType) {
    Surface& g = game.gfx();
    SimState& s = game.state;
    PromptScope prompt(game.platform, Prompt::Number);
    do {
        g.setFillStyle(1, Black);
        // Wipes the row where chooseNumber wrote the power prompt, as that function leaves its
        // text standing.
        g.bar(0, 180, maxX, 189);
        g.setTextJustify(HJustify::Left, VJustify::Top);
        g.setColor(Yellow);
        g.moveTo(20, 210);
        g.outText("Enter loco. number if you prefer to choose your own, or press Enter: ");
        // A refused number would otherwise stay after the prompt until the next key.
        const int fieldX = g.getX();
        const int fieldY = g.getY();
        g.bar(fieldX, fieldY, maxX, fieldY + 15);
        g.moveTo(fieldX, fieldY);
        s.locoNumber = "";
        showMouse(game);
        waitKeyOrClick(game);
        const bool typed = game.platform.keyWaiting();
        clearClick(s);
        if (typed) {
            s.locoNumber = enterText(game).view();
            if (!s.locoNumber.empty() && !numberFits(s.locoNumber, powerType)) {
                // Three characters, so the loop condition sends the player back; an empty text or
                // one of five characters ends the loop.
                s.locoNumber = "Bad";
                showMessage(game, "Incorrect number for locomotive type");
            }
        }
        hideMouse(game);
        // A click leaves the number empty: the allocation picks one.
    } while (!s.locoNumber.empty() && s.locoNumber.size() != 5);
}

} // namespace

void selectScheduleAndPower(Game& game) {
    Surface& g = game.gfx();
    SimState& s = game.state;

    drawBanner(game, s.programTitle);
    g.setTextJustify(HJustify::Left, VJustify::Top);
    drawText(g, 20, 60, Yellow, "Select schedule:");
    for (int i = 0; i < 4; ++i)
        drawText(g, 100, 75 + 10 * i, White, kServiceLines[i]);
    const int service =
        chooseNumber(game, 4, hotspot::Schedule, 120, "Press key 1 - 4 or click on your choice.",
                     "Press key 1 - 4 ? ");

    loadService(s, service);
    s.departureTime = s.timetable[1].time;

    g.setFillStyle(1, LightGreen);
    // Marker beside the chosen row: service 3 stands at y 95 and gets a bar from 97 to 101.
    g.bar(20, 10 * service + 67, 90, 10 * service + 71);
    g.setFillStyle(1, Black);
    g.bar(100, 120, 500, 129);

    // Stays 1 for services 1 and 2, which are offered no choice.
    int power = 1;
    g.setTextJustify(HJustify::Left, VJustify::Top);
    if (service >= 3) {
        drawText(g, 20, 140, Yellow, "Select motive power type:");
        drawText(g, 100, 155, White, "1   Class 47 (Brush Type 4)             47401-47628");
        drawText(g, 100, 165, White, "2   Class 43 x 2 (InterCity 125, HST)   43002-43198");
        power = chooseNumber(game, 2, hotspot::Power, 180,
                             "Press key 1 - 2 or click on your choice.", "Press key 1 - 2) ? ");
    } else {
        drawText(g, 100, 155, Yellow, "For a loco-hauled train, only Class 47");
        drawText(g, 100, 165, Yellow, "(Brush Type 4, 47401-47628) is available");
    }
    g.setFillStyle(1, LightGreen);
    g.bar(20, 10 * power + 147, 90, 10 * power + 151);

    askLocoNumber(game, power);
    g.setFillStyle(1, Black);
    g.bar(0, 210, maxX, 219);

    allocateLoco(game, power);
    applyFormation(s);
}

} // namespace vk
