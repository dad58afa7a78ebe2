#include "platform/sdl/SdlPlatform.h"

#include "controls/HelpScreen.h"
#include "platform/sdl/FrameScaler.h"
#include "platform/sdl/SquareWave.h"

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

namespace {

constexpr std::int64_t MsPerDay = 24LL * 3600 * 1000;
// Longest naps of a busy wait: on input (which wakes it at once anyway) and on
// the clock (whose readers want their delays close to the hundredth).
constexpr int MaxInputNapMs = 50;
constexpr int MaxClockNapMs = 10;
constexpr int IdleGapMs = 60;     // polls further apart than this are not a busy wait
constexpr int MaxScale = 4;       // the texture is at most 2560x1400
constexpr int AudioHoldMs = 5000; // silence after which the audio device is closed

std::int64_t steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t localMsOfDay() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    return ((local.tm_hour * 60LL + local.tm_min) * 60 + local.tm_sec) * 1000 + ms;
}

// The layout's name of a keyboard key, or 0 for a key it cannot name.
int layoutKeyOf(SDL_Keycode sym) {
    namespace key = controls::key;
    if (sym > ' ' && sym < 127) return sym >= 'A' && sym <= 'Z' ? sym - 'A' + 'a' : sym;
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return key::F1 + (sym - SDLK_F1);
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return key::Keypad0 + 1 + (sym - SDLK_KP_1);
    switch (sym) {
    case SDLK_SPACE:
        return key::Space;
    case SDLK_RETURN:
        return key::Enter;
    case SDLK_ESCAPE:
        return key::Escape;
    case SDLK_BACKSPACE:
        return key::Backspace;
    case SDLK_TAB:
        return key::Tab;
    case SDLK_UP:
        return key::Up;
    case SDLK_DOWN:
        return key::Down;
    case SDLK_LEFT:
        return key::Left;
    case SDLK_RIGHT:
        return key::Right;
    case SDLK_HOME:
        return key::Home;
    case SDLK_END:
        return key::End;
    case SDLK_PAGEUP:
        return key::PageUp;
    case SDLK_PAGEDOWN:
        return key::PageDown;
    case SDLK_INSERT:
        return key::Insert;
    case SDLK_DELETE:
        return key::Delete;
    case SDLK_KP_0:
        return key::Keypad0;
    case SDLK_KP_PLUS:
        return key::KeypadPlus;
    case SDLK_KP_MINUS:
        return key::KeypadMinus;
    case SDLK_KP_MULTIPLY:
        return key::KeypadMultiply;
    case SDLK_KP_DIVIDE:
        return key::KeypadDivide;
    case SDLK_KP_PERIOD:
        return key::KeypadPeriod;
    case SDLK_KP_ENTER:
        return key::KeypadEnter;
    default:
        return 0;
    }
}

std::optional<controls::Button> layoutButtonOf(Uint8 button) {
    using B = controls::Button;
    switch (static_cast<SDL_GameControllerButton>(button)) {
    case SDL_CONTROLLER_BUTTON_A:
        return B::A;
    case SDL_CONTROLLER_BUTTON_B:
        return B::B;
    case SDL_CONTROLLER_BUTTON_X:
        return B::X;
    case SDL_CONTROLLER_BUTTON_Y:
        return B::Y;
    case SDL_CONTROLLER_BUTTON_BACK:
        return B::Back;
    case SDL_CONTROLLER_BUTTON_GUIDE:
        return B::Guide;
    case SDL_CONTROLLER_BUTTON_START:
        return B::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
        return B::LeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
        return B::RightStick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return B::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return B::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return B::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return B::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return B::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return B::DpadRight;
    case SDL_CONTROLLER_BUTTON_MISC1:
        return B::Misc1;
    case SDL_CONTROLLER_BUTTON_PADDLE1:
        return B::Paddle1;
    case SDL_CONTROLLER_BUTTON_PADDLE2:
        return B::Paddle2;
    case SDL_CONTROLLER_BUTTON_PADDLE3:
        return B::Paddle3;
    case SDL_CONTROLLER_BUTTON_PADDLE4:
        return B::Paddle4;
    case SDL_CONTROLLER_BUTTON_TOUCHPAD:
        return B::Touchpad;
    default:
        return std::nullopt;
    }
}

std::optional<controls::Axis> layoutAxisOf(Uint8 axis) {
    using A = controls::Axis;
    switch (static_cast<SDL_GameControllerAxis>(axis)) {
    case SDL_CONTROLLER_AXIS_LEFTX:
        return A::LeftX;
    case SDL_CONTROLLER_AXIS_LEFTY:
        return A::LeftY;
    case SDL_CONTROLLER_AXIS_RIGHTX:
        return A::RightX;
    case SDL_CONTROLLER_AXIS_RIGHTY:
        return A::RightY;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        return A::LeftTrigger;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
        return A::RightTrigger;
    default:
        return std::nullopt;
    }
}

// One game controller in use.
struct Pad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    controls::PadAxes axes;
    std::array<bool, static_cast<int>(controls::Axis::Count)> held{}; // as last seen
};

// SDL falls back to an invisible offscreen or dummy display when it finds no
// real one, and the game would then wait for a key nobody can press. Unless
// the player chose such a driver, that is the error of a missing display.
std::string noDisplayReason(bool videoStarted) {
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (chosen != nullptr && chosen[0] != '\0') return {};
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool named =
        (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
    if (videoStarted) {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver == nullptr ||
            (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0))
            return {};
    } else if (named) {
        return {}; // SDL's own message says what went wrong with the display named
    }
    if (!named) return "no display found: DISPLAY and WAYLAND_DISPLAY are not set";
    return "no display found: the display named by DISPLAY or WAYLAND_DISPLAY cannot be opened";
}

// Without a runtime folder, and with no absolute WAYLAND_DISPLAY, Wayland
// cannot be reached, and its client library says so on standard error the
// moment SDL tries it: leave it out of the drivers SDL tries, so the one
// message about the display is the game's own. The player's choice of
// driver (SDL_VIDEODRIVER) stays untouched.
void skipUnreachableWayland() {
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (chosen != nullptr && chosen[0] != '\0') return;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((runtime != nullptr && runtime[0] != '\0') || (wayland != nullptr && wayland[0] == '/'))
        return;
    std::string others;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        if (name == nullptr || std::strcmp(name, "wayland") == 0) continue;
        if (!others.empty()) others += ',';
        others += name;
    }
    if (!others.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, others.c_str());
}

// The window's size and position at start: the one asked for if it fits a
// display, else the largest whole multiple of 640x480 that fits the desktop,
// centred.
void placeWindow(const SdlPlatform::WindowPlacement& asked, bool band, int& x, int& y, int& width,
                 int& height) {
    SDL_Rect usable{};
    const bool haveUsable =
        SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
    const int unitH = band ? SdlPlatform::MinWindowHeightWithBand : SdlPlatform::MinWindowHeight;
    int scale = 1;
    if (haveUsable) scale = std::max(1, std::min(usable.w / 640, usable.h / unitH));
    width = 640 * scale;
    height = unitH * scale;
    x = y = SDL_WINDOWPOS_CENTERED;
    if (asked.width > 0 && asked.height > 0) {
        width = asked.width;
        height = asked.height;
        if (haveUsable) {
            width = std::min(width, usable.w);
            height = std::min(height, usable.h);
        }
    }
    if (!asked.hasPosition) return;
    // Kept only if a good part of the title bar's row lies on some display, so a
    // monitor that has gone away cannot leave the window out of reach.
    const SDL_Rect top{asked.x, asked.y, width, 48};
    const int displays = SDL_GetNumVideoDisplays();
    for (int i = 0; i < displays; ++i) {
        SDL_Rect bounds{}, overlap{};
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_IntersectRect(&top, &bounds, &overlap) &&
            overlap.w >= 100 && overlap.h >= 24) {
            x = asked.x;
            y = asked.y;
            return;
        }
    }
}

