#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "backends/sdl/SdlPlatform.h"

// SDL's offscreen video driver leaks a few kilobytes of its graphics
// libraries' strings by itself (a bare init and quit does), from libraries
// already unloaded at exit, so they cannot be suppressed by name.
extern "C" const char* __lsan_default_options() {
    return "detect_leaks=0";
}

namespace vk {
namespace {

// A window on SDL's offscreen driver (set by the test runner's environment).
class SdlWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The offscreen driver's GL surface keeps its first size, so the
        // frames of a resized window are read back from the software renderer.
        setenv("SDL_RENDER_DRIVER", "software", 1);
        platform.setExitThrows(true);
        std::string error;
        ASSERT_TRUE(platform.openGraphics(error)) << error;
        platform.setWindowSize(640, 480);
        platform.pumpEvents();
    }

    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

    void keyDown(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = KMOD_NONE,
                 bool repeat = false) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = platform.windowId();
        e.key.state = SDL_PRESSED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = scancode;
        e.key.keysym.mod = mod;
        push(e);
    }
    void keyUp(SDL_Keycode sym, SDL_Scancode scancode) {
        SDL_Event e{};
        e.type = SDL_KEYUP;
        e.key.windowID = platform.windowId();
        e.key.state = SDL_RELEASED;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = scancode;
        push(e);
    }
    void text(const char* t) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = platform.windowId();
        std::strncpy(e.text.text, t, sizeof e.text.text - 1);
        push(e);
    }
    // A printable key as the keyboard sends it: the key, then its character.
    void typeChar(char c) {
        SDL_Keycode sym = static_cast<SDL_Keycode>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        keyDown(sym, SDL_GetScancodeFromKey(sym));
        char t[2] = {c, 0};
        text(t);
        keyUp(sym, SDL_GetScancodeFromKey(sym));
    }
    void leftPress(int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.windowID = platform.windowId();
        e.button.button = button;
        e.button.state = SDL_PRESSED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        push(e);
    }
    void windowEvent(SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = platform.windowId();
        e.window.event = static_cast<Uint8>(id);
        push(e);
    }
    std::vector<int> readAll() {
        std::vector<int> keys;
        while (platform.keyWaiting())
            keys.push_back(platform.readKey());
        return keys;
    }
    void resize(int w, int h) {
        platform.setWindowSize(w, h);
        platform.pumpEvents();
        int ww = 0, wh = 0;
        SDL_GetWindowSize(SDL_GetWindowFromID(platform.windowId()), &ww, &wh);
        ASSERT_EQ(ww, w);
        ASSERT_EQ(wh, h);
    }

    SdlPlatform platform;
};

std::uint32_t argb(Rgb c) {
    return 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

TEST_F(SdlWindow, ShowsTheVisualPageThroughThePaletteAt4To3WithLetterbox) {
    Surface& s = platform.surface();
    s.setFillStyle(1, Blue);
    s.bar(0, 0, 319, 349);
    s.setFillStyle(1, Yellow);
    s.bar(320, 0, 639, 349);
    s.setActivePage(1);
    s.setFillStyle(1, Green);
    s.bar(0, 0, 639, 349);
    s.setActivePage(0);

    std::vector<std::uint32_t> frame;
    int w = 0, h = 0;
    ASSERT_TRUE(platform.renderAndReadFrame(frame, w, h));
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480); // 350 lines shown 480 high: the 4:3 screen
    auto at = [&](int x, int y) { return frame[static_cast<std::size_t>(y) * w + x]; };
    EXPECT_EQ(at(100, 10), argb(s.rgbOf(Blue)));
    EXPECT_EQ(at(100, 470), argb(s.rgbOf(Blue)));
    EXPECT_EQ(at(500, 240), argb(s.rgbOf(Yellow)));

    // A palette register write shows at once, without redrawing.
    s.setRgbPalette(s.colourRegister(Blue), 63, 0, 63);
    ASSERT_TRUE(platform.renderAndReadFrame(frame, w, h));
    EXPECT_EQ(at(100, 240), 0xFFFF00FFu);

    // The visual page is shown, whatever is drawn on.
    s.setVisualPage(1);
    ASSERT_TRUE(platform.renderAndReadFrame(frame, w, h));
    EXPECT_EQ(at(500, 240), argb(s.rgbOf(Green)));
    s.setVisualPage(0);

    // A wide window letterboxes: black bars left and right of a 4:3 picture.
    resize(1000, 480);
    ASSERT_TRUE(platform.renderAndReadFrame(frame, w, h));
    ASSERT_EQ(w, 1000);
    SdlPlatform::Rect r = platform.pageRect();
    EXPECT_EQ(r.x, 180);
    EXPECT_EQ(r.w, 640);
    EXPECT_EQ(at(100, 240), 0xFF000000u);
    EXPECT_EQ(at(900, 240), 0xFF000000u);
    EXPECT_EQ(at(300, 240), 0xFFFF00FFu);
    EXPECT_EQ(at(700, 240), argb(s.rgbOf(Yellow)));

    // A large window keeps the pixels crisp: the edge between two colours
    // is not blurred at a whole-number scale.
    resize(1920, 1440);
    ASSERT_TRUE(platform.renderAndReadFrame(frame, w, h));
    int blended = 0;
    for (int x = 900; x < 1020; ++x) {
        std::uint32_t c = at(x, 700);
        if (c != 0xFFFF00FFu && c != argb(s.rgbOf(Yellow))) ++blended;
    }
    EXPECT_LE(blended, 1);
}

