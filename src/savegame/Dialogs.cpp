/*
 * Asks the yes/no questions at start-up and on quitting, and starts the load or save that the
 * answers call for. Both dialogs go through askYesNo, which takes a key or a click and returns
 * only once it has a valid answer. It leaves the message line cleared and the mouse hidden, so a
 * caller that needs the pointer afterwards must show it again.
 */
#include "savegame/Dialogs.h"

#include "savegame/SaveFile.h"
#include "shell/MessageLine.h"
#include "shell/Mouse.h"

namespace vk {

namespace {

// Groups of the three questions' Yes and No regions.
constexpr int ContinueGroup = hotspot::ContinueGame;
constexpr int SaveGroup = hotspot::SaveGame;
constexpr int QuitGroup = hotspot::QuitGame;

// askYesNo's answers.
constexpr int Yes = 1;
constexpr int No = 2;
constexpr int HiddenAnswer = 3; // the tilde, accepted only by the continue question

constexpr std::string_view kMouseHelp[] = {
    "A Microsoft-compatible mouse driver has been detected.",
    "If you wish, you can control this simulation with the",
    "mouse.",
    "To decrease or increase braking or power, click on the",
    "left or right side respectively of the appropriate dial.",
    "To cancel an AWS warning, click on the AWS dial.",
    "To decrease the clock speed, click on the word \"Clock\";",
    "to increase the clock speed, click on the indicated clock",
    "speed.",
    "To pause or quit the simulation, click on the Pause or",
    "Quit button to the right of the AWS dial.",
    "To turn off the speed graph, click anywhere on it.",
    "To cut short a stop, click on the message giving the departure time.",
};
// Paired by index with kMouseHelp; a step of 20 instead of 10 starts a new paragraph. A line added
// to one table needs an entry in the other and a higher loop bound in startupDialog.
constexpr int kMouseHelpY[] = {60, 70, 80, 100, 110, 130, 150, 160, 170, 190, 200, 220, 240};

void drawPiece(Surface& g, int colour, std::string_view text) {
    g.setColor(colour);
    g.outText(text);
}

// The question text must end with an opening bracket, which the last piece closes.
void drawQuestion(Game& game, std::string_view question) {
    Surface& g = game.gfx();
    g.setTextJustify(HJustify::Left, VJustify::Top);
    drawPiece(g, White, question);
    drawPiece(g, LightGreen, "Yes");
    drawPiece(g, White, "/");
    drawPiece(g, LightRed, "No");
    drawPiece(g, White, ") ? ");
}

} // namespace

int askYesNo(Game& game, std::string_view question, int group) {
    const bool tildeAccepted = group == ContinueGroup;
    PromptScope prompt(game.platform, Prompt::Question);
    int answer = 0;
    while (answer == 0) {
        clearMessageLine(game);
        drawQuestion(game, question);
        showMouse(game);
        waitKeyOrClick(game);
        int c = ' ';
        if (game.platform.keyWaiting()) {
            c = readKey(game);
            // Folding to capitals lets one comparison serve both cases: 'y' is 121 - 97 + 65 = 89,
            // 'Y'.
            if (c >= 'a' && c <= 'z') c = c - 'a' + 'A';
        } else {
            // With no key waiting, the wake-up is taken as a click. A click outside both regions
            // becomes a blank, so the question is drawn again.
            const int id = hitTest(game, group);
            c = id == 1 ? 'Y' : id == 2 ? 'N' : ' ';
        }
        hideMouse(game);
        if (c == 'Y')
            answer = Yes;
        else if (c == 'N')
            answer = No;
        else if (c == '~' && tildeAccepted)
            answer = HiddenAnswer;
    }
    clearMessageLine(game);
    return answer;
}

void startupDialog(Game& game) {
    SimState& s = game.state;
    // Done before the question, so leftovers of an interrupted save are gone whatever the answer;
    // the platform is told only if a file was removed.
    if (removeStaleSaveTemporaries(s)) game.platform.filesWritten();
    hideMouse(game);
    drawBanner(game, s.programTitle);
    if (s.mousePresent) {
        Surface& g = game.gfx();
        g.setColor(White);
        g.setTextJustify(HJustify::Left, VJustify::Top);
        for (int i = 0; i < 13; ++i)
            g.outTextXY(20, kMouseHelpY[i], kMouseHelp[i]);
    }
    showMouse(game);
    const int answer = askYesNo(game, "Do you want to continue a saved game (", ContinueGroup);
    if (answer == Yes) loadGame(game, false);
    // The tilde, never offered on screen, takes a file of another version.
    if (answer == HiddenAnswer) loadGame(game, true);
}

void quitDialog(Game& game) {
    // The save is complete before the second question, so it stays on disk even if the player then
    // decides not to quit.
    if (askYesNo(game, "Do you want to save your present position (", SaveGroup) == Yes)
        saveGame(game);
    // Yes leaves quitRequested as it was; this dialog can only withdraw a request, not make one.
    if (askYesNo(game, "Do you really want to quit (", QuitGroup) == No)
        game.state.quitRequested = false;
    showMouse(game);
}

} // namespace vk
