// The window platform's present(): the shown page through the palette into
// the streaming texture, the whole-number scale, the linear fit and the
// present, on SDL's offscreen driver unless another is chosen.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "backends/sdl/FrameScaler.h"
#include "backends/sdl/SdlPlatform.h"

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

// A whole picture scaled on the CPU, as the framebuffer presenter draws a
// new screen: Args are the picture's size and whole factors.
void BM_FrameScalerWhole(benchmark::State& state) {
    vk::Surface page;
    drawSomething(page);
    std::array<std::uint32_t, 16> lut{};
    for (int i = 0; i < 16; ++i) {
        const vk::Rgb c = page.rgbOf(i);
        lut[static_cast<std::size_t>(i)] =
            (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
    }
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    vk::FrameScaler scaler;
    scaler.setGeometry(w, h, static_cast<int>(state.range(2)), static_cast<int>(state.range(3)));
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h);
    for (auto _ : state) {
        scaler.draw(page.pixels(0), lut, out.data(), w * 4, 0, h, 0, w);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameScalerWhole)
    ->Args({640, 480, 1, 2})
    ->Args({1280, 960, 2, 3})
    ->Args({1920, 1440, 3, 4})
    ->Unit(benchmark::kMicrosecond);

} // namespace
