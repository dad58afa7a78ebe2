#pragma once

#include "core/Game.h"

namespace vk {

// The groups of click regions: the screen or question each belongs to.
// hitTest takes a group and gives the id of the region hit within it.
namespace hotspot {
enum Group : int {
    Schedule = 1,     // the choice of service, ids 1..4
    Power = 2,        // the choice of motive power, ids 1..2
    Cab = 3,          // the cab's commands (below)
    ContinueGame = 4, // continue a saved game? 1 Yes, 2 No
    SaveGame = 5,     // save the present position? 1 Yes, 2 No
    QuitGame = 6,     // really quit? 1 Yes, 2 No
    Inspector = 7,    // the inspector's "Press C to Continue": no regions
};
} // namespace hotspot

void detectMouse(Game& game);
void showMouse(Game& game);
void hideMouse(Game& game);
bool clickWaiting(Game& game);
void pollClick(Game& game);
void clearClick(SimState& state);
int hitTest(Game& game, int group); // id of the region hit, or 0; consumes the click
void addHotSpot(SimState& state, int x, int y, int width, int height, int group, int id);
void defineHotSpots(SimState& state);

} // namespace vk
