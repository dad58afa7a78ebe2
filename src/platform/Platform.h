#pragma once

#include <string>
#include <string_view>

#include "platform/Band.h"
#include "platform/Prompt.h"
#include "platform/Surface.h"

namespace vk {

struct TimeOfDay {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int hundredths = 0;
};

// Left-button presses since the last query, and where the last one was.
struct MousePresses {
    int count = 0;
    int x = 0;
    int y = 0;
};

// Key codes the game reads (everything else is a printable ASCII character).
namespace keys {
inline constexpr int Backspace = 8;
inline constexpr int Enter = 13;
inline constexpr int Escape = 27;
} // namespace keys

// Thrown by the headless platform's exitProgram so that a whole program run
// can end inside a test or the runner; the SDL platform exits the process.
struct ProgramExit {
    int code = 0;
};

// Thrown by an input poll of the headless platform when no input has come for
// the idle limit (ten virtual minutes) and none can come any more: the script
// has ended and no input source is active. Also thrown while a source is
// active, whatever it gives, when the shown page has not changed for the
// stall limit (ten virtual minutes): keys that no screen answers must not
// keep a run going for ever.
// The runner reports it as exit 65; in a test it ends a run that would
// otherwise wait for ever.
struct NoInput {};

// Everything the game can see, hear or touch. Two implementations: the SDL2
// window and the headless twin used by tests and the runner.
class Platform {
public:
    virtual ~Platform() = default;

    // Graphics. The adapter is always VGA-class (9); openGraphics reports a
    // failure with the platform's own message.
    virtual int detectGraphicsDriver() = 0;
    virtual bool openGraphics(std::string& errorMessage) = 0;
    virtual void closeGraphics() = 0;
    virtual Surface& surface() = 0;
    // Shows the visual page now. The SDL platform also presents by itself
    // when the game polls input, sleeps or reads the time.
    virtual void present() = 0;

    // Keyboard: printable ASCII, 27 Escape, 13 Enter, 8 Backspace.
    virtual bool keyWaiting() = 0;
    virtual int readKey() = 0; // blocks until a key arrives

    // Mouse, with the driver's show/hide counter (visible at 0).
    virtual bool mouseReset() = 0; // true when a pointer device is present
    virtual void mouseShow() = 0;
    virtual void mouseHide() = 0;
    virtual void mouseSetPosition(int x, int y) = 0;
    virtual MousePresses mousePresses() = 0; // and resets the count

    // Speaker.
    virtual void soundOn(int hz) = 0;
    virtual void soundOff() = 0;

    // Time.
    virtual TimeOfDay timeOfDay() = 0;
    virtual void sleepMs(int ms) = 0;

    // While a run's tick loop is going, closing the window is the quit
    // command (the save question follows); elsewhere it ends the program.
    virtual void setCloseMeansQuit(bool) {}

    // Called after the game has written a file (saved game, score log), for a
    // platform whose files must be copied to lasting storage.
    virtual void filesWritten() {}

    // A line on the text screen (start-up failures), and the end of the program.
    virtual void textLine(std::string_view line) = 0;
    [[noreturn]] virtual void exitProgram(int code) = 0;

    // The prompt the game is waiting at (see PromptScope). Only the window's
    // game controllers look at it.
    Prompt prompt() const { return prompt_; }
    // Virtual so that a wrapper can pass it on to the platform it wraps.
    virtual void setPrompt(Prompt p) {
        const bool changed = p != prompt_;
        prompt_ = p;
        if (changed && promptSink_) promptSink_->promptChanged(p);
    }
    // One listener for changes of the prompt; null for none.
    void setPromptSink(PromptSink* sink) { promptSink_ = sink; }
    PromptSink* promptSink() const { return promptSink_; }

    // The key that opens the help screen over whatever is shown, or empty
    // when this platform has none (the banner names it).
    virtual std::string_view helpKeyName() const { return {}; }

    // The band under the picture where the additions write, or null when this
    // platform has none (or it is off). Neither timed nor journalled.
    virtual Band* band() { return nullptr; }

private:
    Prompt prompt_ = Prompt::None;
    PromptSink* promptSink_ = nullptr;
};

// Marks the prompt for as long as the game waits there, and puts the one
// before it back afterwards (a pause inside the cab returns to the cab).
class PromptScope {
public:
    PromptScope(Platform& platform, Prompt p) : platform_(platform), before_(platform.prompt()) {
        platform_.setPrompt(p);
    }
    ~PromptScope() { platform_.setPrompt(before_); }
    PromptScope(const PromptScope&) = delete;
    PromptScope& operator=(const PromptScope&) = delete;

private:
    Platform& platform_;
    Prompt before_;
};

} // namespace vk
