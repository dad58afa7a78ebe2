// Costs of the software surface's primitives at the sizes the cab screen uses.
#include <benchmark/benchmark.h>
#include <memory>
#include <string>

#include "platform/Surface.h"

namespace {

std::unique_ptr<vk::Surface> makeSurface() {
    auto s = std::make_unique<vk::Surface>();
    s->clearDevice();
    return s;
}

// A full redraw's worth of work: clear, a thousand lines, a hundred texts.
void BM_ClearLinesAndTexts(benchmark::State& state) {
    auto s = makeSurface();
    const std::string text = "Approaching permanent speed restriction";
    for (auto _ : state) {
        s->clearDevice();
        for (int i = 0; i < 1000; ++i) {
            s->setColor(1 + i % 15);
            s->line((i * 37) % 640, (i * 11) % 350, (i * 53 + 200) % 640, (i * 29 + 100) % 350);
        }
        for (int i = 0; i < 100; ++i) {
            s->setColor(1 + i % 15);
            s->outTextXY((i * 7) % 320, (i * 13) % 340, text);
        }
        benchmark::DoNotOptimize(s->pixels(0));
    }
}
BENCHMARK(BM_ClearLinesAndTexts)->Unit(benchmark::kMicrosecond);

// Text at the two sizes the game uses, a new colour every time so that each
// call draws: the figure is characters a second.
void BM_Text(benchmark::State& state) {
    auto s = makeSurface();
    s->setTextStyle(0, 0, static_cast<int>(state.range(0)));
    const std::string text = "Next timing point due at 12:34:56  MP";
    int i = 0;
    for (auto _ : state) {
        s->setColor(1 + (++i % 15));
        s->outTextXY(8, 100, text);
        benchmark::DoNotOptimize(s->pixels(0));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Text)->Arg(1)->Arg(2);

void BM_ThickLine(benchmark::State& state) {
    auto s = makeSurface();
    s->setLineStyle(0, 0, 3);
    int i = 0;
    for (auto _ : state) {
        s->setColor(++i & 15);
        s->line(470, 270, 449, 249); // a controller needle
        benchmark::DoNotOptimize(s->pixels(0));
    }
}
BENCHMARK(BM_ThickLine);

// The status panel erases a text line with a bar before each rewrite.
void BM_Bar(benchmark::State& state) {
    auto s = makeSurface();
    const int height = static_cast<int>(state.range(0));
    int i = 0;
    for (auto _ : state) {
        s->setFillStyle(1, ++i & 15);
        s->bar(0, 0, 639, height - 1);
        benchmark::DoNotOptimize(s->pixels(0));
    }
}
BENCHMARK(BM_Bar)->Arg(10)->Arg(350);

// The AWS dial: a disc and the ten sectors of its acknowledged pattern.
void BM_PieSlice(benchmark::State& state) {
    auto s = makeSurface();
    for (auto _ : state) {
        s->setFillStyle(1, vk::Black);
        s->setColor(vk::Black);
        s->pieSlice(520, 210, 0, 360, 20);
        s->setFillStyle(1, vk::Yellow);
        for (int i = 1; i <= 10; ++i)
            s->pieSlice(520, 210, 36 * i - 18, 36 * i, 20);
        benchmark::DoNotOptimize(s->pixels(0));
    }
}
BENCHMARK(BM_PieSlice)->Unit(benchmark::kMicrosecond);

void BM_LargePieSlice(benchmark::State& state) {
    auto s = makeSurface();
    s->setFillStyle(1, vk::Yellow);
    for (auto _ : state) {
        s->pieSlice(320, 175, 30, 300, 200);
        benchmark::DoNotOptimize(s->pixels(0));
    }
}
BENCHMARK(BM_LargePieSlice)->Unit(benchmark::kMicrosecond);

// The lineside view's erase: a tall, narrow bar, redrawn as the signal nears.
void BM_TallBar(benchmark::State& state) {
    auto s = makeSurface();
    int i = 0;
    for (auto _ : state) {
        s->setFillStyle(1, ++i & 15);
        s->bar(40, 95, 120, 210);
        benchmark::DoNotOptimize(s->pixels(0));
    }
}
BENCHMARK(BM_TallBar);

// A signal lamp: a small whole disc in one colour.
void BM_Lamp(benchmark::State& state) {
    auto s = makeSurface();
    int i = 0;
    for (auto _ : state) {
        const int colour = ++i & 15;
        s->setColor(colour);
        s->setFillStyle(1, colour);
        s->pieSlice(100, 120, 0, 360, 4);
        benchmark::DoNotOptimize(s->pixels(0));
    }
}
BENCHMARK(BM_Lamp);

// A text drawn again over itself: found remembered and skipped.
void BM_TextIntact(benchmark::State& state) {
    auto s = makeSurface();
    const std::string text = "Next timing point due at 12:34:56  MP";
    s->setColor(vk::White);
    for (auto _ : state) {
        s->outTextXY(8, 100, text);
        benchmark::DoNotOptimize(s->pixels(0));
    }
}
BENCHMARK(BM_TextIntact);

// Lines that start far off the page: the steps before it are skipped, not walked.
void BM_FarLine(benchmark::State& state) {
    auto s = makeSurface();
    int i = 0;
    for (auto _ : state) {
        s->setColor(++i & 15);
        s->line(-2000000, -1000000, 600, 300);
        benchmark::DoNotOptimize(s->pixels(0));
    }
}
BENCHMARK(BM_FarLine);

void BM_FillPoly(benchmark::State& state) {
    auto s = makeSurface();
    const vk::Point arm[] = {{60, 150}, {0, 150}, {8, 158}, {0, 166}, {60, 166}, {60, 150}};
    s->setFillStyle(1, vk::Red);
    for (auto _ : state) {
        s->fillPoly(6, arm);
        benchmark::DoNotOptimize(s->pixels(0));
    }
}
BENCHMARK(BM_FillPoly);

} // namespace
