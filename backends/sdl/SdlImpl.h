// The SDL platform's state, shared by its parts (one file a concern: window,
// events, presenter, controllers and help, audio, pacing, latency log, keyboard).
// Only the backend's own files include it.
#pragma once

#include "backends/sdl/SdlPlatform.h"

#include "backends/sdl/FrameScaler.h"
#include "backends/sdl/SquareWave.h"
#include "controls/HelpScreen.h"
#include "platform/input/MouseDriver.h"
#include "platform/input/PcKeyboard.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <limits>
#include <optional>
#include <string>

namespace vk {

namespace sdl {

inline constexpr std::int64_t MsPerDay = 24LL * 3600 * 1000;
// Longest naps of a busy wait: on input (which wakes it at once anyway) and on
// the clock (whose readers want their delays close to the hundredth).
inline constexpr int MaxInputNapMs = 50;
inline constexpr int MaxClockNapMs = 10;
inline constexpr int IdleGapMs = 60;     // polls further apart than this are not a busy wait
inline constexpr int MaxScale = 4;       // the texture is at most 2560x1400
inline constexpr int AudioHoldMs = 5000; // silence after which the audio device is closed

inline std::int64_t steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// One game controller in use.
struct Pad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    controls::PadAxes axes;
    std::array<bool, static_cast<int>(controls::Axis::Count)> held{}; // as last seen
};

} // namespace sdl

struct SdlPlatform::Impl {
    using Pad = sdl::Pad;

    std::unique_ptr<Surface> surface = std::make_unique<Surface>();
    std::string title = DefaultTitle;

    bool videoUp = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr; // the page at a whole multiple of its size
    int textureW = 0, textureH = 0;
    bool textureStale = true; // holds nothing of the page: upload it all
    SdlPlatform::Presenter wantedPresenter = SdlPlatform::Presenter::Automatic;
    bool useFramebuffer = false;     // the window's own surface, scaled here
    SDL_Surface* frame = nullptr;    // the window surface last drawn into
    std::vector<std::uint32_t> band; // for a window surface of another format
    FrameScaler scaler;
    int scalerX = -1, scalerY = -1, scalerSx = 0, scalerSy = 0;
    PageChanges changes;
    static constexpr int MaxRects = 32;
    std::array<SDL_Rect, MaxRects> rects{};
    int rectCount = 0;
    int cursorShown = -1; // as last told to SDL
    bool redrawAfterFailure = false;
    int maxTextureW = 4096, maxTextureH = 4096;
    bool isFullscreen = false;
    SdlPlatform::WindowPlacement requested;
    SdlPlatform::WindowPlacement last;
    bool lastKnown = false;

    std::array<std::uint32_t, 16> lut{};
    std::uint32_t lutVersion = 0;
    bool lutValid = false;

    // Present on change, at most once a frame.
    std::uint64_t shownDrawCount = ~0ull;
    std::uint32_t shownPalette = ~0u;
    int shownVisualPage = -1;
    bool forceRedraw = true;
    std::int64_t lastPresentMs = 0;
    int framePeriodMs = 16;
    SoundCues cues;
    int shownCueLook = 0;
    std::unique_ptr<Surface> cueCopy; // the page with the cues over it
    int presents = 0;

    // Key-to-screen latency, when asked for by the environment.
    std::FILE* latencyLog = nullptr;
    struct Press {
        Uint32 atMs = 0; // the event's timestamp
        SDL_Keycode sym = 0;
    };
    std::array<Press, 16> pressesWaiting{};
    int pressesWaitingCount = 0;
    int watchLeft = 0, watchTop = 0, watchRight = Surface::MaxX, watchBottom = Surface::MaxY;

    // Keyboard: the 16-key buffer, scripted keys waiting for room, typematic.
    PcKeyboard keyboard;
    std::deque<int> injectedKeys;
    SDL_Scancode heldScancode = SDL_SCANCODE_UNKNOWN;
    bool suppressText = false;
    std::uint64_t inputSerial = 0; // grows with every key or press that arrives

    // Mouse driver.
    bool mousePresent = true;
    MouseDriver mouse;

    // Speaker, shared with the audio thread.
    SDL_AudioDeviceID audio = 0;
    bool audioUp = false; // the audio subsystem started
    bool audioPlaying = false;
    std::int64_t silentSinceMs = 0;
    std::atomic<int> targetHz{0};
    std::atomic<bool> silent{true};
    int soundHz = 0;
    SquareWave wave; // used by the audio thread only, once the device runs

