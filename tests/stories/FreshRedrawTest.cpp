// Whole autopilot runs with the speed graph key pressed at random ticks: after
// every tick the cab, brought up to date element by element, must look as a
// fresh redraw of the same state on a second screen does. The game means to
// leave a few things behind, and exactly these are allowed:
//  - the milepost block (milepost, location, miles from and to the stops, line
//    name) is drawn again only when the train has moved on more than 0.03 mile
//    (or the next timing point changed): it shows the state of its last
//    drawing, never more than 0.03 mile back;
//  - the lineside view is rebuilt only when the signal index, its aspect or
//    its post height changes: it shows the state of its last rebuild (the
//    boards at the sizes they had then; a signal that came into sight at the
//    post height of a rebuild just out of sight waits for the next height);
//  - the route-ahead strip with the approach band and the graph area is drawn
//    only when the strip is placed anew: it shows the state of that drawing
//    (the kind of graph, an approach's boards), with the train marker and the
//    speed trace of every tick since drawn over it;
//  - a needle moved by painting it in the face colour leaves the edge of the
//    dial's black wedge white (see wedgeWhitenedByANeedle).
// An element that lags shows exactly the fresh redraw of the state at its
// last drawing: when the game says it drew it, or its rule says it had to (an
// invalidation by the key or a stop's report draws everything).

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "display/LinesideView.h"
#include "image/PngImage.h"
#include "stories/Story.h"
#include "support/FreshCab.h"
#include "support/ScratchDir.h"

