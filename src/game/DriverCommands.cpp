#include "game/DriverCommands.h"

#include <array>
#include <cmath>

#include "core/StateCodes.h"
#include "display/CabScreen.h"
#include "display/Dials.h"
#include "display/StatusPanel.h"
#include "operations/StationStops.h"
#include "shell/MessageLine.h"
#include "shell/Mouse.h"

namespace vk {

namespace {

// The command each cab hot spot stands for; region 0 is no region.
constexpr std::array<char, 12> commandOfRegion{'\0', 'Z', 'X', '<', '>', 'P',
                                               'Q',  ' ', '-', '+', 'G', 'S'};

char commandFromClick(Game& game) {
    const int region = hitTest(game, hotspot::Cab);
    if (region < 1 || region >= static_cast<int>(commandOfRegion.size())) return '\0';
    game.state.inputIdle = false;
    return commandOfRegion[static_cast<std::size_t>(region)];
}

int foldToUpper(int key) {
    return (key >= 'a' && key <= 'z') ? key - 'a' + 'A' : key;
}

void pause(Game& game) {
    SimState& s = game.state;
    const Code8 shown = s.displayMode;
    s.displayMode = message::Paused; // "Simulation paused"
    hideMouse(game);
    drawPanelHeader(game);
    showMouse(game);
    s.displayMode = shown;
    pressAnyKey(game);
}

void acknowledgeAws(Game& game) {
    if (game.state.awsState != aws::Warning) return;
    game.state.awsState = aws::Acknowledged;
    hideMouse(game);
    updateAwsDial(game);
    showMouse(game);
}

} // namespace

Real cutShortTarget(const SimState& s) {
    const TimingPoint& stop = s.timetable[s.currentStopIndex];
    return stop.time + stop.dwell - 45;
}

void cutShortStop(Game& game) {
    SimState& s = game.state;
    if (s.departureTime == 0) return;
    const Real target = cutShortTarget(s);
    if (!(target > s.simClock)) return;

    const Int16 remembered = s.effectiveClockRate;
    // A step that does not fit the field is a damaged timetable; the clock
    // then moves as far as one step can.
    const Real seconds = std::trunc(target - s.simClock);
    s.effectiveClockRate = seconds > 32767.0 ? Int16{32767} : static_cast<Int16>(seconds);
    clockAndDeparture(game);
    s.effectiveClockRate = remembered;
}

void actOnCommand(Game& game, int command) {
    SimState& s = game.state;
    switch (command) {
    case '+':
        if (s.clockRate < 6) ++s.clockRate;
        break;
    case '-':
        if (s.clockRate > 1) --s.clockRate;
        break;
    case '>':
    case '.':
        if (s.powerNotch < 5) ++s.powerNotch;
        break;
    case '<':
    case ',':
        if (s.powerNotch > 0) --s.powerNotch;
        break;
    case 'X':
        if (s.brakeStep < 5) ++s.brakeStep;
        break;
    case 'Z':
        if (s.brakeStep > 0) --s.brakeStep;
        break;
    case ' ':
        acknowledgeAws(game);
        break;
    case 'P':
        pause(game);
        break;
    case 'G':
        s.speedGraphOn = !s.speedGraphOn;
        invalidateCabDisplay(s);
        break;
    case 'Q':
        s.quitRequested = true;
        s.inputIdle = true;
        break;
    case '?':
        s.inputIdle = true;
        break;
    case 'S':
        cutShortStop(game);
        break;
    default:
        break;
    }
}

void pollCommand(Game& game) {
    SimState& s = game.state;
    s.inputIdle = true;

    const bool clicked = clickWaiting(game);
    if (!clicked && !game.platform.keyWaiting()) {
        game.platform.sleepMs(100);
        return;
    }

    // A click goes before a waiting key, which stays for the next call.
    int command;
    if (clicked) {
        command = commandFromClick(game);
    } else {
        // Esc has run the options screen inside readKey and comes back as a
        // character that is no command.
        command = foldToUpper(readKey(game));
        s.inputIdle = false;
    }
    if (command == '\0') return;

    clearClick(s);
    actOnCommand(game, command);
}

} // namespace vk