TEST_F(SdlWindow, KeysArriveAsTheGameReadsThem) {
    keyDown(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    typeChar('a');
    typeChar('Y');
    keyDown(SDLK_RETURN, SDL_SCANCODE_RETURN);
    keyDown(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER);
    keyDown(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
    typeChar(' ');
    keyDown(SDLK_F2, SDL_SCANCODE_F2); // no character: ignored
    keyDown(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);
    text("\xc3\xa9"); // not ASCII: ignored
    keyUp(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);
    EXPECT_EQ(readAll(), (std::vector<int>{27, 'a', 'Y', 13, 13, 8, ' '}));
}

TEST_F(SdlWindow, FullScreenTogglesReachTheGameAsNoKey) {
    ASSERT_FALSE(platform.fullscreen());
    keyDown(SDLK_F11, SDL_SCANCODE_F11);
    platform.pumpEvents();
    EXPECT_TRUE(platform.fullscreen());
    keyDown(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
    platform.pumpEvents();
    EXPECT_FALSE(platform.fullscreen());
    EXPECT_FALSE(platform.keyWaiting());
}

TEST_F(SdlWindow, AtMostSixteenKeysWait) {
    for (char c : std::string("abcdefghijklmnopqrst"))
        typeChar(c);
    platform.pumpEvents();
    EXPECT_EQ(platform.waitingKeys(), SdlPlatform::KeyBufferSize);
    std::vector<int> keys = readAll();
    EXPECT_EQ(std::string(keys.begin(), keys.end()), "abcdefghijklmnop");
    // Scripted keys are not lost to the buffer: they wait for room.
    for (char c : std::string("0123456789ABCDEFGHIJ"))
        platform.injectKey(c);
    keys = readAll();
    EXPECT_EQ(std::string(keys.begin(), keys.end()), "0123456789ABCDEFGHIJ");
}

TEST_F(SdlWindow, AHeldKeyRepeatsUntilReleased) {
    keyDown(SDLK_x, SDL_SCANCODE_X);
    text("x");
    // The system's own repeats are not passed on: the PC pace is ours.
    keyDown(SDLK_x, SDL_SCANCODE_X, KMOD_NONE, true);
    text("x");
    platform.pumpEvents();
    EXPECT_EQ(platform.waitingKeys(), 1);
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    while (std::chrono::steady_clock::now() < until)
        platform.sleepMs(20);
    int held = platform.waitingKeys();
    EXPECT_GE(held, 2); // repeating after the typematic delay
    EXPECT_LE(held, 7); // and at the PC's rate, not faster
    keyUp(SDLK_x, SDL_SCANCODE_X);
    platform.pumpEvents();
    held = platform.waitingKeys();
    until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < until)
        platform.sleepMs(20);
    EXPECT_EQ(platform.waitingKeys(), held);
    for (int key : readAll())
        EXPECT_EQ(key, 'x');
}

TEST_F(SdlWindow, CannotBeMadeSmallerThanTheReadableMinimum) {
    SDL_Window* w = SDL_GetWindowFromID(platform.windowId());
    ASSERT_NE(w, nullptr);
    int minW = 0, minH = 0;
    SDL_GetWindowMinimumSize(w, &minW, &minH);
    EXPECT_EQ(minW, SdlPlatform::MinWindowWidth);
    EXPECT_EQ(minH, SdlPlatform::MinWindowHeight);
    EXPECT_GE(SdlPlatform::MinWindowWidth, 640);
    EXPECT_GE(SdlPlatform::MinWindowHeight, 480);
    struct Case {
        int w, h;
    };
    for (const Case& c : {Case{320, 240}, Case{639, 479}, Case{100, 900}, Case{900, 100}}) {
        platform.setWindowSize(c.w, c.h);
        platform.pumpEvents();
        int ww = 0, wh = 0;
        SDL_GetWindowSize(w, &ww, &wh);
        EXPECT_EQ(ww, std::max(c.w, SdlPlatform::MinWindowWidth)) << c.w << "x" << c.h;
        EXPECT_EQ(wh, std::max(c.h, SdlPlatform::MinWindowHeight)) << c.w << "x" << c.h;
    }
}

TEST_F(SdlWindow, ClicksArriveInPagePixelsAtAnyWindowSize) {
    ASSERT_TRUE(platform.mouseReset());
    struct Case {
        int windowW, windowH;
        int x, y;         // window pixels
        int pageX, pageY; // expected
    };
    const Case cases[] = {
        {640, 480, 0, 0, 0, 0},
        {640, 480, 320, 240, 320, 175},
        {640, 480, 639, 479, 639, 349},
        {1280, 960, 640, 480, 320, 175},
        {1280, 960, 1279, 959, 639, 349},
        {1280, 960, 941, 521, 470, 189}, // 941/2, 521*350/960
        {1000, 480, 180, 0, 0, 0},       // letterboxed: the picture starts at x 180
        {1000, 480, 500, 240, 320, 175},
        {1000, 480, 20, 100, 0, 72}, // in the bar: held at the screen's edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.windowW) + "x" + std::to_string(c.windowH) + " at " +
                     std::to_string(c.x) + "," + std::to_string(c.y));
        resize(c.windowW, c.windowH);
        leftPress(c.x, c.y);
        MousePresses m = platform.mousePresses();
        EXPECT_EQ(m.count, 1);
        EXPECT_EQ(m.x, c.pageX);
        EXPECT_EQ(m.y, c.pageY);
    }
    // Presses between two queries count, with the last position; other
    // buttons are not presses of the left one.
    resize(640, 480);
    leftPress(10, 10);
    leftPress(20, 20, SDL_BUTTON_RIGHT);
    leftPress(100, 200);
    MousePresses m = platform.mousePresses();
    EXPECT_EQ(m.count, 2);
    EXPECT_EQ(m.x, 100);
    EXPECT_EQ(m.y, 145); // 200 * 350 / 480 = 145.8
    EXPECT_EQ(platform.mousePresses().count, 0);

    // A press the player made before the game reset the driver (at its
    // start-up) is no click for its first prompt.
    leftPress(10, 10);
    platform.pumpEvents();
    ASSERT_TRUE(platform.mouseReset());
    EXPECT_EQ(platform.mousePresses().count, 0);
}

TEST_F(SdlWindow, CursorFollowsTheDriversCounter) {
    platform.mouseReset();
    EXPECT_EQ(platform.mouseCounter(), -1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    platform.mouseShow();
    platform.mouseShow();
    EXPECT_EQ(platform.mouseCounter(), 0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    platform.mouseHide();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);

    // Without a mouse driver no press is ever reported.
    platform.setMousePresent(false);
    EXPECT_FALSE(platform.mouseReset());
    leftPress(10, 10);
    EXPECT_EQ(platform.mousePresses().count, 0);
}

TEST_F(SdlWindow, CloseDuringARunIsTheQuitCommandAndASecondOneEnds) {
    platform.setCloseMeansQuit(true);
    windowEvent(SDL_WINDOWEVENT_CLOSE);
    ASSERT_TRUE(platform.keyWaiting());
    EXPECT_EQ(platform.readKey(), 'Q');
    windowEvent(SDL_WINDOWEVENT_CLOSE);
    try {
        platform.keyWaiting();
        FAIL() << "a second close did not end the program";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.code, 0);
    }
    EXPECT_EQ(platform.windowId(), 0u); // the window went first
}

TEST_F(SdlWindow, ShowSoundsLightsTheRingInTheFrameAndPresentsItUnasked) {
    SoundCuePlacement cues;
    cues.hornHz = 440;
    cues.ringX = 320;
    cues.ringY = 175;
    cues.ringRadius = 20;
    cues.noteX = 500;
    cues.noteY = 100;
    platform.setShowSounds(cues);
    const Surface& page = platform.surface();
    const std::vector<std::uint8_t> before(page.pixels(0), page.pixels(0) + 640 * 350);
    std::vector<std::uint32_t> frame;
    int w = 0, h = 0;
    // Page (342, 175), on the ring's outer band, is frame (342, 240).
    auto ringPixel = [&] {
        EXPECT_TRUE(platform.renderAndReadFrame(frame, w, h));
        return frame[static_cast<std::size_t>(240) * w + 342];
    };
    EXPECT_EQ(ringPixel(), 0xFF000000u);

    platform.present();
    int presents = platform.presentCount();
    platform.soundOn(440);
    platform.sleepMs(40); // nothing drawn: the cue alone asks for a frame
    EXPECT_GT(platform.presentCount(), presents);
    EXPECT_EQ(ringPixel(), argb(page.rgbOf(Yellow)));

    presents = platform.presentCount();
    platform.soundOff();
    platform.sleepMs(40);
    EXPECT_GT(platform.presentCount(), presents);
    EXPECT_EQ(ringPixel(), 0xFF000000u);
    // The game's page never held the cue.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), page.pixels(0)));
}

TEST_F(SdlWindow, CloseOutsideARunEndsAtOnce) {
    platform.setCloseMeansQuit(false);
    windowEvent(SDL_WINDOWEVENT_CLOSE);
    EXPECT_THROW(platform.sleepMs(10), ProgramExit);
}

TEST_F(SdlWindow, SleepWakesAtOnceForInput) {
    std::thread presser([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = platform.windowId();
        std::strcpy(e.text.text, "k");
        SDL_PushEvent(&e);
    });
    auto start = std::chrono::steady_clock::now();
    platform.sleepMs(10000);
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    presser.join();
    EXPECT_LT(took, 5.0); // far short of the ten seconds asked for
    EXPECT_EQ(platform.readKey(), 'k');
}

TEST_F(SdlWindow, TimeOfDayIsLocalOrRunsOnFromAGivenStart) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    TimeOfDay t = platform.timeOfDay();
    int got = t.hours * 3600 + t.minutes * 60 + t.seconds;
    int want = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    EXPECT_LE(std::abs(got - want) % (24 * 3600 - 2), 2);
    EXPECT_GE(t.hundredths, 0);
    EXPECT_LE(t.hundredths, 99);

    platform.setStartTime({10, 59, 59, 95});
    t = platform.timeOfDay();
    EXPECT_TRUE((t.hours == 10 && t.minutes == 59) || (t.hours == 11 && t.minutes == 0));
    platform.sleepMs(100);
    t = platform.timeOfDay();
    EXPECT_EQ(t.hours, 11);
    EXPECT_EQ(t.minutes, 0);
}

