#pragma once

#include "core/Game.h"

namespace vk {

void updateLinesideView(Game& game);
void updateLineSpeedBoard(Game& game);
void updateSlackBoard(Game& game);

// Parts of the signal picture, drawn at the sizes the present distance to the
// next signal gives (its type, aspect and route from the state).
void drawLamp(Game& game, int n);              // lamp n of a colour-light head, 1 = bottom
void drawJunctionIndicator(Game& game, int k); // k: the head's height above the post top
void drawSemaphoreArm(Game& game, int kind, bool cleared, int x, int y); // kind 0 stop, 1 distant

// Nearness of the next signal: 49 at the signal, 1 at 0.6 miles, 0 from 49/80
// of a mile on.
int signalDistanceStep(const SimState& state);

} // namespace vk
