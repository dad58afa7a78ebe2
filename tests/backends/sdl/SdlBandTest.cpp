// The band under the picture: where it sits at each size, what a click in it
// does (nothing for the game), the additions' keys, and how it looks.

#include <gtest/gtest.h>

#include <SDL.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/desktop/BandCoach.h"
#include "backends/sdl/SdlPlatform.h"
#include "image/PngImage.h"

namespace vk {
namespace {

namespace fs = std::filesystem;
using controls::Command;

void openWith(SdlPlatform& platform, SdlPlatform::Presenter presenter, int width, int height) {
    setenv("SDL_RENDER_DRIVER", "software", 1);
    platform.setExitThrows(true);
    platform.setPresenter(presenter);
    platform.setBandShown(true);
    std::string error;
    ASSERT_TRUE(platform.openGraphics(error)) << error;
    platform.setWindowSize(width, height);
    platform.pumpEvents();
}

class SdlBand : public ::testing::Test {
protected:
    void SetUp() override { openWith(platform, SdlPlatform::Presenter::Renderer, 640, 528); }

    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    void key(SDL_Keycode sym) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = platform.windowId();
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
        push(e);
        e.type = SDL_KEYUP;
        e.key.state = SDL_RELEASED;
        push(e);
    }
    void leftPress(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.windowID = platform.windowId();
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = SDL_PRESSED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        push(e);
    }
    void resize(int w, int h) {
        platform.setWindowSize(w, h);
        platform.pumpEvents();
    }

    SdlPlatform platform;
};

bool sameRect(const SdlPlatform::Rect& a, const SdlPlatform::Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
std::string text(const SdlPlatform::Rect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" +
           std::to_string(r.h);
}

TEST_F(SdlBand, SitsUnderThePictureAtEveryWholeScaleAndSetsTheMinimumWindow) {
    SDL_Window* w = SDL_GetWindowFromID(platform.windowId());
    int minW = 0, minH = 0;
    SDL_GetWindowMinimumSize(w, &minW, &minH);
    EXPECT_EQ(minW, 640);
    EXPECT_EQ(minH, 528);
    struct Case {
        int w, h;
        SdlPlatform::Rect picture, band;
    };
    const Case cases[] = {
        {640, 528, {0, 0, 640, 480}, {0, 480, 640, 48}},
        {1280, 1056, {0, 0, 1280, 960}, {0, 960, 1280, 96}},
        {1000, 528, {180, 0, 640, 480}, {180, 480, 640, 48}},    // letterboxed left and right
        {640, 700, {0, 86, 640, 480}, {0, 566, 640, 48}},        // and above and below
        {1920, 1080, {304, 0, 1312, 984}, {304, 984, 1312, 96}}, // full HD: fits above the band
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        resize(c.w, c.h);
        EXPECT_TRUE(sameRect(platform.pageRect(), c.picture)) << text(platform.pageRect());
        EXPECT_TRUE(sameRect(platform.bandRect(), c.band)) << text(platform.bandRect());
    }
    // Smaller than the minimum is refused, the band and all.
    platform.setWindowSize(640, 480);
    platform.pumpEvents();
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w, &ww, &wh);
    EXPECT_EQ(wh, 528);
}

// A click in the band is for the band: the game's mouse driver never hears
// of it, so no prompt (and no recording) sees it. A click in the letterbox is
// still held at the page's edge, as the driver holds the pointer.
TEST_F(SdlBand, AClickInTheBandReachesNoPromptAndTheLetterboxStillClamps) {
    ASSERT_TRUE(platform.mouseReset());
    struct Case {
        int windowW, windowH, x, y;
        int count, pageX, pageY;
    };
    const Case cases[] = {
        {640, 528, 320, 500, 0, 0, 0},     // the band
        {640, 528, 0, 480, 0, 0, 0},       // its first row
        {640, 528, 639, 527, 0, 0, 0},     // its last pixel
        {640, 528, 320, 479, 1, 320, 349}, // the picture's last row
        {640, 700, 320, 600, 0, 0, 0},     // the band, letterboxed
        {640, 700, 320, 20, 1, 320, 0},    // the bar above: held at the top
        {640, 700, 320, 690, 1, 320, 349}, // the bar below the band: held at the bottom
        {1000, 528, 100, 500, 1, 0, 349},  // the bar beside the band
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.windowW) + "x" + std::to_string(c.windowH) + " at " +
                     std::to_string(c.x) + "," + std::to_string(c.y));
        resize(c.windowW, c.windowH);
        leftPress(c.x, c.y);
        platform.pumpEvents();
        const MousePresses m = platform.mousePresses();
        EXPECT_EQ(m.count, c.count);
        if (c.count > 0) {
            EXPECT_EQ(m.x, c.pageX);
            EXPECT_EQ(m.y, c.pageY);
        }
        EXPECT_FALSE(platform.keyWaiting());
    }
}

