#include "shell/Mouse.h"

namespace vk {

void detectMouse(Game& game) {
    SimState& s = game.state;
    s.clickPending = false;
    s.clickX = 0;
    s.clickY = 0;
    s.mousePresent = game.platform.mouseReset();
    if (s.mousePresent) game.platform.mouseSetPosition(320, 8);
}

void showMouse(Game& game) {
    if (game.state.mousePresent) game.platform.mouseShow();
}

void hideMouse(Game& game) {
    if (game.state.mousePresent) game.platform.mouseHide();
}

void pollClick(Game& game) {
    SimState& s = game.state;
    if (!s.mousePresent) {
        s.clickPending = false;
        return;
    }
    // Presses between polls count as one click, at the last press.
    MousePresses p = game.platform.mousePresses();
    if (p.count != 0) {
        s.clickX = static_cast<Int16>(p.x);
        s.clickY = static_cast<Int16>(p.y);
        s.clickPending = true;
    } else {
        s.clickPending = false;
    }
}

bool clickWaiting(Game& game) {
    SimState& s = game.state;
    if (!s.mousePresent) return false;
    if (s.clickPending) return true;
    pollClick(game);
    return s.clickPending;
}

void clearClick(SimState& state) {
    state.clickPending = false;
}

int hitTest(Game& game, int group) {
    SimState& s = game.state;
    int result = 0;
    // A group outside the table's range (the report's group 7) has no regions.
    if (group >= 1 && group <= HotSpotGroupCount) {
        int first = s.firstRegion[group] < 1 ? 1 : s.firstRegion[group];
        int last = s.lastRegion[group];
        if (last > s.hotSpotCount) last = s.hotSpotCount;
        if (last > HotSpotCapacity - 1) last = HotSpotCapacity - 1;
        for (int i = first; i <= last; ++i) {
            const HotSpot& h = s.hotSpots[i];
            if (h.left <= s.clickX && s.clickX <= h.right && h.top <= s.clickY &&
                s.clickY <= h.bottom)
                result = h.id;
        }
    }
    clearClick(s);
    return result;
}

void addHotSpot(SimState& state, int x, int y, int width, int height, int group, int id) {
    if (state.hotSpotCount >= HotSpotCapacity - 1) return; // the table is full
    ++state.hotSpotCount;
    HotSpot& h = state.hotSpots[state.hotSpotCount];
    h.left = static_cast<Int16>(x);
    h.top = static_cast<Int16>(y);
    h.right = static_cast<Int16>(x + width - 1);
    h.bottom = static_cast<Int16>(y + height - 1);
    h.group = static_cast<Int16>(group);
    h.id = static_cast<Int16>(id);
}

namespace {

struct RegionDef {
    int group, id, x, y, width, height;
};

// The screens' click regions, grouped and in table order.
constexpr RegionDef kRegions[] = {
    // Schedule choice.
    {hotspot::Schedule, 1, 100, 75, 520, 8},
    {hotspot::Schedule, 2, 100, 85, 520, 8},
    {hotspot::Schedule, 3, 100, 95, 520, 8},
    {hotspot::Schedule, 4, 100, 105, 520, 8},
    // Motive-power choice.
    {hotspot::Power, 1, 100, 155, 520, 8},
    {hotspot::Power, 2, 100, 165, 520, 8},
    // Cab commands.
    {hotspot::Cab, 1, 430, 238, 39, 60},   // brake dial, left half
    {hotspot::Cab, 2, 470, 238, 39, 60},   // brake dial, right half
    {hotspot::Cab, 3, 530, 238, 39, 60},   // power dial, left half
    {hotspot::Cab, 4, 570, 238, 39, 60},   // power dial, right half
    {hotspot::Cab, 5, 580, 196, 56, 8},    // Pause
    {hotspot::Cab, 6, 580, 216, 56, 8},    // Quit
    {hotspot::Cab, 7, 500, 190, 40, 40},   // AWS dial
    {hotspot::Cab, 8, 5, 290, 40, 8},      // the word "Clock"
    {hotspot::Cab, 9, 45, 290, 40, 8},     // clock multiplier
    {hotspot::Cab, 10, 0, 90, 639, 70},    // speed graph
    {hotspot::Cab, 11, 120, 235, 260, 20}, // departure-time message
    // Continue a saved game?
    {hotspot::ContinueGame, 1, 304, 320, 24, 8},
    {hotspot::ContinueGame, 2, 336, 320, 16, 8},
    // Save the present position?
    {hotspot::SaveGame, 1, 344, 320, 24, 8},
    {hotspot::SaveGame, 2, 376, 320, 16, 8},
    // Really quit?
    {hotspot::QuitGame, 1, 224, 320, 24, 8},
    {hotspot::QuitGame, 2, 256, 320, 16, 8},
};

} // namespace

void defineHotSpots(SimState& state) {
    state.hotSpotCount = 0;
    state.firstRegion.fill(0);
    state.lastRegion.fill(0);
    state.firstRegion[1] = 1;
    int group = 1;
    for (const RegionDef& r : kRegions) {
        while (r.group != group) {
            state.lastRegion[group] = state.hotSpotCount;
            ++group;
            state.firstRegion[group] = static_cast<Int16>(state.hotSpotCount + 1);
        }
        addHotSpot(state, r.x, r.y, r.width, r.height, r.group, r.id);
    }
    state.lastRegion[group] = state.hotSpotCount;
}

} // namespace vk