// Whether the renderer draws on the CPU: SDL's own software renderer, or GL
// from a software rasterizer (no GPU, a virtual or remote display). Then
// scaling the changed rows ourselves and sending only those is far cheaper
// than having every whole frame drawn and copied out again.
bool drawsOnTheCpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
    if ((info.flags & SDL_RENDERER_SOFTWARE) != 0) return true;
    if (info.name == nullptr || std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (getString == nullptr) return false;
    constexpr unsigned GlRenderer = 0x1F01;
    const unsigned char* name = getString(GlRenderer);
    if (name == nullptr) return false;
    std::string lower;
    for (const unsigned char* c = name; *c != '\0' && lower.size() < 200; ++c)
        lower += static_cast<char>(std::tolower(*c));
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
        if (lower.find(soft) != std::string::npos) return true;
    }
    return false;
}

} // namespace

struct SdlPlatform::Impl {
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
    std::array<int, KeyBufferSize> keyBuf{};
    int keyHead = 0, keyCount = 0;
    std::deque<int> injectedKeys;
    SDL_Scancode heldScancode = SDL_SCANCODE_UNKNOWN;
    int heldKey = 0;
    std::int64_t nextRepeatMs = 0;
    bool suppressText = false;
    std::uint64_t inputSerial = 0; // grows with every key or press that arrives