TEST_F(SdlWindow, SpeakerOnAndOff) {
    platform.soundOn(440);
    EXPECT_EQ(platform.soundHz(), 440);
    platform.sleepMs(30);
    platform.soundOff();
    EXPECT_EQ(platform.soundHz(), 0);
    platform.sleepMs(30);
}

// A screen drawn in steps, as a run draws one, each step presented when a
// platform is given: a background, text, a thick needle moved, a palette
// register changed, a bar over part of it, the other page shown and back.
void drawInSteps(Surface& s, SdlPlatform* presentEach) {
    auto step = [&] {
        if (presentEach != nullptr) presentEach->present();
    };
    for (int i = 0; i < 16; ++i) {
        s.setFillStyle(1, i);
        s.bar(i * 40, 0, i * 40 + 39, 349);
    }
    step();
    s.setColor(White);
    s.outTextXY(101, 57, "12:34:56");
    step();
    s.setColor(LightRed);
    s.setLineStyle(0, 0, 3);
    s.line(570, 270, 550, 250);
    step();
    s.setColor(White);
    s.line(570, 270, 550, 250);
    s.setColor(LightRed);
    s.line(570, 270, 595, 255);
    s.setLineStyle(0, 0, 1);
    step();
    s.setActivePage(1);
    s.setFillStyle(1, Green);
    s.bar(0, 0, 639, 349);
    s.setVisualPage(1);
    step();
    s.setVisualPage(0);
    s.setActivePage(0);
    step();
    s.setRgbPalette(s.colourRegister(Cyan), 63, 20, 5);
    step();
    s.setFillStyle(1, Black);
    s.bar(0, 340, 639, 349);
    step();
    s.bar(333, 0, 333, 349);
    s.putPixel(639, 0, Yellow);
    step();
    s.putPixel(0, 349, LightGreen);
    s.putPixel(320, 175, LightGreen);
    step();
}

