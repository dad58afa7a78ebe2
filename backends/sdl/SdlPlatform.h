#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "controls/Controls.h"
#include "platform/Platform.h"
#include "platform/SoundCues.h"
#include "platform/input/PcKeyboard.h"

namespace vk {

// The game in a real window: SDL2 video, keyboard, mouse and audio.
//
// The 640x350 page is shown at the 4:3 aspect of the monitors it was drawn
// for: scaled up by whole factors with nearest-neighbour into an intermediate
// texture, then fitted to the window with linear filtering and letterboxed.
// The window presents by itself, at most once a display frame and only when
// shown pixels changed, whenever the game polls input, sleeps or reads the
// time; only the changed rows are converted and uploaded, and every wait
// blocks on SDL events, so an idle game costs next to no CPU.
//
// VELKRANE_LATENCY_LOG=FILE writes one line for each key pressed: the
// event's time and the end of the first present that changed the pixels of
// VELKRANE_LATENCY_AREA=x,y,w,h (page pixels; the whole page by default).
class SdlPlatform : public Platform {
public:
    static constexpr int KeyBufferSize = PcKeyboard::BufferSize;
    static constexpr int RepeatDelayMs = PcKeyboard::RepeatDelayMs;
    static constexpr int RepeatPeriodMs = PcKeyboard::RepeatPeriodMs;
    // The smallest window in which the 8x8 text stays readable.
    static constexpr int MinWindowWidth = 640;
    static constexpr int MinWindowHeight = 480;
    // The band under the picture: this many window pixels at scale 1.
    static constexpr int BandHeight = 48;
    static constexpr int MinWindowHeightWithBand = MinWindowHeight + BandHeight;
    // With the band's large text (setBandLarge) it is three times as tall.
    static constexpr int LargeBandHeight = 3 * BandHeight;
    static constexpr const char* DefaultTitle = "Velkrane: Kings Cross - Peterborough";

    SdlPlatform();
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // Platform.
    int detectGraphicsDriver() override { return 9; }
    bool openGraphics(std::string& errorMessage) override;
    void closeGraphics() override;
    Surface& surface() override;
    const Surface& surface() const;
    void present() override;
    bool keyWaiting() override;
    int readKey() override;
    bool mouseReset() override;
    void mouseShow() override;
    void mouseHide() override;
    void mouseSetPosition(int x, int y) override;
    MousePresses mousePresses() override;
    void soundOn(int hz) override;
    void soundOff() override;
    TimeOfDay timeOfDay() override;
    void sleepMs(int ms) override;
    void setCloseMeansQuit(bool on) override;
    void textLine(std::string_view line) override;
    [[noreturn]] void exitProgram(int code) override;
    std::string_view helpKeyName() const override;
    Band* band() override; // null unless the band is shown

    // Set before openGraphics.
    void setTitle(std::string title);
    // The time of day starts here and then runs at real pace (the runner's
    // --start); otherwise it is the local time.
    void setStartTime(TimeOfDay start);
    void setMousePresent(bool present);
    // "Show sounds": the speaker's cues drawn over the presented page.
    void setShowSounds(const SoundCuePlacement& placement);
    // Where the cues go, and whether they start on; the show-sounds command
    // switches them during the run.
    void placeShowSounds(const SoundCuePlacement& placement, bool on);
    bool showSoundsOn() const;
    // The band: a strip of 48k window pixels under the 640k x 480k picture
    // (k the whole scale) with the additions' two lines, drawn by the window
    // and never into the game's pages. Set before openGraphics; it stays for
    // the window's life, so switching an addition off only clears its line.
    // Off by default.
    void setBandShown(bool on);
    bool bandShown() const;
    const BandLines& bandLines() const;
    // Where the additions' commands go (null: nowhere). They never reach the
    // game's key buffer, so neither the game nor a recording sees them.
    void setAdditionCommands(controls::AdditionCommands* sink);
    // The high-contrast presentation: every colour shown reads on black
    // (platform/Contrast.h); the game's pages and palette stay as they are.
    void setHighContrast(bool on);
    // The band's text at twice the size, its lines wrapped onto two rows
    // each (platform/LargeBand.h); before openGraphics.
    void setBandLarge(bool on);
    bool highContrastOn() const;
    // exitProgram closes the window and then throws ProgramExit instead of
    // ending the process (the runner and tests).
    void setExitThrows(bool on);
    // Between runs: closing the graphics, or an end of the program that
    // throws, leaves the window open with its last picture (the speaker
    // silenced), and the next openGraphics takes it up again; closeWindow
    // closes it for good.
    void setKeepWindow(bool on);
    void closeWindow();

    // Where the window opens. A size that does not fit the desktop shrinks to
    // it; a position off every display is dropped for a centred window.
    struct WindowPlacement {
        int width = 0, height = 0; // 0: the largest whole multiple of 640x480 that fits
        bool hasPosition = false;
        int x = 0, y = 0;
        bool fullscreen = false;
    };
    void setWindowPlacement(const WindowPlacement& placement); // before openGraphics

    // How frames reach the window. A GPU renderer scales the page itself;
    // where the only renderer draws on the CPU anyway (software GL, SDL's
    // software renderer), the platform scales the changed rows itself into
    // the window's own framebuffer and sends just those to the display.
    enum class Presenter { Automatic, Renderer, Framebuffer };
    void setPresenter(Presenter presenter); // before openGraphics
    Presenter presenter() const;            // the one in use once open
    // The window's last size and position out of full screen and whether it
    // was full screen, kept after it closes; false if no window was opened.
    bool lastWindowPlacement(WindowPlacement& placement) const;

    // Scripted input beside the player's. The hook is called on every input
    // poll and during sleeps, and returns the wall-clock second at which it
    // wants to be called again (infinity: only on polls).
    void setPollHook(std::function<double()> hook);
    void injectKey(int key);
    void injectClick(int x, int y); // page pixels
    double wallSeconds() const;     // real seconds since the platform was made

    const std::vector<std::string>& textLines() const;

    // Game controllers and remapped keys. Controllers are opened as they are
    // plugged in, any number at once, and give the keys the layout names for
    // the prompt the game waits at; the help screen shows the layout.
    void setControls(controls::Layout layout);
    // A game-controller database (one mapping a line) read when the
    // controllers start; SDL_GAMECONTROLLERCONFIG is read by SDL itself.
    void setControllerMappingsFile(std::string path);
    int controllerCount() const;
    std::vector<std::string> controllerNames() const;
    int helpOpenings() const; // how often the help screen was opened

    // Time runs this many times faster than real time (tests, demos): ticks,
    // sleeps and the time of day alike; the frame rate stays real.
    void setClockScale(double scale);

    // For tests and tools.
    struct Rect {
        int x = 0, y = 0, w = 0, h = 0;
    };
    void pumpEvents();        // handle every pending SDL event now
    int waitingKeys() const;  // keys in the 16-key buffer
    int mouseCounter() const; // the driver's show/hide counter
    bool fullscreen() const;
    int soundHz() const;            // 0 when silent
    Rect pageRect() const;          // where the page is shown, in window coordinates
    Rect bandRect() const;          // where the band is, likewise; empty when off
    std::uint32_t windowId() const; // 0 before openGraphics
    void setWindowSize(int width, int height);
    int presentCount() const; // frames sent to the display
    // Renders the shown page as it would be presented and reads the frame
    // back as 0xAARRGGBB pixels of the renderer's output size.
    bool renderAndReadFrame(std::vector<std::uint32_t>& pixels, int& width, int& height);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace vk
