// The window platform's present(): the shown page through the palette into
// the streaming texture, the whole-number scale, the linear fit and the
// present, on SDL's offscreen driver unless another is chosen.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/sdl/SdlPlatform.h"

namespace {

void drawSomething(vk::Surface& s) {
    for (int i = 0; i < 16; ++i) {
        s.setFillStyle(1, i);
        s.bar(i * 40, 0, i * 40 + 39, 349);
    }
    s.setColor(vk::White);
    s.outTextXY(10, 10, "Kings Cross - Peterborough");
}

// Args: window width, height, and 0 for the platform's own choice of
// presenter, 1 for the renderer, 2 for the window's framebuffer. Each
// iteration changes one pixel, so it measures a frame of a few changed rows.
void BM_SdlPresent(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    vk::SdlPlatform platform;
    platform.setPresenter(static_cast<vk::SdlPlatform::Presenter>(state.range(2)));
    std::string error;
    if (!platform.openGraphics(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    platform.setWindowSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    platform.pumpEvents();
    drawSomething(platform.surface());
    int colour = 0;
    for (auto _ : state) {
        colour = (colour + 1) & 15; // a new colour each time, so each frame changes
        platform.surface().putPixel(0, 0, colour);
        platform.present();
    }
    state.SetItemsProcessed(state.iterations());
    platform.closeGraphics();
}
BENCHMARK(BM_SdlPresent)
    ->Args({640, 480, 0})
    ->Args({1280, 960, 0})
    ->Args({1920, 1440, 0})
    ->Args({1280, 960, 1})
    ->Args({1280, 960, 2})
    ->Unit(benchmark::kMicrosecond);

} // namespace