class SdlPresenter : public ::testing::TestWithParam<SdlPlatform::Presenter> {
protected:
    void SetUp() override { setenv("SDL_RENDER_DRIVER", "software", 1); }
    void open(SdlPlatform& platform, int width, int height) {
        platform.setExitThrows(true);
        platform.setPresenter(GetParam());
        std::string error;
        ASSERT_TRUE(platform.openGraphics(error)) << error;
        ASSERT_EQ(platform.presenter(), GetParam());
        platform.setWindowSize(width, height);
        platform.pumpEvents();
    }
};

// Only the changed rows reach the texture or the window's surface, so a
// screen built up frame by frame must end as the same frame as one drawn
// at once, at a whole-number scale and at one that is not. The last steps
// change a few rows each, single rows and single pixels among them.
TEST_P(SdlPresenter, FramesOfChangedRowsEndAsAFreshFrame) {
    for (auto [width, height] : {std::pair{1000, 750}, std::pair{1280, 960}}) {
        SCOPED_TRACE(::testing::Message() << width << "x" << height);
        std::vector<std::uint32_t> stepped, fresh;
        int w = 0, h = 0;
        {
            SdlPlatform platform;
            open(platform, width, height);
            drawInSteps(platform.surface(), &platform);
            ASSERT_TRUE(platform.renderAndReadFrame(stepped, w, h));
        }
        {
            SdlPlatform platform;
            open(platform, width, height);
            drawInSteps(platform.surface(), nullptr);
            ASSERT_TRUE(platform.renderAndReadFrame(fresh, w, h));
        }
        ASSERT_EQ(w, width);
        ASSERT_EQ(stepped.size(), fresh.size());
        EXPECT_TRUE(stepped == fresh);
    }
}