    // Mouse driver.
    bool mousePresent = true;
    int mouseCounter = -1;
    int pressCount = 0;
    int lastPressX = 0, lastPressY = 0;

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
    std::int64_t createdMs = steadyMs();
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
        const std::int64_t real = steadyMs() - createdMs;
        return clockScale == 1.0 ? real : static_cast<std::int64_t>(real * clockScale);
    }
    int realMs(int ms) const {
        return clockScale == 1.0 ? ms : std::max(1, static_cast<int>(ms / clockScale));
    }

    // --- keyboard -------------------------------------------------------

    bool pushKey(int key) {
        if (keyCount >= KeyBufferSize) return false; // a full buffer drops the key
        keyBuf[(keyHead + keyCount) % KeyBufferSize] = key;
        ++keyCount;
        ++inputSerial;
        return true;
    }

    int popKey() {
        int key = keyBuf[keyHead];
        keyHead = (keyHead + 1) % KeyBufferSize;
        --keyCount;
        return key;
    }

    void holdKey(SDL_Scancode scancode, int key) {
        heldScancode = scancode;
        heldKey = key;
        nextRepeatMs = nowMs() + RepeatDelayMs;
    }

    void releaseHeld() {
        heldScancode = SDL_SCANCODE_UNKNOWN;
        heldKey = 0;
    }

    void typematic() {
        if (heldKey == 0) return;
        std::int64_t now = nowMs();
        if (now < nextRepeatMs) return;
        pushKey(heldKey);
        nextRepeatMs += RepeatPeriodMs;
        if (nextRepeatMs <= now) nextRepeatMs = now + RepeatPeriodMs; // no burst after a stall
    }

    void drainInjected() {
        while (!injectedKeys.empty() && keyCount < KeyBufferSize) {
            pushKey(injectedKeys.front());
            injectedKeys.pop_front();
        }
    }

    // --- window -----------------------------------------------------------

    // The size drawn at, in pixels: the renderer's output, or the window's
    // own surface (made again by SDL after a resize).
    bool outputSize(int& ow, int& oh) const {
        if (useFramebuffer) {
            SDL_Surface* ws = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
            if (ws == nullptr) return false;
            ow = ws->w;
            oh = ws->h;
            return true;
        }
        return renderer != nullptr && SDL_GetRendererOutputSize(renderer, &ow, &oh) == 0;
    }

    // The picture and, when it is on, the band under it, in output pixels.
    void layOut(SdlPlatform::Rect& picture, SdlPlatform::Rect& strip) const {
        picture = strip = {};
        int ow = 0, oh = 0;
        if (!outputSize(ow, oh)) return;
        if (ow <= 0 || oh <= 0) return;
        int bandH = 0;
        if (bandOn) {
            const int k = std::max(1, std::min(ow / MinWindowWidth, oh / MinWindowHeightWithBand));
            bandH = std::min(BandHeight * k, oh / 2);
        }
        const int room = oh - bandH;
        // The largest 4:3 rectangle that fits above the band, the two centred.
        int w = ow, h = static_cast<int>(std::lround(ow * 3.0 / 4.0));
        if (h > room) {
            h = room;
            w = static_cast<int>(std::lround(room * 4.0 / 3.0));
        }
        picture.w = std::max(1, w);
        picture.h = std::max(1, h);
        picture.x = (ow - picture.w) / 2;
        picture.y = (oh - picture.h - bandH) / 2;
        if (bandH > 0) strip = {picture.x, picture.y + picture.h, picture.w, bandH};
    }

    SdlPlatform::Rect outputRect() const {
        SdlPlatform::Rect picture, strip;
        layOut(picture, strip);
        return picture;
    }

    SdlPlatform::Rect outputBandRect() const {
        SdlPlatform::Rect picture, strip;
        layOut(picture, strip);
        return strip;
    }

    // Window coordinates to output pixels (they differ on a high-density display).
    void windowToOutput(int wx, int wy, double& fx, double& fy) const {
        int ww = 1, wh = 1, ow = 1, oh = 1;
        SDL_GetWindowSize(window, &ww, &wh);
        outputSize(ow, oh);
        fx = ww > 0 ? wx * static_cast<double>(ow) / ww : wx;
        fy = wh > 0 ? wy * static_cast<double>(oh) / wh : wy;
    }

    bool inBand(int wx, int wy) const {
        if (!bandOn) return false;
        const SdlPlatform::Rect b = outputBandRect();
        double fx = 0, fy = 0;
        windowToOutput(wx, wy, fx, fy);
        return b.h > 0 && fx >= b.x && fx < b.x + b.w && fy >= b.y && fy < b.y + b.h;
    }

    // Remembers the window as the player left it: its size and position only
    // while it is an ordinary window, so leaving full screen restores them.
    void notePlacement() {
        if (window == nullptr) return;
        last.fullscreen = isFullscreen;
        lastKnown = true;
        const Uint32 flags = SDL_GetWindowFlags(window);
        if (isFullscreen || (flags & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) != 0) return;
        SDL_GetWindowSize(window, &last.width, &last.height);
        SDL_GetWindowPosition(window, &last.x, &last.y);
        last.hasPosition = true;
    }

    void toggleFullscreen() {
        if (window == nullptr) return;
        notePlacement();
        isFullscreen = !isFullscreen;
        SDL_SetWindowFullscreen(window, isFullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        forceRedraw = true;
    }

    void windowToPage(int wx, int wy, int& px, int& py) const {
        SdlPlatform::Rect r = outputRect();
        double fx = 0, fy = 0;
        windowToOutput(wx, wy, fx, fy);
        px = r.w > 0 ? static_cast<int>(std::floor((fx - r.x) * Surface::Width / r.w)) : 0;
        py = r.h > 0 ? static_cast<int>(std::floor((fy - r.y) * Surface::Height / r.h)) : 0;
        // The pointer cannot leave the screen, as with the driver.
        px = std::clamp(px, 0, Surface::MaxX);
        py = std::clamp(py, 0, Surface::MaxY);
    }

    // The game hides and shows the pointer around every drawing; each change
    // SDL passes on is a request to the display, so only real ones go.
    void updateCursor() {
        if (!videoUp) return;
        const int wanted = !mousePresent || mouseCounter >= 0 ? SDL_ENABLE : SDL_DISABLE;
        if (wanted == cursorShown) return;
        SDL_ShowCursor(wanted);
        cursorShown = wanted;
    }

    // --- events -------------------------------------------------------------

    void handleClose() {
        helpDismissed = true;
        if (closeMeansQuit && !closedOnce) {
            closedOnce = true;
            // The quit command; it must not be lost to a full buffer.
            if (keyCount >= KeyBufferSize) --keyCount;
            pushKey('Q');
            return;
        }
        owner->exitProgram(0);
    }

    void handleEvent(const SDL_Event& e) {
        switch (e.type) {
        case SDL_QUIT:
            handleClose();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                handleClose();
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                releaseHeld();
            } else if (needsRedraw(e.window.event)) {
                forceRedraw = true;
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            textureStale = true; // the texture's contents are gone
            bandUploaded = ~0u;
            forceRedraw = true;
            break;
        case SDL_KEYDOWN: {
            const SDL_Keysym& k = e.key.keysym;
            if (latencyLog != nullptr && e.key.repeat == 0) notePress(e.key.timestamp, k.sym);
            bool enter = k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER;
            suppressText = e.key.repeat != 0;
            if (e.key.repeat != 0) break; // the typematic below repeats, at PC pace
            if (k.sym == SDLK_F11 || (enter && (k.mod & KMOD_ALT) != 0)) {
                toggleFullscreen(); // reaches the game as no key
                releaseHeld();
                break;
            }
            if (inHelp) {
                helpDismissed = true; // any key closes the help, and is not typed
                suppressText = true;
                releaseHeld();
                break;
            }
            if (const int code = layoutKeyOf(k.sym); code != 0) {
                const controls::Action a = translator.keyDown(owner->prompt(), code);
                if (a.kind != controls::Action::Kind::Nothing) {
                    // The key's own character (keypad keys have one too) must not
                    // follow the one it now gives; the next key down clears this.
                    suppressText = true;
                    if (a.kind == controls::Action::Kind::Help) {
                        helpWanted = true;
                        releaseHeld();
                    } else if (a.kind == controls::Action::Kind::Addition) {
                        runAddition(a.command); // before the key buffer: never the game's
                        releaseHeld();
                    } else {
                        pushKey(a.key);
                        holdKey(k.scancode, a.key);
                    }
                    break;
                }
            }
            int key = 0;
            if (k.sym == SDLK_ESCAPE) key = keys::Escape;
            if (enter) key = keys::Enter;
            if (k.sym == SDLK_BACKSPACE) key = keys::Backspace;
            if (key != 0) {
                pushKey(key);
                holdKey(k.scancode, key);
            } else {
                holdKey(k.scancode, 0); // its character comes with the text event
            }
            break;
        }
        case SDL_KEYUP:
            if (e.key.keysym.scancode == heldScancode) releaseHeld();
            break;
        case SDL_TEXTINPUT: {
            if (inHelp) break;
            if (suppressText) {
                suppressText = false;
                break;
            }
            int last = 0, count = 0;
            for (const char* p = e.text.text; *p != '\0'; ++p) {
                unsigned char c = static_cast<unsigned char>(*p);
                if (c >= 32 && c <= 126) {
                    pushKey(c);
                    last = c;
                    ++count;
                }
            }
            if (count == 1 && heldScancode != SDL_SCANCODE_UNKNOWN && heldKey == 0) heldKey = last;
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            if (inHelp) {
                helpDismissed = true; // a click closes the help, and is not a command
                break;
            }
            // A click in the band is the band's: no press for the game.
            if (e.button.button == SDL_BUTTON_LEFT && mousePresent &&
                !inBand(e.button.x, e.button.y)) {
                windowToPage(e.button.x, e.button.y, lastPressX, lastPressY);
                ++pressCount;
                ++inputSerial;
            }
            break;
        case SDL_CONTROLLERDEVICEADDED:
            openPad(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            closePad(e.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            if (findPad(e.cbutton.which) == nullptr) break;
            if (inHelp) {
                helpDismissed = true;
            } else if (auto b = layoutButtonOf(e.cbutton.button)) {
                act(translator.buttonDown(owner->prompt(), *b));
            }
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (Pad* pad = findPad(e.caxis.which)) {
                if (auto a = layoutAxisOf(e.caxis.axis)) {
                    const controls::Action action =
                        translator.axisMoved(pad->axes, owner->prompt(), *a, e.caxis.value);
                    if (!inHelp) {
                        act(action);
                    } else {
                        // Any press closes the help, whatever it would give.
                        const int i = static_cast<int>(*a);
                        const bool pressed =
                            pad->axes.plus[i].pressed() || pad->axes.minus[i].pressed();
                        if (pressed && !wasPressed(*pad, i)) helpDismissed = true;
                    }
                    remember(*pad, static_cast<int>(*a));
                }
            }
            break;
        default:
            break;
        }
    }

    // Pointer crossings, focus and moves leave the picture as it was.
    static bool needsRedraw(Uint8 event) {
        switch (event) {
        case SDL_WINDOWEVENT_ENTER:
        case SDL_WINDOWEVENT_LEAVE:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_TAKE_FOCUS:
        case SDL_WINDOWEVENT_HIT_TEST:
            return false;
        default:
            return true; // shown, exposed, resized, restored...
        }
    }

    // --- key-to-screen latency ------------------------------------------------

    void openLatencyLog() {
        const char* path = std::getenv("VELKRANE_LATENCY_LOG");
        if (path == nullptr || path[0] == '\0' || latencyLog != nullptr) return;
        latencyLog = std::fopen(path, "w");
        if (latencyLog == nullptr) {
            std::fprintf(stderr, "velkrane: %s: cannot write the latency log\n", path);
            return;
        }
        int x = 0, y = 0, w = 0, h = 0;
        const char* area = std::getenv("VELKRANE_LATENCY_AREA");
        if (area != nullptr && std::sscanf(area, "%d,%d,%d,%d", &x, &y, &w, &h) == 4 && w > 0 &&
            h > 0) {
            watchLeft = std::clamp(x, 0, Surface::MaxX);
            watchTop = std::clamp(y, 0, Surface::MaxY);
            watchRight = std::clamp(x + w - 1, 0, Surface::MaxX);
            watchBottom = std::clamp(y + h - 1, 0, Surface::MaxY);
        }
    }

    void closeLatencyLog() {
        if (latencyLog == nullptr) return;
        for (int i = 0; i < pressesWaitingCount; ++i)
            logPress(pressesWaiting[static_cast<std::size_t>(i)], 0, false);
        pressesWaitingCount = 0;
        std::fclose(latencyLog);
        latencyLog = nullptr;
    }

    void notePress(Uint32 atMs, SDL_Keycode sym) {
        if (pressesWaitingCount == static_cast<int>(pressesWaiting.size())) {
            logPress(pressesWaiting[0], 0, false); // never shown while sixteen more came
            std::copy(pressesWaiting.begin() + 1, pressesWaiting.end(), pressesWaiting.begin());
            --pressesWaitingCount;
        }
        pressesWaiting[static_cast<std::size_t>(pressesWaitingCount++)] = {atMs, sym};
    }

    void logPress(const Press& p, Uint32 shownMs, bool shown) {
        const char* name = SDL_GetKeyName(p.sym);
        if (name == nullptr || name[0] == '\0') name = "?";
        std::fprintf(latencyLog, "key=");
        for (const char* c = name; *c != '\0'; ++c)
            std::fputc(std::isspace(static_cast<unsigned char>(*c)) ? '_' : *c, latencyLog);
        if (shown)
            std::fprintf(latencyLog, " event_ms=%u shown_ms=%u latency_ms=%u\n", p.atMs, shownMs,
                         shownMs - p.atMs);
        else
            std::fprintf(latencyLog, " event_ms=%u latency_ms=unseen\n", p.atMs);
        std::fflush(latencyLog);
    }

    // After a present: the presses waiting are shown if it changed the area
    // watched; those that waited over two seconds are not going to be.
    void notePresented(bool changedArea) {
        if (latencyLog == nullptr || pressesWaitingCount == 0) return;
        const Uint32 now = SDL_GetTicks();
        int kept = 0;
        for (int i = 0; i < pressesWaitingCount; ++i) {
            const Press p = pressesWaiting[static_cast<std::size_t>(i)];
            if (changedArea)
                logPress(p, now, true);
            else if (now - p.atMs > 2000)
                logPress(p, 0, false);
            else
                pressesWaiting[static_cast<std::size_t>(kept++)] = p;
        }
        pressesWaitingCount = kept;
    }

    // --- game controllers and help --------------------------------------------

    void act(const controls::Action& a) {
        if (a.kind == controls::Action::Kind::Key) pushKey(a.key);
        if (a.kind == controls::Action::Kind::Help) helpWanted = true;
        if (a.kind == controls::Action::Kind::Addition) runAddition(a.command);
    }

    // An addition's command, from any device. Show sounds is the window's own.
    void runAddition(controls::Command c) {
        if (c == controls::Command::ShowSounds) {
            cues.setEnabled(!cues.enabled());
            // A notice says which way it went (nothing said before a placement).
            if (bandOn && cues.placed())
                bandText.show(BandSource::Notice,
                              cues.enabled() ? "Show sounds: on" : "Show sounds: off",
                              Band::NoticeMs, nowMs());
            return;
        }
        if (additions != nullptr) additions->onCommand(c);
    }

    static bool wasPressed(const Pad& pad, int axis) { return pad.held[axis]; }
    static void remember(Pad& pad, int axis) {
        pad.held[axis] = pad.axes.plus[axis].pressed() || pad.axes.minus[axis].pressed();
    }

    Pad* findPad(SDL_JoystickID id) {
        for (Pad& p : pads) {
            if (p.id == id) return &p;
        }
        return nullptr;
    }

    void startPads() {
        if (padsUp) return;
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return; // keyboard and mouse only
        padsUp = true;
        if (!mappingsFile.empty() &&
            SDL_GameControllerAddMappingsFromFile(mappingsFile.c_str()) < 0)
            std::fprintf(stderr, "velkrane: %s: %s\n", mappingsFile.c_str(), SDL_GetError());
        // Those already plugged in: a mapping just read may have made one a
        // controller without any event saying so. Device-added events for
        // them may follow; a controller is only opened once.
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            openPad(i);
    }

    void openPad(int deviceIndex) {
        if (!padsUp || !SDL_IsGameController(deviceIndex)) return;
        if (findPad(SDL_JoystickGetDeviceInstanceID(deviceIndex)) != nullptr) return;
        SDL_GameController* gc = SDL_GameControllerOpen(deviceIndex);
        if (gc == nullptr) return;
        Pad pad;
        pad.controller = gc;
        pad.id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
        pads.push_back(pad);
    }

    void closePad(SDL_JoystickID id) {
        for (auto it = pads.begin(); it != pads.end(); ++it) {
            if (it->id != id) continue;
            SDL_GameControllerClose(it->controller);
            pads.erase(it);
            return;
        }
    }

    void stopPads() {
        for (Pad& p : pads)
            SDL_GameControllerClose(p.controller);
        pads.clear();
        if (padsUp) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        padsUp = false;
    }

    // The help box stays over the screen until any key, button or click; the
    // game waits inside its poll meanwhile, as under the options screen.
    void runHelp() {
        helpWanted = false;
        if (inHelp || !canPresent()) return;
        inHelp = true;
        helpDismissed = false;
        releaseHeld();
        ++helpOpenings;
        help.open(*surface, translator.layout(), owner->prompt(), mousePresent, cues.enabled());
        presentNow();
        while (!helpDismissed && canPresent()) {
            waitEvents(100);
            if (!helpDismissed) autoPresent();
            settleAudio();
        }
        help.close(*surface);
        inHelp = false;
        forceRedraw = true;
        if (canPresent()) presentNow();
    }

    void callHook() {
        if (!hook || inHook) return;
        inHook = true;
        hookNext = hook();
        inHook = false;
        drainInjected();
    }

    // Everything a poll does before it looks: events, scripted input,
    // repeats, the frame and the speaker.
    void service(bool mayPresent = true) {
        if (videoUp) {
            // Whatever comes after the help key is the help's to take.
            SDL_Event e;
            while (!helpWanted && SDL_PollEvent(&e) != 0)
                handleEvent(e);
        }
        if (helpWanted) runHelp();
        if (bandOn) bandText.expire(nowMs());
        callHook();
        drainInjected();
        typematic();
        if (mayPresent) autoPresent();
        settleAudio();
    }

    // How long a wait may last before something needs doing.
    int waitBudget(std::int64_t limitMs) const {
        std::int64_t now = nowMs();
        std::int64_t until = limitMs;
        if (heldKey != 0) until = std::min(until, nextRepeatMs - now);
        if (needsPresent())
            until = std::min<std::int64_t>(until, lastPresentMs + framePeriodMs - now);
        for (int line = 1; bandOn && line <= Band::Lines; ++line) {
            const std::int64_t end = bandText.line(line).untilMs;
            if (end != 0) until = std::min<std::int64_t>(until, end - now);
        }
        if (hook && std::isfinite(hookNext)) {
            double ms = (hookNext - now / 1000.0) * 1000.0;
            until = std::min<std::int64_t>(until,
                                           static_cast<std::int64_t>(std::ceil(std::max(ms, 0.0))));
        }
        if (audio != 0 && soundHz == 0) {
            // Fading out, then waiting to close the device.
            until = std::min<std::int64_t>(until,
                                           audioPlaying ? 20 : silentSinceMs + AudioHoldMs - now);
        }
        return static_cast<int>(std::clamp<std::int64_t>(until, 1, 1000));
    }

    // Blocks on SDL events for at most ms; handles the one that woke it.
    void waitEvents(int ms) {
        ms = realMs(ms);
        if (!videoUp) {
            SDL_Delay(static_cast<Uint32>(std::max(ms, 1)));
            return;
        }
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, ms) != 0) handleEvent(e);
    }

    // A poll that found nothing: busy-waiting callers nap briefly on the
    // event queue instead of spinning the CPU; a lone poll costs nothing.
    // Neither do the next few polls after input arrived, while the game goes
    // round to read it (a nap there would hold a key back from the screen);
    // input left unread does not keep them from napping for long.
    void idlePoll(int maxNapMs) {
        std::int64_t now = nowMs();
        if (inputSerial != idleInputSerial) {
            idleInputSerial = inputSerial;
            napFreePolls = 8;
        }
        if (napFreePolls > 0 && (keyCount > 0 || pressCount > 0)) {
            --napFreePolls;
            idleStreak = 0;
            lastIdlePollMs = now;
            return;
        }
        if (now - lastIdlePollMs > IdleGapMs) {
            idleStreak = 0;
        } else {
            idleStreak = std::min(idleStreak + 1, 1000);
        }
        lastIdlePollMs = now;
        if (idleStreak == 0) return;
        int ms = std::min(maxNapMs, 1 + idleStreak);
        waitEvents(std::min(ms, waitBudget(ms)));
        lastIdlePollMs = nowMs();
    }

    // --- drawing ------------------------------------------------------------

    SDL_Renderer* makeRenderer() const {
        SDL_Renderer* r =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        return r != nullptr ? r : SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }

    // Drops the renderer for the window's own surface; keeps a renderer where
    // the video driver has no surface of its own.
    void useFramebufferIfPossible() {
        if (renderer != nullptr) SDL_DestroyRenderer(renderer);
        renderer = nullptr;
        // The display's framebuffer itself, not one SDL would make of a texture.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_GetWindowSurface(window) != nullptr) {
            useFramebuffer = true;
            return;
        }
        renderer = makeRenderer();
    }

    bool canPresent() const { return useFramebuffer ? window != nullptr : renderer != nullptr; }

    bool needsPresent() const {
        if (!canPresent()) return false;
        return forceRedraw || surface->drawCount() != shownDrawCount ||
               surface->paletteVersion() != shownPalette ||
               surface->visualPage() != shownVisualPage || cues.look(nowMs()) != shownCueLook ||
               (bandOn && bandText.version() != bandDrawnVersion);
    }

    void autoPresent() {
        if (!needsPresent()) return;
        // One frame of real time, however fast the clock runs.
        if (nowMs() - lastPresentMs < framePeriodMs * clockScale) return;
        presentNow();
    }

    // The streaming texture holds the page already scaled up by whole
    // factors (nearest-neighbour, done here), so one linear copy fits it to
    // the window: crisp pixels at any size, and a single pass on the GPU.
    bool ensureTexture(int sx, int sy) {
        int w = Surface::Width * sx, h = Surface::Height * sy;
        if (texture != nullptr && textureW == w && textureH == h) return true;
        if (texture != nullptr) SDL_DestroyTexture(texture);
        textureStale = true;
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    w, h);
        if (texture == nullptr) {
            textureW = textureH = 0;
            return false;
        }
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        textureW = w;
        textureH = h;
        return true;
    }

    void updateLut() {
        if (lutValid && lutVersion == surface->paletteVersion()) return;
        for (int i = 0; i < 16; ++i) {
            Rgb c = surface->rgbOf(i);
            lut[i] = 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) |
                     std::uint32_t{c.b};
        }
        lutVersion = surface->paletteVersion();
        lutValid = true;
        changes.forget(); // every pixel may look different
        textureStale = true;
    }

    // --- the band -------------------------------------------------------------

    static Colour bandColour(BandSource s) {
        switch (s) {
        case BandSource::Coach:
            return LightGreen;
        case BandSource::Lesson:
            return LightCyan;
        case BandSource::Points:
            return Yellow;
        case BandSource::Notice:
        case BandSource::Count:
            break;
        }
        return White;
    }

    // The strip at scale 1: a grey rule, then the two lines in the game's
    // 8x8 font, each row doubled (8x16 cells, as the text screen has).
    void drawBandImage() {
        if (!bandPage) bandPage = std::make_unique<Surface>();
        Surface& g = *bandPage;
        g.setActivePage(0);
        g.setFillStyle(1, Black);
        g.bar(0, 0, Surface::MaxX, BandHeight / 2 - 1);
        g.setTextStyle(0, 0, 1);
        g.setTextJustify(HJustify::Left, VJustify::Top);
        for (int line = 1; line <= Band::Lines; ++line) {
            g.setColor(bandColour(bandText.line(line).source));
            g.outTextXY(8, line == 1 ? 3 : 14, bandText.text(line));
        }
        bandPixels.resize(static_cast<std::size_t>(Surface::Width) * BandHeight);
        for (int y = 0; y < BandHeight; ++y) {
            for (int x = 0; x < Surface::Width; ++x) {
                const Rgb c = g.rgbOf(y == 0 ? int{DarkGrey} : int{g.pixel(0, x, y / 2)});
                bandPixels[static_cast<std::size_t>(y) * Surface::Width + x] =
                    0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
            }
        }
        bandDrawnVersion = bandText.version();
        bandStale = true;
    }

    void renderBandWithRenderer() {
        const SdlPlatform::Rect b = outputBandRect();
        if (b.h <= 0) return;
        if (bandTexture == nullptr) {
            bandTexture =
                SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  Surface::Width, BandHeight);
            if (bandTexture == nullptr) return;
            SDL_SetTextureScaleMode(bandTexture, SDL_ScaleModeNearest);
            bandUploaded = ~0u;
        }
        if (bandUploaded != bandDrawnVersion &&
            SDL_UpdateTexture(bandTexture, nullptr, bandPixels.data(), Surface::Width * 4) == 0)
            bandUploaded = bandDrawnVersion;
        SDL_Rect dst{b.x, b.y, b.w, b.h};
        SDL_RenderCopy(renderer, bandTexture, nullptr, &dst);
    }

    // The strip into the locked window surface, nearest-neighbour.
    void renderBandWithFramebuffer(SDL_Surface* ws) {
        const SdlPlatform::Rect b = outputBandRect();
        if (b.w <= 0 || b.h <= 0) return;
        bandScaled.resize(static_cast<std::size_t>(b.w) * b.h);
        for (int y = 0; y < b.h; ++y) {
            const std::uint32_t* src =
                bandPixels.data() + static_cast<std::size_t>(y * BandHeight / b.h) * Surface::Width;
            std::uint32_t* out = bandScaled.data() + static_cast<std::size_t>(y) * b.w;
            for (int x = 0; x < b.w; ++x)
                out[x] = src[x * Surface::Width / b.w];
        }
        const std::uint8_t bpp = ws->format->BytesPerPixel;
        auto* dst = static_cast<std::uint8_t*>(ws->pixels) +
                    static_cast<std::ptrdiff_t>(b.y) * ws->pitch +
                    static_cast<std::ptrdiff_t>(b.x) * bpp;
        SDL_ConvertPixels(b.w, b.h, SDL_PIXELFORMAT_ARGB8888, bandScaled.data(), b.w * 4,
                          ws->format->format, dst, ws->pitch);
        addRect(b.x, b.y, b.w, b.h);
        bandStale = false;
    }

    // The visual page as it is to be shown: with the speaker's cues over it
    // when they are on.
    const std::uint8_t* shownPage() {
        if (cues.look(nowMs()) == 0) return surface->pixels(surface->visualPage());
        if (!cueCopy) cueCopy = std::make_unique<Surface>(); // once, then reused
        *cueCopy = *surface;
        cues.drawOver(*cueCopy, nowMs());
        return cueCopy->pixels(cueCopy->visualPage());
    }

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
    void uploadBox(const std::uint8_t* src, int top, int bottom, int left, int right) {
        const int sx = textureW / Surface::Width, sy = textureH / Surface::Height;
        SDL_Rect box{left * sx, top * sy, (right - left + 1) * sx, (bottom - top + 1) * sy};
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture, &box, &pixels, &pitch) != 0) {
            textureStale = true; // try it all again next frame
            return;
        }
        auto* base = static_cast<std::uint8_t*>(pixels);
        const std::size_t rowBytes = static_cast<std::size_t>(box.w) * 4;
        for (int y = top; y <= bottom; ++y) {
            std::uint8_t* rowStart = base + static_cast<std::ptrdiff_t>(y - top) * sy * pitch;
            auto* out = reinterpret_cast<std::uint32_t*>(rowStart);
            const std::uint8_t* s = src + static_cast<std::ptrdiff_t>(y) * Surface::Width;
            for (int x = left; x <= right; ++x) {
                std::uint32_t c = lut[s[x] & 15];
                for (int k = 0; k < sx; ++k)
                    *out++ = c;
            }
            for (int k = 1; k < sy; ++k)
                std::memcpy(rowStart + static_cast<std::ptrdiff_t>(k) * pitch, rowStart, rowBytes);
        }
        SDL_UnlockTexture(texture);
    }

    // Whole factors that reach the picture's size (a little above it, so the
    // linear fit shrinks rather than blurs), within the texture limits.
    void scaleFactors(const SdlPlatform::Rect& r, int& sx, int& sy) const {
        sx = std::clamp((r.w + Surface::Width - 1) / Surface::Width, 1,
                        std::max(1, std::min(MaxScale, maxTextureW / Surface::Width)));
        sy = std::clamp((r.h + Surface::Height - 1) / Surface::Height, 1,
                        std::max(1, std::min(MaxScale, maxTextureH / Surface::Height)));
    }

    // The renderer's frame: only the changed rows go into the texture, but
    // the whole frame is drawn, as a back buffer holds nothing after a present.
    bool renderWithRenderer(const std::uint8_t* src) {
        SdlPlatform::Rect r = outputRect();
        int sx = 1, sy = 1;
        scaleFactors(r, sx, sy);
        if (!ensureTexture(sx, sy) && !ensureTexture(1, 1)) return false;
        if (textureStale) {
            textureStale = false;
            uploadBox(src, 0, Surface::MaxY, 0, Surface::MaxX);
        } else {
            forEachChangedRun([&](int top, int bottom, int left, int right) {
                uploadBox(src, top, bottom, left, right);
            });
        }
        SDL_Rect dst{r.x, r.y, r.w, r.h};
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, &dst);
        if (bandOn) renderBandWithRenderer();
        return true;
    }

    void addRect(int x, int y, int w, int h) {
        if (w <= 0 || h <= 0) return;
        if (rectCount == MaxRects) {
            // Too many pieces: one box around them all.
            SDL_Rect all = rects[0];
            for (int i = 1; i < rectCount; ++i)
                SDL_UnionRect(&all, &rects[static_cast<std::size_t>(i)], &all);
            rects[0] = all;
            rectCount = 1;
        }
        rects[static_cast<std::size_t>(rectCount++)] = SDL_Rect{x, y, w, h};
    }

    // Output rows [top, bottom), columns [left, right) of the picture into the
    // window surface at (ox, oy).
    void drawPicture(const std::uint8_t* src, int ox, int oy, int top, int bottom, int left,
                     int right) {
        if (bottom <= top || right <= left) return;
        const bool direct = frame->format->BytesPerPixel == 4 &&
                            frame->format->Rmask == 0xFF0000u &&
                            frame->format->Gmask == 0x00FF00u && frame->format->Bmask == 0x0000FFu;
        if (direct) {
            auto* at = static_cast<std::uint8_t*>(frame->pixels) +
                       static_cast<std::ptrdiff_t>(oy) * frame->pitch +
                       static_cast<std::ptrdiff_t>(ox) * 4;
            scaler.draw(src, lut, reinterpret_cast<std::uint32_t*>(at), frame->pitch, top, bottom,
                        left, right);
            if (frame->format->Amask != 0) {
                for (int y = top; y < bottom; ++y) {
                    auto* row = reinterpret_cast<std::uint32_t*>(
                        at + static_cast<std::ptrdiff_t>(y) * frame->pitch);
                    for (int x = left; x < right; ++x)
                        row[x] |= frame->format->Amask;
                }
            }
            return;
        }
        // Another format: drawn in ours, then converted into place.
        const int w = scaler.width();
        band.resize(static_cast<std::size_t>(w) * scaler.height()); // only when the size grows
        scaler.draw(src, lut, band.data(), w * 4, top, bottom, left, right);
        const std::uint8_t bpp = frame->format->BytesPerPixel;
        auto* dst = static_cast<std::uint8_t*>(frame->pixels) +
                    static_cast<std::ptrdiff_t>(oy + top) * frame->pitch +
                    static_cast<std::ptrdiff_t>(ox + left) * bpp;
        SDL_ConvertPixels(right - left, bottom - top, SDL_PIXELFORMAT_RGB888,
                          band.data() + static_cast<std::ptrdiff_t>(top) * w + left, w * 4,
                          frame->format->format, dst, frame->pitch);
    }

    // The framebuffer's frame: the picture rows that read changed page pixels
    // are drawn again and only they are sent to the display; the rest of the
    // window's surface still holds the frame before.
    bool renderWithFramebuffer(const std::uint8_t* src, bool full) {
        rectCount = 0;
        SDL_Surface* ws = SDL_GetWindowSurface(window);
        if (ws == nullptr) return false;
        SdlPlatform::Rect r = outputRect();
        int sx = 1, sy = 1;
        scaleFactors(r, sx, sy);
        if (ws != frame || scaler.width() != r.w || scaler.height() != r.h || scalerSx != sx ||
            scalerSy != sy || scalerX != r.x || scalerY != r.y) {
            frame = ws;
            scaler.setGeometry(r.w, r.h, sx, sy);
            scalerSx = sx;
            scalerSy = sy;
            scalerX = r.x;
            scalerY = r.y;
            full = true;
        }
        if (SDL_MUSTLOCK(ws) && SDL_LockSurface(ws) != 0) return false;
        if (full) {
            SDL_FillRect(ws, nullptr, SDL_MapRGB(ws->format, 0, 0, 0)); // the letterbox
            drawPicture(src, r.x, r.y, 0, r.h, 0, r.w);
            if (bandOn) renderBandWithFramebuffer(ws);
            rectCount = 0;
            addRect(0, 0, ws->w, ws->h);
        } else {
            if (bandOn && bandStale) renderBandWithFramebuffer(ws);
            forEachChangedRun([&](int top, int bottom, int left, int right) {
                int y0 = 0, y1 = -1, x0 = 0, x1 = -1;
                scaler.outputRows(top, bottom, y0, y1);
                scaler.outputColumns(left, right, x0, x1);
                drawPicture(src, r.x, r.y, y0, y1 + 1, x0, x1 + 1);
                addRect(r.x + x0, r.y + y0, x1 - x0 + 1, y1 - y0 + 1);
            });
        }
        if (SDL_MUSTLOCK(ws)) SDL_UnlockSurface(ws);
        return true;
    }

    // Brings the frame up to date with the page; false when no shown pixel
    // changed and nothing asks for the frame again, or when it could not be
    // drawn (then all of it is drawn next time).
    bool renderFrame(bool always = false) {
        updateLut();
        const std::uint8_t* src = shownPage();
        changes.compare(src);
        const bool full = forceRedraw;
        if (bandOn && bandDrawnVersion != bandText.version()) drawBandImage();
        const bool bandChanged =
            bandOn && (useFramebuffer ? bandStale : bandUploaded != bandDrawnVersion);
        if (!changes.any() && !full && !always && !bandChanged) return false;
        const bool drawn =
            useFramebuffer ? renderWithFramebuffer(src, full) : renderWithRenderer(src);
        if (!drawn) {
            changes.forget();
            textureStale = true;
            bandStale = true;
            bandUploaded = ~0u;
            frame = nullptr;
            redrawAfterFailure = true;
        }
        return drawn;
    }

    void showFrame() {
        if (useFramebuffer) {
            if (rectCount > 0) SDL_UpdateWindowSurfaceRects(window, rects.data(), rectCount);
        } else {
            SDL_RenderPresent(renderer);
        }
    }

    void markShown(bool presented) {
        shownDrawCount = surface->drawCount();
        shownPalette = surface->paletteVersion();
        shownVisualPage = surface->visualPage();
        shownCueLook = cues.look(nowMs());
        forceRedraw = redrawAfterFailure;
        redrawAfterFailure = false;
        if (!presented) return; // a look that found nothing new holds up no frame
        lastPresentMs = nowMs();
        ++presents;
    }

    void presentNow() {
        if (!canPresent()) return;
        const bool presented = renderFrame();
        if (presented) showFrame();
        markShown(presented);
        if (presented) notePresented(changes.touches(watchLeft, watchTop, watchRight, watchBottom));
    }

    // --- speaker --------------------------------------------------------------

    static void audioCallback(void* user, Uint8* stream, int len) {
        auto* self = static_cast<Impl*>(user);
        self->wave.fill(reinterpret_cast<std::int16_t*>(stream),
                        static_cast<int>(static_cast<std::size_t>(len) / sizeof(std::int16_t)),
                        self->targetHz.load());
        self->silent.store(self->wave.silent());
    }

    // The device is opened for the first tone and closed after a few seconds
    // of silence: while open, its thread wakes every buffer even when paused.
    void openAudio() {
        if (!audioUp || audio != 0) return;
        SDL_AudioSpec want{};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 512;
        want.callback = &Impl::audioCallback;
        want.userdata = this;
        SDL_AudioSpec have{};
        wave = SquareWave(want.freq);
        silent.store(true);
        audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (audio == 0) {
            audioUp = false; // no sound, the game goes on
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return;
        }
        SDL_LockAudioDevice(audio);
        wave = SquareWave(have.freq);
        SDL_UnlockAudioDevice(audio);
    }

    void closeAudioDevice() {
        if (audio == 0) return;
        SDL_CloseAudioDevice(audio);
        audio = 0;
        audioPlaying = false;
    }

    // Pause once the fade-out is done; close after a while of silence.
    void settleAudio() {
        if (audio == 0 || soundHz != 0) return;
        if (audioPlaying && silent.load()) {
            SDL_PauseAudioDevice(audio, 1);
            audioPlaying = false;
            silentSinceMs = nowMs();
        }
        if (!audioPlaying && nowMs() - silentSinceMs >= AudioHoldMs) closeAudioDevice();
    }

    void close() {
        closeLatencyLog();
        stopPads();
        closeAudioDevice();
        if (audioUp) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            audioUp = false;
        }
        notePlacement();
        if (texture != nullptr) SDL_DestroyTexture(texture);
        if (bandTexture != nullptr) SDL_DestroyTexture(bandTexture);
        bandTexture = nullptr;
        bandUploaded = ~0u;
        bandStale = true;
        if (renderer != nullptr) SDL_DestroyRenderer(renderer);
        if (window != nullptr) SDL_DestroyWindow(window);
        texture = nullptr;
        renderer = nullptr;
        window = nullptr;
        textureW = textureH = 0;
        textureStale = true;
        useFramebuffer = false;
        frame = nullptr;
        changes.forget();
        cursorShown = -1;
        if (videoUp) {
            SDL_StopTextInput();
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            videoUp = false;
        }
    }
};