class Sink : public controls::AdditionCommands {
public:
    void onCommand(Command c) override { got.push_back(c); }
    std::vector<Command> got;
};

// The additions' keys go to their sink at every prompt and never into the
// key buffer the game (and the recorder) reads; show sounds is the window's.
TEST_F(SdlBand, AdditionKeysGoToTheSinkAndNeverToTheGame) {
    Sink sink;
    platform.setAdditionCommands(&sink);
    platform.placeShowSounds(SoundCuePlacement{440, 100, 100, 10, 200, 200}, false);
    for (Prompt p : {Prompt::Cab, Prompt::Number, Prompt::AnyKey}) {
        sink.got.clear();
        PromptScope scope(platform, p);
        for (SDL_Keycode k :
             {SDLK_F2, SDLK_F3, SDLK_F4, SDLK_F5, SDLK_F6, SDLK_F7, SDLK_F8, SDLK_F9, SDLK_F10})
            key(k);
        platform.pumpEvents();
        EXPECT_EQ(platform.waitingKeys(), 0);
        const std::vector<Command> want = {Command::Coach,   Command::SaySpeed,  Command::SaySignal,
                                           Command::SayStop, Command::SayTime,   Command::SayAgain,
                                           Command::Debrief, Command::LessonHint};
        EXPECT_EQ(sink.got, want);
    }
    // F8 three times over the three prompts: on, off, on.
    EXPECT_TRUE(platform.showSoundsOn());
    key(SDLK_F8);
    platform.pumpEvents();
    EXPECT_FALSE(platform.showSoundsOn());
    EXPECT_EQ(platform.bandLines().text(2), "Show sounds: off"); // the notice says so
    // Without a sink the keys still do nothing for the game.
    platform.setAdditionCommands(nullptr);
    key(SDLK_F2);
    platform.pumpEvents();
    EXPECT_EQ(platform.waitingKeys(), 0);
}

// A notice clears itself after its hold; switching the coach off clears only
// the coach's own words.
TEST_F(SdlBand, ANoticeGoesAfterItsHoldAndAClearTakesOnlyItsOwnLine) {
    Band* band = platform.band();
    ASSERT_NE(band, nullptr);
    platform.setClockScale(100);
    band->show(BandSource::Lesson, "Lesson 2: brake early for the stop", 0);
    band->show(BandSource::Notice, "Recording to run.rec", Band::NoticeMs);
    band->clear(BandSource::Coach); // the lesson's text is not the coach's
    EXPECT_EQ(platform.bandLines().text(1), "Lesson 2: brake early for the stop");
    platform.sleepMs(4000);
    EXPECT_EQ(platform.bandLines().text(2), "Recording to run.rec");
    platform.sleepMs(1500);
    EXPECT_EQ(platform.bandLines().text(2), "");
    band->clear(BandSource::Lesson);
    EXPECT_EQ(platform.bandLines().text(1), "");
    // Longer text is cut to the band's width.
    band->show(BandSource::Coach, std::string(200, 'x'), 0);
    EXPECT_EQ(platform.bandLines().text(1).size(), static_cast<std::size_t>(Band::Columns));
}

TEST(SdlBandOff, ThePlatformHasNoBandUnlessAskedAndKeepsItsGeometry) {
    setenv("SDL_RENDER_DRIVER", "software", 1);
    SdlPlatform platform;
    platform.setExitThrows(true);
    std::string error;
    ASSERT_TRUE(platform.openGraphics(error)) << error;
    EXPECT_EQ(platform.band(), nullptr);
    platform.setBandShown(true); // too late: the window keeps its size for its life
    EXPECT_EQ(platform.band(), nullptr);
    platform.setWindowSize(640, 480);
    platform.pumpEvents();
    EXPECT_TRUE(sameRect(platform.pageRect(), {0, 0, 640, 480}));
    EXPECT_EQ(platform.bandRect().h, 0);
}