TEST_P(SdlPresenter, AFrameWhosePixelsDidNotChangeIsNotPresented) {
    SdlPlatform platform;
    open(platform, 800, 600);
    Surface& s = platform.surface();
    s.setFillStyle(1, Blue);
    s.bar(10, 10, 200, 100);
    platform.present();
    const int presents = platform.presentCount();
    // Drawn again over itself: drawing happened, no pixel changed.
    s.setSkipIntactDrawing(false);
    s.bar(10, 10, 200, 100);
    platform.present();
    platform.sleepMs(60);
    EXPECT_EQ(platform.presentCount(), presents);
    s.putPixel(300, 200, Yellow);
    platform.sleepMs(60);
    EXPECT_EQ(platform.presentCount(), presents + 1);
}

INSTANTIATE_TEST_SUITE_P(Both, SdlPresenter,
                         ::testing::Values(SdlPlatform::Presenter::Renderer,
                                           SdlPlatform::Presenter::Framebuffer),
                         [](const auto& info) {
                             return info.param == SdlPlatform::Presenter::Renderer
                                        ? std::string("Renderer")
                                        : std::string("Framebuffer");
                         });

// The framebuffer's CPU scaling gives the picture the renderer gives, fit,
// letterbox and all, to within the rounding of a linear filter.
TEST(SdlPresenters, TheFramebufferShowsThePictureTheRendererShows) {
    setenv("SDL_RENDER_DRIVER", "software", 1);
    for (auto [width, height] : {std::pair{1000, 750}, std::pair{1280, 960}, std::pair{900, 800}}) {
        SCOPED_TRACE(::testing::Message() << width << "x" << height);
        std::vector<std::uint32_t> frames[2];
        const SdlPlatform::Presenter ways[2] = {SdlPlatform::Presenter::Renderer,
                                                SdlPlatform::Presenter::Framebuffer};
        int w = 0, h = 0;
        for (int i = 0; i < 2; ++i) {
            SdlPlatform platform;
            platform.setExitThrows(true);
            platform.setPresenter(ways[i]);
            std::string error;
            ASSERT_TRUE(platform.openGraphics(error)) << error;
            platform.setWindowSize(width, height);
            platform.pumpEvents();
            drawInSteps(platform.surface(), nullptr);
            ASSERT_TRUE(platform.renderAndReadFrame(frames[i], w, h));
        }
        ASSERT_EQ(frames[0].size(), frames[1].size());
        int worst = 0;
        for (std::size_t i = 0; i < frames[0].size(); ++i) {
            for (int shift = 0; shift <= 24; shift += 8) {
                const int d = std::abs(static_cast<int>((frames[0][i] >> shift) & 255) -
                                       static_cast<int>((frames[1][i] >> shift) & 255));
                worst = std::max(worst, d);
            }
        }
        EXPECT_LE(worst, 4);
    }
}

