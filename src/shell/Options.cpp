/*
 * Shows the options screen on page 1, carries out the one option key pressed there and switches
 * back to page 0. showOptions wraps the visit: it saves the drawing state, lets drawOptionsScreen
 * paint the menu, changes the setting in the shared SimState and restores the drawing state. The N
 * key goes through askSuffix to setFileSuffix, which can also be called from outside and keeps the
 * suffix and the save file name in step.
 */
#include "shell/Options.h"

#include "shell/MessageLine.h"

namespace vk {

namespace {

constexpr int maxX = Surface::MaxX;
constexpr int maxY = Surface::MaxY;

// Plain ASCII ranges, independent of the locale: an accented letter fails the test and so ends up
// as X in a suffix.
bool isLetterOrDigit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

void drawOptionsScreen(Game& game) {
    Surface& g = game.gfx();
    const SimState& s = game.state;
    g.setColor(White);
    g.setFillStyle(1, Yellow);
    g.clearViewport();
    g.setFillStyle(1, Blue);
    g.bar(130, 50, maxX - 150, maxY - 50);
    g.setTextJustify(HJustify::Left, VJustify::Top);
    g.setColor(Yellow);
    g.outTextXY(150, 60, "Simulation Options");
    g.setColor(White);
    g.outTextXY(150, 80, "Now press the letter shown:");
    g.outTextXY(150, 100, "F   Faster (less time between ticks)");
    g.outTextXY(150, 110, "S   Slower (more time between ticks)");
    g.outTextXY(150, 130, "H   Hush (switch beeping on or off)");
    g.outTextXY(150, 150, "N   Name (specify suffix for saved game)");
    // W and L name what the key will do: the opposite of the setting.
    g.outTextXY(150, 170,
                s.waitForKey ? "W   Just pause after error message"
                             : "W   Wait for keypress after error message");
    g.outTextXY(150, 190,
                s.scoreLogOn ? "L   Turn score logging off" : "L   Turn score logging on");
    g.outTextXY(150, 210, "Press any other letter to continue");
}

void askSuffix(Game& game) {
    Surface& g = game.gfx();
    // Wipes the last menu line, using the blue fill that drawOptionsScreen left set.
    g.bar(130, 210, maxX - 150, 225);
    g.moveTo(150, 210);
    g.outText("Enter 3-letter file name suffix:  ");
    FixedText<10> typed = enterText(game);
    g.bar(130, 210, maxX - 150, 225);
    g.outTextXY(150, 210, "Press any other letter to continue   ");
    setFileSuffix(game.state, typed);
}

} // namespace

// The array starts as three X, so padding needs no step of its own. Typing "a-" gives "AXX": the a
// is raised, the dash replaced and the third place left alone. Typing nothing gives "XXX".
void setFileSuffix(SimState& state, std::string_view typed) {
    FixedText<3> kept = typed; // the suffix keeps its first three characters
    char suffix[3] = {'X', 'X', 'X'};
    for (std::size_t i = 0; i < kept.size(); ++i)
        suffix[i] = isLetterOrDigit(kept[i]) ? upper(kept[i]) : 'X';
    // The length is passed because the array has no terminating null.
    state.fileSuffix = std::string_view(suffix, 3);
    // Code, dot and suffix take at most 4 + 1 + 3 characters, just what saveFileName holds.
    state.saveFileName = state.programCode.view();
    state.saveFileName += ".";
    state.saveFileName += state.fileSuffix.view();
}

int showOptions(Game& game) {
    Surface& g = game.gfx();
    SimState& s = game.state;

    // The screen underneath relies on its drawing state; give it back as found.
    const int colour = g.color();
    const int fill = g.fillColor();
    const int background = g.bkColor();
    const int textSize = g.textSize();
    const int cpX = g.getX();
    const int cpY = g.getY();

    PromptScope prompt(game.platform, Prompt::Options);
    // Stays set during askSuffix too, so the name is typed with the screen still marked as open.
    s.optionsOpen = true;
    g.setActivePage(1);
    g.setVisualPage(1);
    drawOptionsScreen(game);

    int key = game.platform.readKey();
    // Escape is swallowed here and leaves the screen up; a key without an option closes it.
    while (key == keys::Escape)
        key = game.platform.readKey();
    switch (upper(static_cast<char>(key))) {
    case 'F':
        // The delay stops at 5: 12 becomes 7, and 7 becomes 5 because 2 would be below the floor.
        s.tickDelay = static_cast<Int16>(s.tickDelay - 5 < 5 ? 5 : s.tickDelay - 5);
        break;
    case 'S':
        // Without limit, but the field must not wrap round to a fast pace.
        if (s.tickDelay <= 32767 - 5) s.tickDelay = static_cast<Int16>(s.tickDelay + 5);
        break;
    case 'H':
        s.beepOn = !s.beepOn;
        break;
    case 'W':
        s.waitForKey = !s.waitForKey;
        break;
    case 'L':
        s.scoreLogOn = !s.scoreLogOn;
        break;
    case 'N':
        askSuffix(game);
        break;
    default:
        break;
    }

    s.optionsOpen = false;
    g.setActivePage(0);
    g.setVisualPage(0);
    g.setColor(colour);
    g.setFillStyle(1, fill);
    g.setBkColor(background);
    g.setTextStyle(0, 0, textSize);
    g.setTextJustify(HJustify::Left, VJustify::Top);
    g.moveTo(cpX, cpY);
    // The option key has been used up, so the caller gets this same character whatever was chosen.
    return '`';
}

} // namespace vk