SdlPlatform::SdlPlatform() : impl_(std::make_unique<Impl>()) {
    impl_->owner = this;
    impl_->windowBand.s = impl_.get();
}

SdlPlatform::~SdlPlatform() {
    impl_->close();
    SDL_Quit();
}

Surface& SdlPlatform::surface() {
    return *impl_->surface;
}
const Surface& SdlPlatform::surface() const {
    return *impl_->surface;
}

bool SdlPlatform::openGraphics(std::string& errorMessage) {
    Impl& s = *impl_;
    if (s.window != nullptr) return true;
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0"); // a close is ours to handle
    // Ctrl+C or a kill from the terminal ends the program as it would any
    // other; only the window's own close button asks the quit question.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    skipUnreachableWayland();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        errorMessage = noDisplayReason(false);
        if (errorMessage.empty()) errorMessage = SDL_GetError();
        return false;
    }
    s.videoUp = true;
    errorMessage = noDisplayReason(true);
    if (!errorMessage.empty()) {
        s.close();
        return false;
    }

    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, width = 0, height = 0;
    placeWindow(s.requested, s.bandOn, x, y, width, height);
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (s.requested.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    s.window = SDL_CreateWindow(s.title.c_str(), x, y, width, height, flags);
    if (s.window == nullptr) {
        errorMessage = SDL_GetError();
        s.close();
        return false;
    }
    SDL_SetWindowMinimumSize(s.window, MinWindowWidth,
                             s.bandOn ? MinWindowHeightWithBand : MinWindowHeight);
    s.renderer = s.makeRenderer();
    if (s.renderer == nullptr) {
        errorMessage = SDL_GetError();
        s.close();
        return false;
    }
    if (s.wantedPresenter == Presenter::Framebuffer ||
        (s.wantedPresenter == Presenter::Automatic && drawsOnTheCpu(s.renderer)))
        s.useFramebufferIfPossible();
    if (!s.useFramebuffer && s.renderer == nullptr) {
        errorMessage = SDL_GetError();
        s.close();
        return false;
    }
    SDL_RendererInfo info{};
    if (s.renderer != nullptr && SDL_GetRendererInfo(s.renderer, &info) == 0) {
        if (info.max_texture_width > 0) s.maxTextureW = info.max_texture_width;
        if (info.max_texture_height > 0) s.maxTextureH = info.max_texture_height;
    }
    if (!s.useFramebuffer && !s.ensureTexture(1, 1)) {
        errorMessage = SDL_GetError();
        s.close();
        return false;
    }
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(s.window, &mode) == 0 && mode.refresh_rate > 0)
        s.framePeriodMs = std::max(1, 1000 / mode.refresh_rate);
    SDL_StartTextInput();
    s.updateCursor();
    s.forceRedraw = true;
    s.openLatencyLog();
    s.audioUp = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    s.startPads();
    // Opened in full screen, the window's own size is the one it was made at.
    s.isFullscreen = s.requested.fullscreen;
    s.last = {width, height, x != SDL_WINDOWPOS_CENTERED, x, y, s.isFullscreen};
    if (!s.last.hasPosition) s.last.x = s.last.y = 0;
    s.notePlacement();
    return true;
}

