// A window on a machine with no audio device: the sounds are shown by
// themselves, the band says so once, and the show-sounds key still toggles.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "backends/sdl/SdlPlatform.h"
#include "game/ShowSounds.h"

// SDL's offscreen video driver leaks a few kilobytes of its graphics
// libraries' strings by itself, from libraries already unloaded at exit, so
// they cannot be suppressed by name (as in the window platform's own tests).
extern "C" const char* __lsan_default_options() {
    return "detect_leaks=0";
}

namespace vk::test {
namespace {

void pressF8(SdlPlatform& platform) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = platform.windowId();
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = SDLK_F8;
    e.key.keysym.scancode = SDL_SCANCODE_F8;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    platform.pumpEvents();
}

TEST(ShowSoundsWindow, NoAudioDeviceShowsTheSoundsAndSaysSoOnce) {
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1); // nothing can be opened
    SdlPlatform platform;
    platform.setExitThrows(true);
    platform.setPresenter(SdlPlatform::Presenter::Renderer); // software, as the other window tests
    platform.setBandShown(true);
    platform.placeShowSounds(showSoundsPlacement(), false); // the player's setting: off
    std::string error;
    ASSERT_TRUE(platform.openGraphics(error)) << error;
    platform.pumpEvents();
    EXPECT_TRUE(platform.showSoundsOn());
    EXPECT_EQ(platform.bandLines().text(2), "No sound device: show sounds on");
    // The horn finds no device either: nothing more is said.
    platform.soundOn(awsHornHz);
    platform.soundOff();
    EXPECT_EQ(platform.bandLines().text(2), "No sound device: show sounds on");
    pressF8(platform);
    EXPECT_FALSE(platform.showSoundsOn());
    EXPECT_EQ(platform.bandLines().text(2), "Show sounds: off");
    platform.soundOn(awsHornHz);
    EXPECT_FALSE(platform.showSoundsOn()) << "switched off, it stays off";
    platform.soundOff();
    platform.closeGraphics();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// Large band text: the band is three times as tall at every scale, and the
// smallest window has room for it.
TEST(ShowSoundsWindow, LargeBandTextMakesTheBandTaller) {
    setenv("SDL_RENDER_DRIVER", "software", 1);
    SdlPlatform platform;
    platform.setExitThrows(true);
    platform.setPresenter(SdlPlatform::Presenter::Renderer);
    platform.setBandShown(true);
    platform.setBandLarge(true);
    std::string error;
    ASSERT_TRUE(platform.openGraphics(error)) << error;
    SDL_Window* w = SDL_GetWindowFromID(platform.windowId());
    int minW = 0, minH = 0;
    SDL_GetWindowMinimumSize(w, &minW, &minH);
    EXPECT_EQ(minW, 640);
    EXPECT_EQ(minH, 480 + 144);
    const struct {
        int w, h;
        SdlPlatform::Rect band;
    } cases[] = {{640, 624, {0, 480, 640, 144}}, {1280, 1248, {0, 960, 1280, 288}}};
    for (const auto& c : cases) {
        platform.setWindowSize(c.w, c.h);
        platform.pumpEvents();
        const SdlPlatform::Rect b = platform.bandRect();
        EXPECT_EQ(b.y, c.band.y) << c.w;
        EXPECT_EQ(b.w, c.band.w) << c.w;
        EXPECT_EQ(b.h, c.band.h) << c.w;
        EXPECT_EQ(platform.pageRect().h, c.band.y) << c.w;
    }
    platform.closeGraphics();
}

} // namespace
} // namespace vk::test
