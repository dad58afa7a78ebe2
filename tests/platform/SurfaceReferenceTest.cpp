// The surface against its slow reference (the straightforward drawing it
// replaced, kept in slow/): random programs of drawing calls, the same on
// both, must leave the same pages, the same skipped calls (draw counts), the
// same texts rasterised and the same rows marked written, after every call.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/Surface.h"
#include "slow/SlowSurface.h"

namespace vk {
namespace {

using Rng = std::mt19937_64;

int pick(Rng& rng, int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

bool chance(Rng& rng, int percent) {
    return pick(rng, 0, 99) < percent;
}

// a + b held to int, as a caller's sums would be.
int plus(int a, long long b) {
    return static_cast<int>(std::clamp<long long>(a + b, INT_MIN, INT_MAX));
}

// Coordinates that reach every clipping case: on the page, its edges, just
// off it, far off it and at the ends of int.
int coord(Rng& rng, int max) {
    const int k = pick(rng, 0, 99);
    if (k < 55) return pick(rng, -20, max + 20);
    if (k < 70) return pick(rng, 0, 3) * (max / 3) + pick(rng, -2, 2);
    if (k < 80) {
        const int edges[] = {0, max, -1, max + 1};
        return edges[pick(rng, 0, 3)];
    }
    if (k < 92) return (chance(rng, 50) ? 1 : -1) * pick(rng, 1000, 3'000'000);
    const int extremes[] = {INT_MIN, INT_MAX, INT_MIN + 1, INT_MAX - 1};
    return extremes[pick(rng, 0, 3)];
}

int radius(Rng& rng) {
    const int k = pick(rng, 0, 99);
    if (k < 60) return pick(rng, 0, 12);
    if (k < 75) return pick(rng, 13, 60);
    if (k < 82) return pick(rng, -3, -1);
    if (k < 92) return pick(rng, 100, 5000);
    const int huge[] = {INT_MAX, INT_MAX / 2, 1'000'000'000, 46341};
    return huge[pick(rng, 0, 3)];
}

int angle(Rng& rng) {
    const int k = pick(rng, 0, 99);
    if (k < 70) return pick(rng, -400, 760);
    if (k < 90) return 90 * pick(rng, -4, 8);
    const int extremes[] = {INT_MIN, INT_MAX, 360, -360};
    return extremes[pick(rng, 0, 3)];
}

std::string randomText(Rng& rng) {
    const int k = pick(rng, 0, 99);
    std::string t;
    const int length = k < 85 ? pick(rng, 0, 14) : pick(rng, 90, 130);
    for (int i = 0; i < length; ++i)
        t.push_back(static_cast<char>(chance(rng, 80) ? pick(rng, 32, 126) : pick(rng, 0, 255)));
    return t;
}

// A few labels drawn over and over in the same places, as the screens do, so
// that remembered texts are hit, missed and forgotten.
struct Label {
    int x, y;
    std::string text;
    int colour, size, h, v; // the state a screen sets before drawing it
};

const std::vector<Label>& labels() {
    static const std::vector<Label> all = [] {
        Rng rng(7);
        std::vector<Label> v;
        for (int i = 0; i < 40; ++i)
            v.push_back({pick(rng, -30, 660), pick(rng, -10, 360), randomText(rng),
                         pick(rng, 0, 15), pick(rng, 1, 2), pick(rng, 0, 2), pick(rng, 0, 2)});
        return v;
    }();
    return all;
}

// One drawing call, applied alike to either surface.
struct Op {
    int kind = 0;
    int v[8]{};
    std::string text;
    std::vector<Point> points;
};

enum Kind {
    ActivePage,
    VisualPage,
    Colour,
    BkColour,
    FillStyle,
    LineStyle,
    TextStyle,
    TextJustify,
    MoveTo,
    ClearDevice,
    PutPixel,
    Line,
    LineTo,
    Rectangle,
    Circle,
    PieSlice,
    FillPoly,
    Bar,
    OutText,
    OutTextXY,
    SkipIntact,
    Kinds
};

// Drawing calls weighted as a screen makes them: mostly bars, texts, lines
// and lamps, some state, rarely a clear or a switch of pages.
Op randomOp(Rng& rng, bool inGroup) {
    static const int weights[Kinds] = {2,  1, 6, 2, 5, 3, 4,  3, 2,  1, 4,
                                       10, 4, 4, 5, 9, 5, 10, 4, 16, 1};
    int total = 0;
    for (int w : weights)
        total += w;
    int k = pick(rng, 0, total - 1);
    Op op;
    for (op.kind = 0; k >= weights[op.kind]; ++op.kind)
        k -= weights[op.kind];
    if (inGroup && (op.kind == ClearDevice || op.kind == SkipIntact)) op.kind = Bar;
    auto x = [&] { return coord(rng, Surface::MaxX); };
    auto y = [&] { return coord(rng, Surface::MaxY); };
    switch (op.kind) {
    case ActivePage:
    case VisualPage:
        op.v[0] = chance(rng, 90) ? pick(rng, 0, 1) : pick(rng, -1, 2);
        break;
    case Colour:
    case BkColour:
        op.v[0] = chance(rng, 90) ? pick(rng, 0, 15) : pick(rng, -20, 40);
        break;
    case FillStyle:
        op.v[0] = pick(rng, 0, 3);
        op.v[1] = pick(rng, 0, 15);
        break;
    case LineStyle:
        op.v[0] = chance(rng, 60) ? 1 : chance(rng, 80) ? 3 : pick(rng, -1, 5);
        break;
    case TextStyle:
        op.v[0] = chance(rng, 80) ? pick(rng, 1, 2) : pick(rng, -1, 12);
        break;
    case TextJustify:
        op.v[0] = pick(rng, 0, 2);
        op.v[1] = pick(rng, 0, 2);
        break;
    case MoveTo:
    case PutPixel:
    case LineTo:
        op.v[0] = x();
        op.v[1] = y();
        op.v[2] = pick(rng, 0, 15);
        break;
    case Line:
    case Rectangle:
    case Bar:
        op.v[0] = x();
        op.v[1] = y();
        if (chance(rng, 60)) {
            // Most are short, near their first corner.
            op.v[2] = plus(op.v[0], pick(rng, -90, 90));
            op.v[3] = plus(op.v[1], pick(rng, -60, 60));
        } else {
            op.v[2] = x();
            op.v[3] = y();
        }
        break;
    case Circle:
    case PieSlice:
        op.v[0] = x();
        op.v[1] = y();
        op.v[2] = chance(rng, 50) ? 0 : angle(rng);
        op.v[3] = chance(rng, 50) ? plus(op.v[2], 360) : angle(rng);
        op.v[4] = radius(rng);
        break;
    case FillPoly: {
        const int n = chance(rng, 95) ? pick(rng, 0, 9) : pick(rng, 60, 70);
        const int cx = x(), cy = y();
        for (int i = 0; i < n; ++i) {
            if (chance(rng, 80))
                op.points.push_back({plus(cx, pick(rng, -50, 50)), plus(cy, pick(rng, -50, 50))});
            else
                op.points.push_back({x(), y()});
        }
        op.v[0] = chance(rng, 95) ? n : 0;
        break;
    }
    case OutText:
    case OutTextXY:
        if (chance(rng, 75)) {
            const Label& l = labels()[static_cast<std::size_t>(pick(rng, 0, 39))];
            op.v[0] = l.x;
            op.v[1] = l.y;
            op.text = l.text;
            // Mostly with the state it is always drawn with.
            op.v[2] = chance(rng, 85) ? 1 : 0;
            op.v[3] = l.colour;
            op.v[4] = l.size;
            op.v[5] = l.h;
            op.v[6] = l.v;
        } else {
            op.v[0] = x();
            op.v[1] = y();
            op.text = randomText(rng);
        }
        break;
    case SkipIntact:
        op.v[0] = chance(rng, 70) ? 1 : 0;
        break;
    default:
        break;
    }
    return op;
}

template <class S> void apply(S& s, const Op& op) {
    const int* v = op.v;
    switch (op.kind) {
    case ActivePage:
        s.setActivePage(v[0]);
        break;
    case VisualPage:
        s.setVisualPage(v[0]);
        break;
    case Colour:
        s.setColor(v[0]);
        break;
    case BkColour:
        s.setBkColor(v[0]);
        break;
    case FillStyle:
        s.setFillStyle(v[0], v[1]);
        break;
    case LineStyle:
        s.setLineStyle(0, 0, v[0]);
        break;
    case TextStyle:
        s.setTextStyle(0, 0, v[0]);
        break;
    case TextJustify:
        s.setTextJustify(static_cast<HJustify>(v[0]), static_cast<VJustify>(v[1]));
        break;
    case MoveTo:
        s.moveTo(v[0], v[1]);
        break;
    case ClearDevice:
        s.clearDevice();
        break;
    case PutPixel:
        s.putPixel(v[0], v[1], v[2]);
        break;
    case Line:
        s.line(v[0], v[1], v[2], v[3]);
        break;
    case LineTo:
        s.lineTo(v[0], v[1]);
        break;
    case Rectangle:
        s.rectangle(v[0], v[1], v[2], v[3]);
        break;
    case Circle:
        s.circle(v[0], v[1], v[4]);
        break;
    case PieSlice:
        s.pieSlice(v[0], v[1], v[2], v[3], v[4]);
        break;
    case FillPoly:
        s.fillPoly(v[0], op.points.empty() ? nullptr : op.points.data());
        break;
    case Bar:
        s.bar(v[0], v[1], v[2], v[3]);
        break;
    case OutText:
    case OutTextXY:
        if (v[2] != 0) {
            s.setColor(v[3]);
            s.setTextStyle(0, 0, v[4]);
            s.setTextJustify(static_cast<HJustify>(v[5]), static_cast<VJustify>(v[6]));
        }
        if (op.kind == OutTextXY) {
            s.outTextXY(v[0], v[1], op.text);
        } else {
            s.moveTo(v[0], v[1]);
            s.outText(op.text);
        }
        break;
    case SkipIntact:
        s.setSkipIntactDrawing(v[0] != 0);
        break;
    default:
        break;
    }
}

struct Pair {
    std::unique_ptr<Surface> fast = std::make_unique<Surface>();
    std::unique_ptr<slow::Surface> slow = std::make_unique<slow::Surface>();

    void apply(const Op& op) {
        vk::apply(*fast, op);
        vk::apply(*slow, op);
    }
};

// Everything a caller can see; the pages only where they may have changed.
::testing::AssertionResult same(const Pair& p, bool bothPages) {
    const Surface& f = *p.fast;
    const slow::Surface& s = *p.slow;
    if (f.drawCount() != s.drawCount())
        return ::testing::AssertionFailure()
               << "draw count " << f.drawCount() << " != " << s.drawCount();
    if (f.textsRasterised() != s.textsRasterised())
        return ::testing::AssertionFailure() << "texts rasterised";
    if (f.getX() != s.getX() || f.getY() != s.getY())
        return ::testing::AssertionFailure() << "position";
    if (f.activePage() != s.activePage() || f.visualPage() != s.visualPage())
        return ::testing::AssertionFailure() << "pages";
    for (int page = 0; page < 2; ++page) {
        if (!bothPages && page != f.activePage()) continue;
        const std::uint8_t* a = f.pixels(page);
        const std::uint8_t* b = s.pixels(page);
        if (std::memcmp(a, b, static_cast<std::size_t>(Surface::Width) * Surface::Height) == 0)
            continue;
        for (int i = 0;; ++i)
            if (a[i] != b[i])
                return ::testing::AssertionFailure()
                       << "page " << page << " differs first at (" << i % Surface::Width << ", "
                       << i / Surface::Width << "): " << int{a[i]} << " != " << int{b[i]};
    }
    return ::testing::AssertionSuccess();
}

// Rows marked written since the last take, taken on both.
::testing::AssertionResult sameRowsWritten(Pair& p, int page, int from, int to) {
    for (int row = from; row <= to; ++row) {
        const bool f = p.fast->takeRowWritten(page, row);
        const bool s = p.slow->takeRowWritten(page, row);
        if (f != s)
            return ::testing::AssertionFailure()
                   << "row " << row << " of page " << page << ": " << f << " != " << s;
    }
    return ::testing::AssertionSuccess();
}

// A run of drawing calls under a Group, its calls a function of its content
// (as the screens' groups are), so that a repeat can be skipped.
void groupRun(Pair& p, Rng& rng, int depth);

// quiet: percent of calls that redraw one of the labels as its screen
// would, mostly over itself, as a quiet tick does.
void step(Pair& p, Rng& rng, int depth, std::string& trace, int quiet = 0) {
    if (depth < 2 && chance(rng, depth == 0 ? 6 + quiet / 5 : 15)) {
        groupRun(p, rng, depth);
        return;
    }
    Op op = randomOp(rng, depth > 0);
    if (chance(rng, quiet)) {
        const Label& l = labels()[static_cast<std::size_t>(pick(rng, 0, 11))];
        op = {};
        op.kind = OutTextXY;
        op.v[0] = l.x;
        op.v[1] = l.y;
        op.text = l.text;
        op.v[2] = 1;
        op.v[3] = l.colour;
        op.v[4] = l.size;
        op.v[5] = l.h;
        op.v[6] = l.v;
    }
    trace = "op " + std::to_string(op.kind) + " (" + std::to_string(op.v[0]) + ", " +
            std::to_string(op.v[1]) + ", " + std::to_string(op.v[2]) + ", " +
            std::to_string(op.v[3]) + ", " + std::to_string(op.v[4]) + ") text of " +
            std::to_string(op.text.size());
    p.apply(op);
}

void groupRun(Pair& p, Rng& rng, int depth) {
    const int which = pick(rng, 0, 11);
    const int slot = chance(rng, 90) ? which % Surface::GroupSlots : pick(rng, -2, 20);
    const std::string content = which == 11 ? std::string(Surface::MaxMemoContent + 1, 'x')
                                            : "group " + std::to_string(which);
    Rng own(static_cast<std::uint64_t>(which) * 7919 + 1);
    if (chance(rng, 80)) {
        // The state this group is always drawn from.
        Op state;
        state.kind = FillStyle;
        state.v[0] = 1;
        state.v[1] = which;
        p.apply(state);
        state.kind = Colour;
        state.v[0] = 15 - which;
        p.apply(state);
        state.kind = LineStyle;
        state.v[0] = which % 3 == 0 ? 3 : 1;
        p.apply(state);
        state.kind = TextStyle;
        state.v[0] = 1 + which % 2;
        p.apply(state);
        state.kind = TextJustify;
        state.v[0] = which % 3;
        state.v[1] = 2;
        p.apply(state);
    }
    const Surface::Group fastGroup(*p.fast, slot, content);
    const slow::Surface::Group slowGroup(*p.slow, slot, content);
    EXPECT_EQ(fastGroup.skipped(), slowGroup.skipped());
    const int calls = pick(own, 1, 6);
    std::string trace;
    for (int i = 0; i < calls; ++i) {
        step(p, own, depth + 1, trace);
        ASSERT_TRUE(same(p, false)) << "in group " << which << " after " << trace;
    }
}

TEST(SurfaceMatchesReference, RandomDrawingLeavesTheSamePagesSkipsAndRowsWritten) {
    struct Run {
        std::uint64_t seed;
        int quiet;
    };
    for (const Run run : {Run{1, 0}, Run{2, 0}, Run{3, 50}, Run{4, 50}, Run{5, 85}, Run{6, 85}}) {
        SCOPED_TRACE("seed " + std::to_string(run.seed));
        Rng rng(run.seed);
        Pair p;
        std::string trace;
        for (int i = 0; i < 4000; ++i) {
            step(p, rng, 0, trace, run.quiet);
            ASSERT_TRUE(same(p, false)) << "call " << i << ": " << trace;
            // Taken after most calls, sometimes only after several.
            if (chance(rng, 60)) {
                ASSERT_TRUE(sameRowsWritten(p, 0, 0, Surface::MaxY))
                    << "call " << i << ": " << trace;
                ASSERT_TRUE(sameRowsWritten(p, 1, 0, Surface::MaxY))
                    << "call " << i << ": " << trace;
            }
            if (HasFatalFailure()) return;
        }
        ASSERT_TRUE(same(p, true));
        ASSERT_TRUE(sameRowsWritten(p, 0, 0, Surface::MaxY));
        ASSERT_TRUE(sameRowsWritten(p, 1, 0, Surface::MaxY));
    }
}

// Lines on their own, many more of them: every slope, both thicknesses, ends
// far off the page and at the ends of int, checked after each line.
TEST(SurfaceMatchesReference, LinesPixelForPixel) {
    Rng rng(11);
    Pair p;
    for (int i = 0; i < 20000; ++i) {
        Op op;
        op.kind = Line;
        const int shape = pick(rng, 0, 3);
        for (int k = 0; k < 4; ++k)
            op.v[k] = coord(rng, k % 2 == 0 ? Surface::MaxX : Surface::MaxY);
        if (shape == 0) {
            // Long and nearly flat or nearly steep from far away: the steps
            // skipped before the page are many.
            op.v[2] = pick(rng, -50, 700);
            op.v[3] = plus(op.v[1], pick(rng, -400, 400));
        }
        if (shape == 1) std::swap(op.v[0], op.v[1]);
        Op colour;
        colour.kind = Colour;
        colour.v[0] = 1 + i % 15;
        p.apply(colour);
        Op thick;
        thick.kind = LineStyle;
        thick.v[0] = chance(rng, 70) ? 1 : 3;
        p.apply(thick);
        p.apply(op);
        ASSERT_TRUE(same(p, false))
            << "line " << i << " (" << op.v[0] << ", " << op.v[1] << ") to (" << op.v[2] << ", "
            << op.v[3] << ") thickness " << thick.v[0];
        if (i % 500 == 499) {
            ASSERT_TRUE(sameRowsWritten(p, 0, 0, Surface::MaxY));
            Op clear;
            clear.kind = ClearDevice;
            p.apply(clear);
        }
    }
}

// Discs, sectors and rings at every size and place, over texts they may or
// may not reach, so that what they forget is checked as well as their pixels.
TEST(SurfaceMatchesReference, DiscsSectorsAndRings) {
    Rng rng(23);
    Pair p;
    for (int i = 0; i < 6000; ++i) {
        Op text;
        text.kind = OutTextXY;
        const Label& l = labels()[static_cast<std::size_t>(i % 40)];
        text.v[0] = l.x;
        text.v[1] = l.y;
        text.text = l.text;
        text.v[2] = 1;
        text.v[3] = l.colour;
        text.v[4] = l.size;
        text.v[5] = l.h;
        text.v[6] = l.v;
        p.apply(text);
        Op op;
        op.kind = chance(rng, 80) ? PieSlice : Circle;
        op.v[0] = coord(rng, Surface::MaxX);
        op.v[1] = coord(rng, Surface::MaxY);
        op.v[2] = chance(rng, 60) ? 0 : angle(rng);
        op.v[3] = chance(rng, 60) ? plus(op.v[2], 360 + pick(rng, 0, 2) * 360) : angle(rng);
        op.v[4] = radius(rng);
        Op style;
        style.kind = LineStyle;
        style.v[0] = chance(rng, 70) ? 1 : 3;
        p.apply(style);
        Op fill;
        fill.kind = FillStyle;
        fill.v[0] = pick(rng, 0, 1);
        fill.v[1] = pick(rng, 0, 15);
        p.apply(fill);
        Op colour;
        colour.kind = Colour;
        colour.v[0] = pick(rng, 0, 15);
        p.apply(colour);
        p.apply(op);
        ASSERT_TRUE(same(p, false))
            << "call " << i << ": (" << op.v[0] << ", " << op.v[1] << ") " << op.v[2] << " to "
            << op.v[3] << " radius " << op.v[4] << " thickness " << style.v[0];
        if (i % 300 == 299) {
            ASSERT_TRUE(sameRowsWritten(p, 0, 0, Surface::MaxY));
        }
    }
}

} // namespace
} // namespace vk
