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

// A value other than v, so that the element mirroring v redraws.
template <typename T> T otherThan(T v) {
    return static_cast<T>(v ^ 1);
}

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
    s.lastStatusShown = otherThan(s.statusCode);
    s.lastDisplayModeShown = otherThan(s.displayMode);
    s.lastAwsStateShown = otherThan(s.awsState);
    s.lastSignalIndexShown = otherThan(s.nextSignalIndex);
    s.lastLineShown = otherThan(s.currentLine);
}

} // namespace vk
