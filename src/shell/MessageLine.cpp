/*
 * Draws the banner and the message line near the bottom of the screen, and holds the game while it
 * waits for a key, a click or the clock. The functions share one surface, whose fill, colour,
 * justification and pen position carry over from call to call, so the order of calls matters.
 * clearMessageLine sets the normal colours and the pen, and message text is then written from
 * there. Waits block the caller, polling the platform with short sleeps or reading a key directly.
 */
#include "shell/MessageLine.h"

#include "shell/Mouse.h"
#include "shell/Options.h"

namespace vk {

namespace {

constexpr int maxX = Surface::MaxX;
constexpr int maxY = Surface::MaxY;

} // namespace

void setNormalColours(Game& game) {
    Surface& g = game.gfx();
    g.setFillStyle(1, Black);
    g.setColor(LightGrey);
    g.setBkColor(Black);
}

// Leaves the background colour alone; setNormalColours undoes the rest.
void setHighlightColours(Game& game) {
    Surface& g = game.gfx();
    g.setFillStyle(1, Brown);
    g.setColor(White);
}

// Wipes the whole screen first, so it must come before anything else is drawn. Blue fill and white
// text stay set afterwards.
void drawBanner(Game& game, std::string_view title) {
    Surface& g = game.gfx();
    g.setFillStyle(1, Black);
    g.setColor(Black);
    g.bar(0, 0, maxX, maxY);
    g.setFillStyle(1, Blue);
    g.setColor(White);
    g.bar(0, 0, maxX, 35);
    g.setTextJustify(HJustify::Left, VJustify::Top);
    FixedText<80> line = "Orvelline - ";
    line += title;
    g.outTextXY(20, 5, line);
    // A window with a help screen names its key after the notice.
    FixedText<80> notice = BannerNotice;
    if (const std::string_view help = game.platform.helpKeyName(); !help.empty()) {
        notice += "   ";
        notice += help;
        notice += ": help";
    }
    g.outTextXY(20, 20, notice);
}

void clearMessageLine(Game& game) {
    setNormalColours(game);
    Surface& g = game.gfx();
    g.bar(0, maxY - 30, maxX, maxY - 15);
    // Text written next with outText starts here, so callers need no coordinates.
    g.moveTo(0, maxY - 29);
}

// Returns only after the pause, with the message already wiped.
void showMessage(Game& game, std::string_view text) {
    clearMessageLine(game);
    Surface& g = game.gfx();
    g.setColor(LightRed);
    g.setTextJustify(HJustify::Left, VJustify::Top);
    g.outText(text);
    pauseAfterMessage(game);
}

void pauseAfterMessage(Game& game) {
    if (game.state.waitForKey) {
        PromptScope prompt(game.platform, Prompt::Message);
        Surface& g = game.gfx();
        setNormalColours(game);
        g.bar(0, maxY - 15, maxX, maxY);
        setHighlightColours(game);
        g.setTextJustify(HJustify::Left, VJustify::Top);
        g.outTextXY(10, maxY - 14, " Press + key to continue ");
        // Straight from the keyboard: Escape must not open the options here.
        while (game.platform.readKey() != '+') {}
        // The highlight fill is brown; the bar below needs the black one back to erase the prompt.
        setNormalColours(game);
        g.bar(0, maxY - 15, maxX, maxY);
    } else {
        waitMs(game, 2000);
    }
    clearMessageLine(game);
}

void waitKeyOrClick(Game& game) {
    while (!game.platform.keyWaiting() && !clickWaiting(game))
        game.platform.sleepMs(1);
}

// Reads the platform's keys directly, so Escape just dismisses the prompt instead of opening the
// options. The pointer is hidden around each redraw of the line.
void pressAnyKey(Game& game) {
    PromptScope prompt(game.platform, Prompt::AnyKey);
    Surface& g = game.gfx();
    hideMouse(game);
    clearMessageLine(game);
    g.setTextJustify(HJustify::Left, VJustify::Top);
    g.outText(game.state.mousePresent ? "Press any key or click the mouse to continue"
                                      : "Press any key to continue");
    showMouse(game);
    waitKeyOrClick(game);
    if (game.platform.keyWaiting()) {
        // Swallow everything typed ahead, so a held key does not run on.
        while (game.platform.keyWaiting())
            game.platform.readKey();
    } else {
        // Uses the click up, or the next wait would take it for a new one.
        clearClick(game.state);
    }
    hideMouse(game);
    clearMessageLine(game);
    showMouse(game);
}

int readKey(Game& game) {
    int c = game.platform.readKey();
    while (c == keys::Escape) {
        // Inside the options screen's own text entry Escape is just the accent.
        if (game.state.optionsOpen) return '`';
        // The options screen returns the key to go on with; if that is Escape again, the loop
        // reopens it.
        c = showOptions(game);
    }
    return c;
}

// Types at the pen position with the fill and colour the caller has set. Entry ends at Enter or as
// soon as the tenth character is typed, so that one cannot be taken back.
FixedText<10> enterText(Game& game) {
    Surface& g = game.gfx();
    const int x = g.getX();
    const int y = g.getY();
    FixedText<10> text;
    int c = 0;
    do {
        // Erases the previous pass, so a Backspace leaves no old character or cursor behind.
        g.bar(x, y, x + 100, y + 15);
        FixedText<11> shown = text.view();
        shown += "_";
        g.outTextXY(x, y, shown);
        c = readKey(game);
        if (c == keys::Backspace) {
            if (!text.empty()) text = text.view().substr(0, text.size() - 1);
        } else if (c != keys::Enter) {
            const char ch = static_cast<char>(c);
            text += std::string_view(&ch, 1);
        }
    } while (c != keys::Enter && text.size() < 10);
    g.bar(x, y, x + 100, y + 15);
    FixedText<11> shown = text.view();
    shown += " ";
    g.outTextXY(x, y, shown);

    // Drops leading blanks only; an entry of nothing but blanks comes back empty.
    std::string_view v = text.view();
    while (!v.empty() && v.front() == ' ')
        v.remove_prefix(1);
    return FixedText<10>(v);
}

// Counts in hundredths of a second, so a wait under 10 ms returns at once. Starting at 59.50 s,
// 2000 ms gives a target of 6150; after the minute turns, 1.50 s counts as 61.50 and meets it.
// Sixty is added only once, so waits must stay within a minute.
void waitMs(Game& game, int ms) {
    TimeOfDay t = game.platform.timeOfDay();
    const int minute = t.minutes;
    const long target = t.seconds * 100L + t.hundredths + ms / 10;
    for (;;) {
        int seconds = t.seconds;
        // The wait may cross one change of minute.
        if (t.minutes != minute) seconds += 60;
        if (seconds * 100L + t.hundredths >= target) return;
        game.platform.sleepMs(1);
        t = game.platform.timeOfDay();
    }
}

void tone(Game& game, int hz, int ms) {
    if (!game.state.beepOn) return;
    game.platform.soundOn(hz);
    waitMs(game, ms);
    game.platform.soundOff();
    // A short silence keeps successive tones apart, so a call takes about 50 ms longer than `ms`;
    // with the beep off it takes no time.
    waitMs(game, 50);
}

} // namespace vk
