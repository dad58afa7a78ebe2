#include "assessment/MajorBreach.h"

#include <cstdlib>

#include "shell/Graphics.h"
#include "shell/MessageLine.h"
#include "shell/Mouse.h"

namespace vk {

FixedText<40> overspeedBreachReason(const SimState& state) {
    FixedText<40> reason = "Exceeding line speed by ";
    reason += state.lineSpeedExcessText.view();
    reason += " mph";
    return reason;
}

void majorBreach(Game& game, std::string_view reason) {
    game.state.breachReason = reason;
    game.hub.breach(reason);
    hideMouse(game);
    drawBanner(game, game.state.programTitle.view());

    Surface& g = game.gfx();
    g.setTextStyle(0, 0, 1);
    g.setTextJustify(HJustify::Centre, VJustify::Centre);
    g.setColor(Yellow);
    g.outTextXY(320, 50, "MAJOR BREACH OF REGULATIONS");
    g.outTextXY(320, 75, reason);
    g.outTextXY(320, 100, "You have been relieved of the controls by your second man,");
    g.outTextXY(320, 110, "and are suspended from duty pending an appearance before a");
    // Padded to the 58 characters of the lines above so that, centred, it
    // starts where they do.
    g.outTextXY(320, 120, "disciplinary tribunal.                                    ");

    showMouse(game);
    pressAnyKey(game);
    shutdownGraphics(game);
    game.platform.exitProgram(0);
    std::abort(); // not reached: the compiler does not carry noreturn through a virtual call
}

} // namespace vk
