#pragma once

#include "core/Game.h"

namespace vk {

// One line of the driver's message, in its colour.
struct PanelLine {
    FixedText<80> text;
    int colour = White;
};

// The two lines the panel's message shows for the state as it is (the display
// mode and the figures it names), without drawing them: what the panel would
// show after the next redraw.
struct DriverMessage {
    PanelLine line1, line2;
};
DriverMessage driverMessage(const SimState& state);

void drawPanelHeader(Game& game);
void updateStatusPanel(Game& game);
void updateLineSpeedAndGradient(Game& game);

} // namespace vk