// What the shots compare: a page of the game's kind with the band's lines.
void drawScene(SdlPlatform& platform) {
    Surface& s = platform.surface();
    s.setFillStyle(1, Cyan);
    s.bar(0, 0, 639, 174);
    s.setFillStyle(1, Green);
    s.bar(0, 175, 639, 349);
    s.setColor(White);
    s.outTextXY(8, 8, "Kings Cross - Peterborough");
    // The coach's line as the game writes it.
    coach::Advice advice;
    advice.valid = true;
    std::snprintf(advice.text.data(), advice.text.size(),
                  "Power to 85 until mile 14.2, then coast");
    advice.forecastSeconds = -35;
    advice.kwhSoFar = 41;
    advice.kwhPlanned = 40;
    platform.band()->show(BandSource::Coach, app::bandCoachLine(advice));
    platform.band()->show(BandSource::Points, "+2 recovering from late start", Band::NoticeMs);
}

std::vector<std::uint8_t> toRgb(const std::vector<std::uint32_t>& argb) {
    std::vector<std::uint8_t> rgb;
    rgb.reserve(argb.size() * 3);
    for (std::uint32_t p : argb) {
        rgb.push_back(static_cast<std::uint8_t>(p >> 16));
        rgb.push_back(static_cast<std::uint8_t>(p >> 8));
        rgb.push_back(static_cast<std::uint8_t>(p));
    }
    return rgb;
}

bool writeRgbPng(const std::string& path, int w, int h, const std::vector<std::uint8_t>& rgb) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGB;
    const int ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), w * 3, nullptr);
    png_image_free(&image);
    return ok != 0;
}

// The window with the band, against the reviewed image; the framebuffer's
// strip (drawn on the CPU, and again only where it changed) is the
// renderer's to the pixel.
TEST(SdlBandShot, TheWindowWithTheBandMatchesItsReviewedImageWithEitherPresenter) {
    const fs::path ref = fs::path(VELKRANE_REFERENCE_DIR) / "sdl" / "band_640x528.png";
    std::vector<std::uint32_t> frames[2];
    int w = 0, h = 0;
    const SdlPlatform::Presenter ways[2] = {SdlPlatform::Presenter::Renderer,
                                            SdlPlatform::Presenter::Framebuffer};
    for (int i = 0; i < 2; ++i) {
        SdlPlatform platform;
        openWith(platform, ways[i], 640, 528);
        platform.band()->show(BandSource::Coach, "something else first");
        platform.band()->show(BandSource::Notice, "and a notice", Band::NoticeMs);
        ASSERT_TRUE(platform.renderAndReadFrame(frames[i], w, h));
        drawScene(platform);
        ASSERT_TRUE(platform.renderAndReadFrame(frames[i], w, h));
        ASSERT_EQ(w, 640);
        ASSERT_EQ(h, 528);
    }
    const std::vector<std::uint8_t> shot = toRgb(frames[0]);
    const char* update = std::getenv("VELKRANE_UPDATE_REFERENCES");
    if (update != nullptr && std::string(update) == "1") {
        fs::create_directories(ref.parent_path());
        ASSERT_TRUE(writeRgbPng(ref.string(), w, h, shot));
        std::cout << "[reference] wrote " << ref << " - look at it before committing it\n";
    } else {
        int rw = 0, rh = 0;
        std::vector<std::uint8_t> expected;
        ASSERT_TRUE(readPng(ref.string(), rw, rh, expected)) << ref;
        EXPECT_EQ(rw, w);
        EXPECT_EQ(rh, h);
        const bool same = shot == expected;
        if (!same) writeRgbPng("band_640x528.actual.png", w, h, shot);
        EXPECT_TRUE(same) << "the window differs from " << ref << " (see band_640x528.actual.png)";
    }
    // The band's rows, from either presenter.
    const std::size_t from = static_cast<std::size_t>(480) * w;
    EXPECT_TRUE(std::equal(frames[0].begin() + static_cast<std::ptrdiff_t>(from), frames[0].end(),
                           frames[1].begin() + static_cast<std::ptrdiff_t>(from)));
}

} // namespace
} // namespace vk
