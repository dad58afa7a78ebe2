#include "display/CabScreen.h"

#include "display/Dials.h"
#include "display/LinesideView.h"
#include "display/RouteStrip.h"
#include "display/StatusPanel.h"
#include "shell/Mouse.h"

namespace vk {

namespace {

void clearToBlack(Surface& g) {
    g.setBkColor(Black);
    g.clearDevice();
}

// Last-shown values that no state takes, so that the element redraws at its
// next update whatever the state moves to in between. (A neighbouring value
// would not do: it is often exactly what the next tick sets.) The codes are
// bounded when a saved file is read; signal indices count from 1; a line
// number is a 16-bit value, so any int outside that range will do.
constexpr Code8 noCodeShown = 255;
constexpr Int16 noSignalShown = 0;
constexpr int noLineShown = -100000;

} // namespace

void drawCabScreen(Game& game) {
    hideMouse(game);
    clearToBlack(game.gfx());
    updateLinesideView(game);
    drawControllerDials(game);
    updateAwsDial(game);
    drawPanelHeader(game);
    showMouse(game);
}

void updateCabDisplay(Game& game) {
    hideMouse(game);
    showClock(game);
    updateLineSpeedAndGradient(game);
    updateLinesideView(game);
    updateNeedles(game);
    // May redraw the whole strip, which resets lastSpeedShown so that the
    // speed readout below is drawn again in the same tick.
    updateRouteStrip(game);
    drawPanelHeader(game);
    showMouse(game);
}

void redrawCabScreen(Game& game) {
    SimState& s = game.state;
    hideMouse(game);
    clearToBlack(game.gfx());
    updateLinesideView(game);
    if (s.nextSignalPos - s.trainPosition > 0.6) updateLineSpeedBoard(game);
    drawControllerDials(game);
    updateAwsDial(game);
    drawPanelHeader(game);
    updateLineSpeedAndGradient(game);
    updateRouteStrip(game);
    showMouse(game);
}

void invalidateCabDisplay(SimState& s) {
    s.lastMilepostPos = -999.9;
    s.lastStripStart = 900;
    s.lastClockRateShown = 0;
    // The timing-point rows too: a redraw at a stop is followed by the move to
    // the next timing point, but the speed graph key is not.
    s.lastTimingPosShown = -1;
    s.lastScoreShown = static_cast<Int16>(s.score - 1);
    s.lastLineSpeedShown = 111;
    s.lastGradientShown = 111;
    s.lastSignalSize = 0;
    s.lastLineSpeedBoardSize = 0;
    s.lastSlackBoardSize = 0;
    // Needles: a step 0..5 other than the current one (the face has no needle
    // of its own, so painting the "old" one in the face colour is harmless).
    s.lastBrakeShown = static_cast<Int16>(s.brakeStep == 0 ? 1 : 0);
    s.lastPowerShown = static_cast<Int16>(s.powerNotch == 0 ? 1 : 0);
    s.lastStatusShown = noCodeShown;
    s.lastDisplayModeShown = noCodeShown;
    s.lastAwsStateShown = noCodeShown;
    s.lastSignalIndexShown = noSignalShown;
    s.lastLineShown = noLineShown;
}

} // namespace vk