void SdlPlatform::setWindowPlacement(const WindowPlacement& placement) {
    impl_->requested = placement;
}

bool SdlPlatform::lastWindowPlacement(WindowPlacement& placement) const {
    if (!impl_->lastKnown) return false;
    placement = impl_->last;
    return true;
}

void SdlPlatform::closeGraphics() {
    impl_->close();
}

void SdlPlatform::present() {
    impl_->service(false);
    impl_->presentNow();
}

bool SdlPlatform::keyWaiting() {
    Impl& s = *impl_;
    s.service();
    if (s.keyCount > 0) return true;
    s.idlePoll(MaxInputNapMs);
    return s.keyCount > 0;
}

int SdlPlatform::readKey() {
    Impl& s = *impl_;
    for (;;) {
        s.service();
        if (s.keyCount > 0) return s.popKey();
        s.waitEvents(s.waitBudget(250));
    }
}

bool SdlPlatform::mouseReset() {
    impl_->mouseCounter = -1;
    impl_->pressCount = 0;
    impl_->updateCursor();
    return impl_->mousePresent;
}

void SdlPlatform::mouseShow() {
    if (impl_->mouseCounter < 0) ++impl_->mouseCounter;
    impl_->updateCursor();
}

void SdlPlatform::mouseHide() {
    if (impl_->mouseCounter > -32768) --impl_->mouseCounter;
    impl_->updateCursor();
}