    // Time.
    std::int64_t createdMs = sdl::steadyMs();
    bool fixedStart = false;
    std::int64_t startMsOfDay = 0;
    std::int64_t lastIdlePollMs = -1000;
    int idleStreak = 0;
    std::uint64_t idleInputSerial = 0; // inputSerial at the last idle poll
    int napFreePolls = 0;

    // Window close and the end.
    bool closeMeansQuit = false;
    bool closedOnce = false;
    bool exitThrows = false;
    bool keepWindow = false;
    std::vector<std::string> textLines;

    std::function<double()> hook;
    double hookNext = std::numeric_limits<double>::infinity();
    bool inHook = false;

    // Game controllers, remapped keys and the help screen.
    controls::Translator translator;
    std::string helpKey = "F1";
    std::string mappingsFile;
    bool padsUp = false;
    std::vector<Pad> pads;
    bool helpWanted = false;
    bool inHelp = false;
    bool helpDismissed = false;
    int helpOpenings = 0;
    controls::HelpOverlay help;
    controls::AdditionCommands* additions = nullptr;

    // Seeing better (SdlAccess.cpp): the shown palette raised to read on
    // black, the band's text at twice the size, the sounds shown where none
    // can be heard.
    bool highContrast = false;
    bool bandLarge = false;
    int bandHeight() const { return bandLarge ? SdlPlatform::LargeBandHeight : BandHeight; }
    void drawLargeBandImage();
    void noSound();

    // The band: its lines, and the strip as shown at scale 1, drawn with the
    // game's font on a page of its own.
    struct WindowBand : Band {
        Impl* s = nullptr;
        void show(BandSource source, std::string_view text, int holdMs) override {
            s->bandText.show(source, text, holdMs, s->nowMs());
        }
        void clear(BandSource source) override { s->bandText.clear(source); }
    };
    bool bandOn = false;
    WindowBand windowBand;
    BandLines bandText;
    std::uint32_t bandDrawnVersion = ~0u;  // bandPixels holds this version
    std::uint32_t bandUploaded = ~0u;      // the texture holds this version
    bool bandStale = true;                 // the framebuffer's strip wants drawing
    std::unique_ptr<Surface> bandPage;     // made when the band is first drawn
    std::vector<std::uint32_t> bandPixels; // 640 x 48
    std::vector<std::uint32_t> bandScaled; // the framebuffer's strip at its size
    SDL_Texture* bandTexture = nullptr;

    SdlPlatform* owner = nullptr;

    double clockScale = 1.0; // platform milliseconds to a real one
    std::int64_t nowMs() const {
        const std::int64_t real = sdl::steadyMs() - createdMs;
        return clockScale == 1.0 ? real : static_cast<std::int64_t>(real * clockScale);
    }
    int realMs(int ms) const {
        return clockScale == 1.0 ? ms : std::max(1, static_cast<int>(ms / clockScale));
    }

    bool pushKey(int key);

    int popKey();

    void holdKey(SDL_Scancode scancode, int key);

    void releaseHeld();

    void typematic();

    void drainInjected();

    // The size drawn at, in pixels: the renderer's output, or the window's
    // own surface (made again by SDL after a resize).
    bool outputSize(int& ow, int& oh) const;

    // The picture and, when it is on, the band under it, in output pixels.
    void layOut(SdlPlatform::Rect& picture, SdlPlatform::Rect& strip) const;

    SdlPlatform::Rect outputRect() const;

    SdlPlatform::Rect outputBandRect() const;

    // Window coordinates to output pixels (they differ on a high-density display).
    void windowToOutput(int wx, int wy, double& fx, double& fy) const;

    bool inBand(int wx, int wy) const;

    // Remembers the window as the player left it: its size and position only
    // while it is an ordinary window, so leaving full screen restores them.
    void notePlacement();

    void toggleFullscreen();

    void windowToPage(int wx, int wy, int& px, int& py) const;

    // The game hides and shows the pointer around every drawing; each change
    // SDL passes on is a request to the display, so only real ones go.
    void updateCursor();

    void handleClose();

    void handleEvent(const SDL_Event& e);

    // Pointer crossings, focus and moves leave the picture as it was.
    static bool needsRedraw(Uint8 event);

    void openLatencyLog();

    void closeLatencyLog();

    void notePress(Uint32 atMs, SDL_Keycode sym);

    void logPress(const Press& p, Uint32 shownMs, bool shown);

    // After a present: the presses waiting are shown if it changed the area
    // watched; those that waited over two seconds are not going to be.
    void notePresented(bool changedArea);

    void act(const controls::Action& a);

    // An addition's command, from any device. Show sounds is the window's own.
    void runAddition(controls::Command c);