namespace vk::test {
namespace {

struct Box {
    int x1, y1, x2, y2;
    bool holds(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

constexpr std::array<Box, 4> milepostBlock{{
    {442, 150, 522, 159}, // milepost
    {120, 164, 420, 174}, // location
    {360, 178, 420, 197}, // miles from and to the stops
    {532, 150, 639, 159}, // line name
}};
constexpr Box linesideView{0, 145, 80, 260};
constexpr Box stripAndGraph{0, 0, 639, 140};
constexpr int trackRow = 30;

bool inMilepostBlock(int x, int y) {
    for (const Box& b : milepostBlock)
        if (b.holds(x, y)) return true;
    return false;
}

// Watches a run from its input polls: the first poll after a tick sees the
// tick's state and the cab it left, before any key of the wait is handled.
class RedrawWatch {
public:
    // Pictures of a failing tick go to `pictures`.
    RedrawWatch(unsigned seed, std::string pictures) : rng_(seed), pictures_(std::move(pictures)) {}

    bool onPoll(Story& story) {
        if (story.ticks().size() == ticksSeen_) return false;
        ticksSeen_ = story.ticks().size();
        compare(story);
        if (std::uniform_int_distribution<int>(0, 9)(rng_) == 0) {
            story.press('G');
            keyPressed_ = true;
        }
        return false;
    }

    int ticksCompared = 0;
    int ticksWithTrace = 0;
    int keyPresses = 0;
    int failures = 0;

private:
    void compare(Story& story) {
        const SimState& s = story.state();
        const Surface& shown = story.platform().surface();
        const Surface& fresh = fresh_.draw(s);
        std::shared_ptr<const Surface> copy; // one copy a tick, shared by the snapshots
        auto snapshot = [&] {
            if (!copy) copy = std::make_shared<const Surface>(fresh);
            return copy;
        };

        // The final stop ends the run without a report or a redraw.
        const bool invalidated =
            first_ || keyPressed_ || (s.currentStopIndex != lastStop_ && !s.quitRequested);
        if (keyPressed_) ++keyPresses;
        keyPressed_ = false;
        lastStop_ = s.currentStopIndex;
        first_ = false;

        // A lagging element was drawn in this tick when the game says it
        // drew it (its last-shown values changed) or when its rule says it
        // had to: a drawing the game skipped then shows as a difference.
        const std::array<double, 2> milepostShown{s.lastMilepostPos, s.lastTimingPosShown};
        const bool milepostDue =
            s.trainPosition > milepostDrawnAt_ + 0.03 || s.nextTimingPos != milepostTimingPos_;
        if (invalidated || milepostDue || milepostShown != milepostShown_) {
            milepostShown_ = milepostShown;
            milepost_ = snapshot();
            milepostDrawnAt_ = s.trainPosition;
            milepostTimingPos_ = s.nextTimingPos;
        }
        const std::array<int, 5> viewShown{s.lastSignalIndexShown, s.lastAspectShown,
                                           s.lastSignalSize, s.lastLineSpeedBoardSize,
                                           s.lastSlackBoardSize};
        // The post height: two thirds of the nearness for a colour light,
        // ten more than it for a semaphore.
        const int d = signalDistanceStep(s);
        const std::array<int, 3> viewRule{s.nextSignalIndex, s.signalAspect,
                                          s.nextSignalType <= 14 ? 2 * d / 3 : d + 10};
        if (invalidated || viewShown != viewShown_ || viewRule != viewRule_) {
            viewShown_ = viewShown;
            viewRule_ = viewRule;
            view_ = snapshot();
        }
        const std::array<double, 5> stripKey{s.lastStripStart, s.lastStripSpan,
                                             static_cast<double>(s.lastStopKindShown), s.stripStart,
                                             s.stripSpan};
        if (invalidated || stripKey != stripKey_) {
            stripKey_ = stripKey;
            strip_ = std::make_unique<Surface>(fresh); // the trace is drawn on
            stripTrace_ = fresh_.state().traceActive;
        } else if (stripTrace_) {
            // This tick's piece of the speed trace.
            strip_->setLineStyle(0, 0, 1);
            strip_->setColor(White);
            strip_->line(penX_, penY_, s.tracePenX, s.tracePenY);
        }
        penX_ = s.tracePenX;
        penY_ = s.tracePenY;

        ++ticksCompared;
        if (stripTrace_) ++ticksWithTrace;

        std::string problem;
        if (s.traceActive != stripTrace_) problem += "graph of the wrong kind; ";
        problem += differences(shown, fresh);

        if (problem.empty()) return;
        if (++failures <= 3) {
            ADD_FAILURE() << "tick " << ticksSeen_ << " at mile " << s.trainPosition
                          << ", display mode " << int(s.displayMode) << ", stop kind "
                          << int(s.stopKind) << ", graph " << (s.speedGraphOn ? "on" : "off")
                          << ": " << problem;
            std::filesystem::create_directories(pictures_);
            const std::string name = pictures_ + "/tick" + std::to_string(ticksSeen_);
            writePagePng(shown, shown.activePage(), name + "-shown.png");
            writePagePng(fresh, fresh.activePage(), name + "-fresh.png");
        }
    }

    // Every pixel against what it should show: the fresh redraw, or in a
    // lagging element the redraw of its last drawing.
    std::string differences(const Surface& shown, const Surface& fresh) const {
        const std::uint8_t* a = shown.pixels(shown.activePage());
        const std::uint8_t* f = fresh.pixels(fresh.activePage());
        const std::uint8_t* m = milepost_->pixels(milepost_->activePage());
        const std::uint8_t* v = view_->pixels(view_->activePage());
        const std::uint8_t* st = strip_->pixels(strip_->activePage());
        int count = 0;
        std::string listed;
        for (int y = 0; y < Surface::Height; ++y)
            for (int x = 0; x < Surface::Width; ++x) {
                const std::size_t i = static_cast<std::size_t>(y * Surface::Width + x);
                int expected = f[i];
                if (inMilepostBlock(x, y)) {
                    expected = m[i];
                } else if (linesideView.holds(x, y)) {
                    expected = v[i];
                } else if (stripAndGraph.holds(x, y)) {
                    expected = st[i];
                    // The train marker is where the present state puts it,
                    // and the track is whole where it was at the drawing.
                    if (y == trackRow && f[i] == LightRed)
                        expected = LightRed;
                    else if (y == trackRow && st[i] == LightRed)
                        expected = White;
                }
                if (a[i] == expected || wedgeWhitenedByANeedle(x, y, a[i], expected)) continue;
                if (count++ < 4)
                    listed += " (" + std::to_string(x) + "," + std::to_string(y) + ") is " +
                              std::to_string(a[i]) + ", not " + std::to_string(expected) + ";";
            }
        if (count == 0) return {};
        return std::to_string(count) + " pixels differ:" + listed + " ";
    }

    std::mt19937 rng_;
    std::string pictures_;
    FreshCab fresh_;
    std::size_t ticksSeen_ = 0;
    bool first_ = true;
    bool keyPressed_ = false;
    int lastStop_ = 0;
    std::array<double, 2> milepostShown_{};
    double milepostDrawnAt_ = 0;
    double milepostTimingPos_ = 0;
    std::shared_ptr<const Surface> milepost_;
    std::array<int, 5> viewShown_{};
    std::array<int, 3> viewRule_{};
    std::shared_ptr<const Surface> view_;
    std::array<double, 5> stripKey_{};
    std::unique_ptr<Surface> strip_;
    bool stripTrace_ = false;
    int penX_ = 0, penY_ = 0;
};

struct RunCase {
    int service;
    int power;
    TimeOfDay start;
    unsigned seed;
};

std::string caseName(const RunCase& c) {
    return "Service" + std::to_string(c.service) + "Power" + std::to_string(c.power) + "Seed" +
           std::to_string(c.seed);
}

class FreshRedraw : public ::testing::TestWithParam<RunCase> {};

TEST_P(FreshRedraw, EveryTickLooksAsAFreshRedrawOfItsState) {
    const RunCase& c = GetParam();
    const std::string pictures = std::filesystem::current_path().string() + "/" + caseName(c);
    ScratchDir dir("fresh-redraw-" + std::to_string(c.service) + std::to_string(c.power) + "-" +
                   std::to_string(c.seed));
    Story story(c.start, run::AutopilotPlan{c.service, c.power, 6});
    story.autopilotFromStart();
    auto watch = std::make_unique<RedrawWatch>(c.seed, pictures);
    story.hook = [&](Story& st) { return watch->onPoll(st); };

    const run::Outcome outcome = story.run();
    std::cout << "service " << c.service << " power " << c.power << ": " << story.summary()
              << "; ticks compared " << watch->ticksCompared << " (" << watch->ticksWithTrace
              << " with the speed trace), speed graph key pressed " << watch->keyPresses << " times"
              << std::endl;
    RecordProperty("ticksCompared", watch->ticksCompared);

    EXPECT_EQ(outcome.kind, run::Outcome::Kind::Completed) << story.summary();
    EXPECT_EQ(watch->failures, 0);
    EXPECT_GT(watch->ticksCompared, 500);
    EXPECT_GT(watch->ticksWithTrace, 0) << "the trace was never on the screen";
    EXPECT_GT(watch->keyPresses, 20);
}

std::string paramName(const ::testing::TestParamInfo<RunCase>& info) {
    return caseName(info.param);
}

// Every service with each power it allows.
const RunCase cases[] = {
    {1, 1, {6, 0, 0, 0}, 1},   {2, 1, {12, 0, 0, 0}, 2},   {3, 1, {21, 7, 33, 0}, 3},
    {3, 2, {8, 54, 35, 0}, 4}, {4, 1, {15, 45, 10, 0}, 5}, {4, 2, {23, 59, 30, 0}, 6},
};

INSTANTIATE_TEST_SUITE_P(AllServices, FreshRedraw, ::testing::ValuesIn(cases), paramName);

} // namespace
} // namespace vk::test