void SdlPlatform::mouseSetPosition(int x, int y) {
    Impl& s = *impl_;
    if (s.window == nullptr || !s.mousePresent) return;
    // Moving the player's pointer is only polite while it is over our window.
    if ((SDL_GetWindowFlags(s.window) & SDL_WINDOW_MOUSE_FOCUS) == 0) return;
    Rect r = s.outputRect();
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(s.window, &ww, &wh);
    s.outputSize(ow, oh);
    double fx = r.x + (std::clamp(x, 0, Surface::MaxX) + 0.5) * r.w / Surface::Width;
    double fy = r.y + (std::clamp(y, 0, Surface::MaxY) + 0.5) * r.h / Surface::Height;
    SDL_WarpMouseInWindow(s.window, static_cast<int>(fx * ww / std::max(ow, 1)),
                          static_cast<int>(fy * wh / std::max(oh, 1)));
}

MousePresses SdlPlatform::mousePresses() {
    Impl& s = *impl_;
    s.service();
    if (s.pressCount == 0) s.idlePoll(MaxInputNapMs);
    MousePresses m{s.pressCount, s.lastPressX, s.lastPressY};
    s.pressCount = 0;
    return m;
}

void SdlPlatform::soundOn(int hz) {
    Impl& s = *impl_;
    if (hz <= 0) {
        soundOff();
        return;
    }
    hz = std::min(hz, 20000);
    s.soundHz = hz;
    s.cues.soundOn(hz, s.nowMs());
    s.targetHz.store(hz);
    s.openAudio();
    if (s.audio != 0 && !s.audioPlaying) {
        SDL_PauseAudioDevice(s.audio, 0);
        s.audioPlaying = true;
    }
}