    static bool wasPressed(const Pad& pad, int axis) { return pad.held[axis]; }
    static void remember(Pad& pad, int axis);

    Pad* findPad(SDL_JoystickID id);

    void startPads();

    void openPad(int deviceIndex);

    void closePad(SDL_JoystickID id);

    void stopPads();

    // The help box stays over the screen until any key, button or click; the
    // game waits inside its poll meanwhile, as under the options screen.
    void runHelp();

    void callHook();

    // Everything a poll does before it looks: events, scripted input,
    // repeats, the frame and the speaker.
    void service(bool mayPresent = true);

    // How long a wait may last before something needs doing.
    int waitBudget(std::int64_t limitMs) const;

    // Blocks on SDL events for at most ms; handles the one that woke it.
    void waitEvents(int ms);

    // A poll that found nothing: busy-waiting callers nap briefly on the
    // event queue instead of spinning the CPU; a lone poll costs nothing.
    // Neither do the next few polls after input arrived, while the game goes
    // round to read it (a nap there would hold a key back from the screen);
    // input left unread does not keep them from napping for long.
    void idlePoll(int maxNapMs);

    SDL_Renderer* makeRenderer() const;

    // Drops the renderer for the window's own surface; keeps a renderer where
    // the video driver has no surface of its own.
    void useFramebufferIfPossible();

    bool canPresent() const { return useFramebuffer ? window != nullptr : renderer != nullptr; }

    bool needsPresent() const;

    void autoPresent();

    // The streaming texture holds the page already scaled up by whole
    // factors (nearest-neighbour, done here), so one linear copy fits it to
    // the window: crisp pixels at any size, and a single pass on the GPU.
    bool ensureTexture(int sx, int sy);

    void updateLut();

    static Colour bandColour(BandSource s);

    // The strip at scale 1: a grey rule, then the two lines in the game's
    // 8x8 font, each row doubled (8x16 cells, as the text screen has).
    void drawBandImage();

    void renderBandWithRenderer();

    // The strip into the locked window surface, nearest-neighbour.
    void renderBandWithFramebuffer(SDL_Surface* ws);

    // The visual page as it is to be shown: with the speaker's cues over it
    // when they are on.
    const std::uint8_t* shownPage();

    // Runs of changed rows, each with the union of its rows' changed columns;
    // calls f(top, bottom, left, right) in page pixels, all included.
    template <typename F> void forEachChangedRun(F&& f) const {
        int y = changes.firstRow();
        while (y <= changes.lastRow()) {
            if (changes.row(y).empty()) {
                ++y;
                continue;
            }
            const int top = y;
            int left = changes.row(y).first, right = changes.row(y).last;
            while (y + 1 <= changes.lastRow() && !changes.row(y + 1).empty()) {
                ++y;
                left = std::min(left, changes.row(y).first);
                right = std::max(right, changes.row(y).last);
            }
            f(top, y, left, right);
            ++y;
        }
    }

    // Converts page rows [top, bottom], columns [left, right] into the
    // texture, scaled up by its whole factors.
    void uploadBox(const std::uint8_t* src, int top, int bottom, int left, int right);

    // Whole factors that reach the picture's size (a little above it, so the
    // linear fit shrinks rather than blurs), within the texture limits.
    void scaleFactors(const SdlPlatform::Rect& r, int& sx, int& sy) const;

    // The renderer's frame: only the changed rows go into the texture, but
    // the whole frame is drawn, as a back buffer holds nothing after a present.
    bool renderWithRenderer(const std::uint8_t* src);

    void addRect(int x, int y, int w, int h);

    // Output rows [top, bottom), columns [left, right) of the picture into the
    // window surface at (ox, oy).
    void drawPicture(const std::uint8_t* src, int ox, int oy, int top, int bottom, int left,
                     int right);

    // The framebuffer's frame: the picture rows that read changed page pixels
    // are drawn again and only they are sent to the display; the rest of the
    // window's surface still holds the frame before.
    bool renderWithFramebuffer(const std::uint8_t* src, bool full);

    // Brings the frame up to date with the page; false when no shown pixel
    // changed and nothing asks for the frame again, or when it could not be
    // drawn (then all of it is drawn next time).
    bool renderFrame(bool always = false);

    void showFrame();

    void markShown(bool presented);

    void presentNow();

    static void audioCallback(void* user, Uint8* stream, int len);

    // The device is opened for the first tone and closed after a few seconds
    // of silence: while open, its thread wakes every buffer even when paused.
    void openAudio();

    void closeAudioDevice();

    // Pause once the fade-out is done; close after a while of silence.
    void settleAudio();

    void close();
};

} // namespace vk