TEST(SdlLatencyLog, APressIsLoggedAtTheFirstPresentThatChangesTheWatchedArea) {
    setenv("SDL_RENDER_DRIVER", "software", 1);
    char path[] = "/tmp/velkrane-latency-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    setenv("VELKRANE_LATENCY_LOG", path, 1);
    setenv("VELKRANE_LATENCY_AREA", "540,240,60,60", 1);
    auto lineCount = [&] {
        std::FILE* f = std::fopen(path, "r");
        int n = 0;
        for (int c = 0; f != nullptr && (c = std::fgetc(f)) != EOF;)
            n += c == '\n';
        if (f != nullptr) std::fclose(f);
        return n;
    };
    {
        SdlPlatform platform;
        platform.setExitThrows(true);
        std::string error;
        ASSERT_TRUE(platform.openGraphics(error)) << error;
        unsetenv("VELKRANE_LATENCY_LOG");
        unsetenv("VELKRANE_LATENCY_AREA");
        platform.present();
        auto press = [&](SDL_Keycode sym) {
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.windowID = platform.windowId();
            e.key.state = SDL_PRESSED;
            e.key.keysym.sym = sym;
            ASSERT_EQ(SDL_PushEvent(&e), 1);
            platform.pumpEvents();
        };
        Surface& s = platform.surface();
        press(SDLK_PERIOD);
        s.putPixel(10, 10, White); // elsewhere: not the frame that shows the press
        platform.present();
        EXPECT_EQ(lineCount(), 0);
        s.putPixel(570, 270, LightRed);
        platform.present();
        s.putPixel(571, 270, LightRed); // no press waits for this one
        platform.present();
        press(SDLK_COMMA); // never shown before the window closes
        platform.closeGraphics();
    }
    std::FILE* f = std::fopen(path, "r");
    ASSERT_NE(f, nullptr);
    char line[200];
    std::vector<std::string> lines;
    while (std::fgets(line, sizeof line, f) != nullptr)
        lines.emplace_back(line);
    std::fclose(f);
    std::remove(path);
    ASSERT_EQ(lines.size(), 2u);
    unsigned at = 0, shown = 0, latency = 0;
    ASSERT_EQ(std::sscanf(lines[0].c_str(), "key=. event_ms=%u shown_ms=%u latency_ms=%u", &at,
                          &shown, &latency),
              3)
        << lines[0];
    EXPECT_EQ(latency, shown - at);
    EXPECT_LT(latency, 5000u);
    EXPECT_EQ(lines[1].rfind("key=, event_ms=", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find("latency_ms=unseen"), std::string::npos) << lines[1];
}

TEST(SdlStartup, FailureGivesSdlsOwnMessage) {
    const char* saved = std::getenv("SDL_VIDEODRIVER");
    std::string keep = saved != nullptr ? saved : "";
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    std::string message;
    {
        SdlPlatform platform;
        EXPECT_FALSE(platform.openGraphics(message));
    }
    if (saved != nullptr) {
        setenv("SDL_VIDEODRIVER", keep.c_str(), 1);
    } else {
        unsetenv("SDL_VIDEODRIVER");
    }
    EXPECT_FALSE(message.empty());
    EXPECT_NE(message.find("no-such-driver"), std::string::npos) << message;
}

} // namespace
} // namespace vk