void SdlPlatform::soundOff() {
    impl_->soundHz = 0;
    impl_->cues.soundOff(impl_->nowMs());
    impl_->targetHz.store(0); // the callback fades out; a later poll pauses the device
}

TimeOfDay SdlPlatform::timeOfDay() {
    Impl& s = *impl_;
    s.service();
    s.idlePoll(MaxClockNapMs); // a busy wait on the clock naps instead of spinning
    std::int64_t ms = s.fixedStart ? (s.startMsOfDay + s.nowMs()) % MsPerDay : localMsOfDay();
    TimeOfDay t;
    t.hours = static_cast<int>(ms / 3600000);
    t.minutes = static_cast<int>(ms / 60000 % 60);
    t.seconds = static_cast<int>(ms / 1000 % 60);
    t.hundredths = static_cast<int>(ms / 10 % 100);
    return t;
}

void SdlPlatform::sleepMs(int ms) {
    Impl& s = *impl_;
    std::int64_t deadline = s.nowMs() + std::max(ms, 0);
    std::uint64_t serial = s.inputSerial;
    for (;;) {
        s.service();
        if (s.inputSerial != serial) return; // input wakes the sleeper at once
        std::int64_t left = deadline - s.nowMs();
        if (left <= 0) return;
        s.waitEvents(s.waitBudget(left));
    }
}

void SdlPlatform::setCloseMeansQuit(bool on) {
    if (on && !impl_->closeMeansQuit) impl_->closedOnce = false;
    impl_->closeMeansQuit = on;
}

void SdlPlatform::textLine(std::string_view line) {
    impl_->textLines.emplace_back(line);
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stderr);
}

void SdlPlatform::exitProgram(int code) {
    impl_->close();
    if (impl_->exitThrows) throw ProgramExit{code};
    SDL_Quit();
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(code);
}

std::string_view SdlPlatform::helpKeyName() const {
    return impl_->helpKey;
}

void SdlPlatform::setControls(controls::Layout layout) {
    Impl& s = *impl_;
    std::vector<controls::Input> keys =
        layout.inputsFor(Prompt::None, controls::Command::Help, controls::Input::Device::Key);
    s.helpKey = keys.empty() ? std::string() : controls::inputLabel(keys.front());
    s.translator = controls::Translator(std::move(layout));
}

void SdlPlatform::setControllerMappingsFile(std::string path) {
    impl_->mappingsFile = std::move(path);
}

int SdlPlatform::controllerCount() const {
    return static_cast<int>(impl_->pads.size());
}

std::vector<std::string> SdlPlatform::controllerNames() const {
    std::vector<std::string> names;
    for (const Pad& p : impl_->pads) {
        const char* n = SDL_GameControllerName(p.controller);
        names.emplace_back(n != nullptr ? n : "");
    }
    return names;
}

int SdlPlatform::helpOpenings() const {
    return impl_->helpOpenings;
}

void SdlPlatform::setClockScale(double scale) {
    Impl& s = *impl_;
    if (!(scale > 0) || scale > 1000) return;
    // The platform's time carries on from where it is.
    const std::int64_t now = s.nowMs();
    s.clockScale = scale;
    s.createdMs = steadyMs() - static_cast<std::int64_t>(now / scale);
}

void SdlPlatform::setTitle(std::string title) {
    impl_->title = std::move(title);
    if (impl_->window != nullptr) SDL_SetWindowTitle(impl_->window, impl_->title.c_str());
}

void SdlPlatform::setStartTime(TimeOfDay start) {
    Impl& s = *impl_;
    std::int64_t ms =
        ((static_cast<std::int64_t>(start.hours) * 60 + start.minutes) * 60 + start.seconds) *
            1000 +
        static_cast<std::int64_t>(start.hundredths) * 10;
    s.startMsOfDay = ((ms - s.nowMs()) % MsPerDay + MsPerDay) % MsPerDay;
    s.fixedStart = true;
}

void SdlPlatform::setMousePresent(bool present) {
    impl_->mousePresent = present;
    impl_->updateCursor();
}

void SdlPlatform::setShowSounds(const SoundCuePlacement& placement) {
    impl_->cues.enable(placement);
}

void SdlPlatform::placeShowSounds(const SoundCuePlacement& placement, bool on) {
    impl_->cues.place(placement);
    impl_->cues.setEnabled(on);
}

bool SdlPlatform::showSoundsOn() const {
    return impl_->cues.enabled();
}

void SdlPlatform::setBandShown(bool on) {
    if (impl_->window != nullptr) return; // the window keeps its size for its life
    impl_->bandOn = on;
}

bool SdlPlatform::bandShown() const {
    return impl_->bandOn;
}

Band* SdlPlatform::band() {
    return impl_->bandOn ? &impl_->windowBand : nullptr;
}

const BandLines& SdlPlatform::bandLines() const {
    return impl_->bandText;
}

void SdlPlatform::setAdditionCommands(controls::AdditionCommands* sink) {
    impl_->additions = sink;
}

void SdlPlatform::setExitThrows(bool on) {
    impl_->exitThrows = on;
}

void SdlPlatform::setPollHook(std::function<double()> hook) {
    impl_->hook = std::move(hook);
    impl_->hookNext = std::numeric_limits<double>::infinity();
}

void SdlPlatform::injectKey(int key) {
    impl_->injectedKeys.push_back(key);
    impl_->drainInjected();
}

void SdlPlatform::injectClick(int x, int y) {
    Impl& s = *impl_;
    if (!s.mousePresent) return;
    s.lastPressX = std::clamp(x, 0, Surface::MaxX);
    s.lastPressY = std::clamp(y, 0, Surface::MaxY);
    ++s.pressCount;
    ++s.inputSerial;
}

double SdlPlatform::wallSeconds() const {
    return static_cast<double>(impl_->nowMs()) / 1000.0;
}

const std::vector<std::string>& SdlPlatform::textLines() const {
    return impl_->textLines;
}

void SdlPlatform::pumpEvents() {
    if (!impl_->videoUp) return;
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0)
        impl_->handleEvent(e);
    impl_->drainInjected();
}

int SdlPlatform::waitingKeys() const {
    return impl_->keyCount;
}
int SdlPlatform::mouseCounter() const {
    return impl_->mouseCounter;
}
bool SdlPlatform::fullscreen() const {
    return impl_->isFullscreen;
}
int SdlPlatform::soundHz() const {
    return impl_->soundHz;
}
int SdlPlatform::presentCount() const {
    return impl_->presents;
}

SdlPlatform::Rect SdlPlatform::pageRect() const {
    Impl& s = *impl_;
    Rect r = s.outputRect();
    if (s.window == nullptr) return r;
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(s.window, &ww, &wh);
    s.outputSize(ow, oh);
    if (ow == ww && oh == wh) return r;
    return {r.x * ww / ow, r.y * wh / oh, r.w * ww / ow, r.h * wh / oh};
}

SdlPlatform::Rect SdlPlatform::bandRect() const {
    Impl& s = *impl_;
    Rect r = s.outputBandRect();
    if (s.window == nullptr || r.h == 0) return r;
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(s.window, &ww, &wh);
    s.outputSize(ow, oh);
    if (ow == ww && oh == wh) return r;
    return {r.x * ww / ow, r.y * wh / oh, r.w * ww / ow, r.h * wh / oh};
}

std::uint32_t SdlPlatform::windowId() const {
    return impl_->window != nullptr ? SDL_GetWindowID(impl_->window) : 0;
}

void SdlPlatform::setWindowSize(int width, int height) {
    if (impl_->window == nullptr) return;
    SDL_SetWindowSize(impl_->window, width, height);
    impl_->forceRedraw = true;
}

bool SdlPlatform::renderAndReadFrame(std::vector<std::uint32_t>& pixels, int& width, int& height) {
    Impl& s = *impl_;
    if (!s.canPresent() || !s.outputSize(width, height)) return false;
    pixels.assign(static_cast<std::size_t>(width) * height, 0);
    bool ok = false;
    if (s.useFramebuffer) {
        // The window's surface holds the frame shown, changed rows and all.
        s.renderFrame(true);
        s.showFrame();
        SDL_Surface* ws = s.frame;
        ok = ws != nullptr && ws->w == width && ws->h == height;
        if (ok && SDL_MUSTLOCK(ws)) ok = SDL_LockSurface(ws) == 0;
        if (ok) {
            ok = SDL_ConvertPixels(width, height, ws->format->format, ws->pixels, ws->pitch,
                                   SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4) == 0;
            if (SDL_MUSTLOCK(ws)) SDL_UnlockSurface(ws);
        }
    } else {
        s.renderFrame(true);
        ok = SDL_RenderReadPixels(s.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                  width * 4) == 0;
        SDL_RenderPresent(s.renderer);
    }
    s.markShown(true);
    return ok;
}

void SdlPlatform::setPresenter(Presenter presenter) {
    impl_->wantedPresenter = presenter;
}

SdlPlatform::Presenter SdlPlatform::presenter() const {
    return impl_->useFramebuffer ? Presenter::Framebuffer : Presenter::Renderer;
}

} // namespace vk
