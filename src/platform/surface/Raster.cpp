#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "platform/surface/SurfaceInternals.h"

namespace vk {

namespace {

using raster::I64;

// Vertical radius that makes a circle of this radius look round.
I64 verticalRadius(I64 r) {
    return (r * 775 + 500) / 1000;
}

// Half-width of the filled ellipse with radii rx, ry at row offset k from its
// centre, or -1 where the row misses it. Half a pixel is added to each radius
// so that small discs come out round rather than pointed.
I64 halfWidth(I64 k, I64 rx, I64 ry) {
    if (rx < 0 || ry < 0 || k < 0 || k > ry) return -1;
    const double t = static_cast<double>(k) / (static_cast<double>(ry) + 0.5);
    const double w = (static_cast<double>(rx) + 0.5) * std::sqrt(std::max(0.0, 1.0 - t * t));
    return static_cast<I64>(std::floor(w));
}

struct Direction {
    double c = 1.0, s = 0.0;
};

// cos and sin of a whole number of degrees, exact at the right angles.
Direction directionOf(I64 degrees) {
    I64 d = degrees % 360;
    if (d < 0) d += 360;
    switch (d) {
    case 0:
        return {1.0, 0.0};
    case 90:
        return {0.0, 1.0};
    case 180:
        return {-1.0, 0.0};
    case 270:
        return {0.0, -1.0};
    default: {
        const double a = static_cast<double>(d) * std::numbers::pi / 180.0;
        return {std::cos(a), std::sin(a)};
    }
    }
}

// (2 * lo * m + n) divided by 2 * n, for 0 <= lo, m <= n <= 2^34: the
// minor-axis offset at step lo. Split in halves of lo so that every
// partial product fits in 64 bits.
struct Step {
    I64 q = 0, r = 0;
};
Step stepAt(I64 lo, I64 m, I64 n) {
    using U64 = std::uint64_t;
    const U64 twoN = 2 * static_cast<U64>(n), twoM = 2 * static_cast<U64>(m);
    const U64 a = static_cast<U64>(lo);
    if (a == 0) return {0, n};
    if (a < (U64{1} << 30) && twoM < (U64{1} << 32)) {
        const U64 num = a * twoM + static_cast<U64>(n);
        return {static_cast<I64>(num / twoN), static_cast<I64>(num % twoN)};
    }
    const U64 high = a >> 16, low = a & 0xFFFF;
    const U64 t = high * twoM;
    const U64 rest = ((t % twoN) << 16) + low * twoM + static_cast<U64>(n);
    return {static_cast<I64>(((t / twoN) << 16) + rest / twoN), static_cast<I64>(rest % twoN)};
}

// Visits the outline pixels of an ellipse row by row: fn(y, xFrom, xTo)
// with xFrom..xTo on the page's scale, both halves separately.
template <class Fn> void ellipseOutline(I64 cx, I64 cy, I64 rx, I64 ry, int thickness, Fn fn) {
    if (rx < 0 || ry < 0) return;
    const I64 extra = thickness == 3 ? 1 : 0;
    const I64 oy = ry + extra;
    const I64 top = std::max<I64>(cy - oy, 0);
    const I64 bottom = std::min<I64>(cy + oy, Surface::MaxY);
    for (I64 y = top; y <= bottom; ++y) {
        const I64 k = y < cy ? cy - y : y - cy;
        I64 outer, inner;
        if (extra) {
            // A ring three pixels wide about the nominal outline.
            outer = halfWidth(k, rx + 1, ry + 1);
            inner = (rx >= 2 && ry >= 2) ? halfWidth(k, rx - 2, ry - 2) : -1;
        } else {
            // Each row runs out to where the next row outwards ends, so
            // the outline stays connected on its steep parts.
            outer = halfWidth(k, rx, ry);
            inner = halfWidth(k + 1, rx, ry);
        }
        if (outer < 0) continue;
        const I64 from = std::min(inner + 1, outer);
        fn(y, cx + from, cx + outer);
        fn(y, cx - outer, cx - from);
    }
}

// A whole disc and its outline, worked out once for each distance k from
// the centre row and drawn on both rows at that distance: the same
// spans, row for row, as a sector of a full turn.
template <class Out>
void discSpans(I64 cx, I64 cy, I64 r, I64 ry, int thickness, std::uint8_t fill, std::uint8_t c,
               Out& out) {
    const bool thick = thickness == 3;
    // A thin outline lies inside the disc's own rows: in the disc's
    // colour it would change nothing.
    const bool outlineHidden = !thick && c == fill;
    const I64 oy = ry + (thick ? 1 : 0);
    const I64 top = std::max<I64>(cy - oy, 0);
    const I64 bottom = std::min<I64>(cy + oy, Surface::MaxY);
    if (top > bottom) return;
    const I64 kTop = cy - top, kBottom = bottom - cy; // either may be negative
    const I64 kLo = (kTop >= 0 && kBottom >= 0) ? 0 : std::min(std::abs(kTop), std::abs(kBottom));
    const I64 kHi = std::max(std::abs(kTop), std::abs(kBottom));
    I64 next = halfWidth(kLo, r, ry);
    for (I64 k = kLo; k <= kHi; ++k) {
        const I64 hw = next;
        next = halfWidth(k + 1, r, ry);
        I64 outer, inner;
        if (thick) {
            outer = halfWidth(k, r + 1, ry + 1);
            inner = (r >= 2 && ry >= 2) ? halfWidth(k, r - 2, ry - 2) : -1;
        } else {
            outer = hw;
            inner = next;
        }
        const I64 from = std::min(inner + 1, outer);
        auto row = [&](I64 y) {
            if (y < top || y > bottom) return;
            if (hw >= 0) out(y, cx - hw, cx + hw, fill);
            if (outer >= 0 && !outlineHidden) {
                out(y, cx + from, cx + outer, c);
                out(y, cx - outer, cx - from, c);
            }
        };
        row(cy - k);
        if (k != 0) row(cy + k);
    }
}

// A sector between two angles (degrees, anticlockwise from 3 o'clock),
// measured on the round circle the ellipse stands for.
struct Wedge {
    bool full = false;
    bool empty = false;
    bool reflex = false; // more than half a turn
    Direction a, b;
    double sx = 1.0, sy = 1.0; // maps a pixel offset onto the round circle

    // Anticlockwise of the start ray, and clockwise of the end ray. Each
    // is monotonic along a row, which spanInside relies on.
    bool afterStart(I64 dx, I64 dy) const {
        const double vx = static_cast<double>(dx) * sx;
        const double vy = static_cast<double>(-dy) * sy;
        return a.c * vy - a.s * vx >= 0;
    }
    bool beforeEnd(I64 dx, I64 dy) const {
        const double vx = static_cast<double>(dx) * sx;
        const double vy = static_cast<double>(-dy) * sy;
        return vx * b.s - vy * b.c >= 0;
    }
};

struct Range {
    I64 lo = 0, hi = -1; // empty when lo > hi
};

// The part of [lo, hi] where a predicate that changes at most once along
// the row holds, found by bisection.
template <class Pred> static Range monotoneRange(I64 lo, I64 hi, Pred holds) {
    if (lo > hi) return {};
    const bool first = holds(lo), last = holds(hi);
    if (first && last) return {lo, hi};
    if (!first && !last) return {};
    I64 yes = first ? lo : hi, no = first ? hi : lo;
    while (yes - no > 1 || no - yes > 1) {
        const I64 mid = yes + (no - yes) / 2;
        (holds(mid) ? yes : no) = mid;
    }
    return first ? Range{lo, yes} : Range{yes, hi};
}

// Paints the pixels of row y, x0..x1, that lie inside the wedge.
template <class Out>
void wedgeSpan(const Wedge& w, I64 cx, I64 cy, I64 y, I64 x0, I64 x1, std::uint8_t c, Out& out) {
    x0 = std::max<I64>(x0, 0);
    x1 = std::min<I64>(x1, Surface::MaxX);
    if (x0 > x1 || w.empty) return;
    if (w.full) {
        out(y, x0, x1, c);
        return;
    }
    const I64 dy = y - cy;
    const Range p = monotoneRange(x0 - cx, x1 - cx, [&](I64 dx) { return w.afterStart(dx, dy); });
    const Range q = monotoneRange(x0 - cx, x1 - cx, [&](I64 dx) { return w.beforeEnd(dx, dy); });
    if (w.reflex) {
        out(y, cx + p.lo, cx + p.hi, c);
        out(y, cx + q.lo, cx + q.hi, c);
    } else {
        out(y, cx + std::max(p.lo, q.lo), cx + std::min(p.hi, q.hi), c);
    }
}

} // namespace

// A Bresenham-style line: along the major axis every step is a pixel; the
// minor coordinate is the exact rounding of the ideal line, so any step
// can be computed directly and only the steps on the page are walked.
// Thickness 3 adds the neighbours on either side across the minor axis.
void SurfaceInternals::line(I64 x1, I64 y1, I64 x2, I64 y2, std::uint8_t c, int thickness) {
    const I64 dx = x2 - x1, dy = y2 - y1;
    const I64 adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const bool xMajor = adx >= ady;
    const I64 n = xMajor ? adx : ady;
    const I64 m = xMajor ? ady : adx;
    const I64 a1 = xMajor ? x1 : y1;
    const I64 b1 = xMajor ? y1 : x1;
    const I64 sa = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const I64 sb = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const I64 aMax = xMajor ? Surface::MaxX : Surface::MaxY;
    const int half = thickness == 3 ? 1 : 0;

    if (n == 0) {
        for (int o = -half; o <= half; ++o) {
            if (xMajor)
                plot(a1, b1 + o, c);
            else
                plot(b1 + o, a1, c);
        }
        return;
    }
    I64 lo = sa > 0 ? -a1 : a1 - aMax;
    I64 hi = sa > 0 ? aMax - a1 : a1;
    lo = std::max<I64>(lo, 0);
    hi = std::min<I64>(hi, n);
    if (lo > hi) return;
    const I64 twoN = 2 * n;
    const Step start = stepAt(lo, m, n);
    if (half == 0) {
        // The common thin line: its pixels on the page run from one end
        // of a stretch of steps to the other, so their rows are one range
        // and their box is the box of the first and last; only when a
        // remembered box meets that box are the pixels walked again.
        const I64 bMax = xMajor ? Surface::MaxY : Surface::MaxX;
        const I64 strideA = xMajor ? 1 : Surface::Width;
        const I64 strideB = xMajor ? Surface::Width : 1;
        const I64 twoM = 2 * m;
        // The minor coordinate only moves one way, so once on the page
        // (in b) the line stays on it until it leaves for good: skip to
        // the page, then write until it leaves.
        I64 r = start.r, a = a1 + sa * lo, b = b1 + sb * start.q, i = lo;
        while (i <= hi && (b < 0 || b > bMax)) {
            ++i;
            a += sa;
            r += twoM;
            if (r >= twoN) {
                r -= twoN;
                b += sb;
            }
        }
        if (i > hi) return;
        const I64 firstA = a, firstB = b;
        std::uint8_t* at = page_ + a * strideA + b * strideB;
        const I64 stepA = sa * strideA, stepB = sb * strideB;
        for (;;) {
            *at = c;
            if (++i > hi) break;
            at += stepA;
            r += twoM;
            if (r >= twoN) {
                r -= twoN;
                b += sb;
                if (b < 0 || b > bMax) {
                    b -= sb;
                    break;
                }
                at += stepB;
            }
        }
        const I64 lastA = a1 + sa * (i - 1), lastB = b;
        // Every pixel on the page, for the rare walk that settles which
        // remembered boxes they reach.
        auto walk = [&](auto&& pixel) {
            I64 rr = start.r, aa = a1 + sa * lo, bb = b1 + sb * start.q;
            for (I64 k = lo; k <= hi; ++k, aa += sa) {
                if (bb >= 0 && bb <= bMax) pixel(aa, bb);
                rr += twoM;
                if (rr >= twoN) {
                    rr -= twoN;
                    bb += sb;
                }
            }
        };
        const I64 xa = xMajor ? firstA : firstB, ya = xMajor ? firstB : firstA;
        const I64 xb = xMajor ? lastA : lastB, yb = xMajor ? lastB : lastA;
        const Box box{static_cast<int>(std::min(ya, yb)), static_cast<int>(std::max(ya, yb)),
                      static_cast<int>(std::min(xa, xb)), static_cast<int>(std::max(xa, xb))};
        markRows(box.top, box.bottom);
        std::uint64_t meeting = memosMeeting(box.top, box.bottom, box.left, box.right);
        if (meeting != 0) {
            walk([&](I64 a, I64 b) {
                const I64 px = xMajor ? a : b, py = xMajor ? b : a;
                for (std::uint64_t mm = meeting; mm != 0; mm &= mm - 1) {
                    const int i = std::countr_zero(mm);
                    const Box& mb = s_.memos_[static_cast<std::size_t>(i)].box;
                    if (mb.top <= py && py <= mb.bottom && mb.left <= px && px <= mb.right) {
                        s_.forget(i);
                        meeting &= ~(std::uint64_t{1} << i);
                    }
                }
            });
        }
        record(box);
        return;
    }
    // Thick: the pixels go down unreported and the line's box, a pixel
    // wider all round, is reported once.
    I64 q = start.q, r = start.r;
    const I64 bMax = xMajor ? Surface::MaxY : Surface::MaxX;
    const I64 bFirst = b1 + sb * q, bLast = b1 + sb * stepAt(hi, m, n).q;
    if (std::min(bFirst, bLast) - 1 >= 0 && std::max(bFirst, bLast) + 1 <= bMax) {
        // Wholly on the page (the minor coordinate only moves one way):
        // three pixels a step across the minor axis, unchecked.
        const I64 strideA = xMajor ? 1 : Surface::Width;
        const I64 strideB = xMajor ? Surface::Width : 1;
        const I64 stepA = sa * strideA, stepB = sb * strideB;
        std::uint8_t* at = page_ + (a1 + sa * lo) * strideA + bFirst * strideB;
        for (I64 i = lo; i <= hi; ++i) {
            at[-strideB] = c;
            at[0] = c;
            at[strideB] = c;
            at += stepA;
            r += 2 * m;
            if (r >= twoN) {
                r -= twoN;
                at += stepB;
            }
        }
    } else {
        for (I64 i = lo; i <= hi; ++i) {
            for (int o = -half; o <= half; ++o) {
                const I64 a = a1 + sa * i, b = b1 + sb * q + o;
                const I64 px = xMajor ? a : b, py = xMajor ? b : a;
                if (px >= 0 && py >= 0 && px <= Surface::MaxX && py <= Surface::MaxY)
                    page_[static_cast<std::size_t>(py * Surface::Width + px)] = c;
            }
            r += 2 * m;
            if (r >= twoN) {
                r -= twoN;
                ++q;
            }
        }
    }
    const I64 left = std::max<I64>(std::min(x1, x2) - 1, 0);
    const I64 right = std::min<I64>(std::max(x1, x2) + 1, Surface::MaxX);
    const I64 top = std::max<I64>(std::min(y1, y2) - 1, 0);
    const I64 bottom = std::min<I64>(std::max(y1, y2) + 1, Surface::MaxY);
    if (left <= right && top <= bottom)
        touchBox(static_cast<int>(top), static_cast<int>(bottom), static_cast<int>(left),
                 static_cast<int>(right));
}

void SurfaceInternals::circle(I64 cx, I64 cy, I64 r, std::uint8_t c, int thickness) {
    if (r < 0) return;
    const I64 ry = verticalRadius(r);
    drawSpans([&](auto& out) {
        ellipseOutline(cx, cy, r, ry, thickness, [&](I64 y, I64 x0, I64 x1) { out(y, x0, x1, c); });
    });
}

void SurfaceInternals::pieSlice(I64 cx, I64 cy, I64 start, I64 end, I64 r) {
    if (r < 0) return;
    const I64 ry = verticalRadius(r);
    Wedge w;
    I64 sweep = end - start;
    if (sweep >= 360) {
        w.full = true;
    } else {
        sweep %= 360;
        if (sweep < 0) sweep += 360;
        w.empty = sweep == 0;
        w.reflex = sweep > 180;
    }
    w.a = directionOf(start);
    w.b = directionOf(start + sweep);
    if (r > 0 && ry > 0) {
        w.sx = static_cast<double>(ry);
        w.sy = static_cast<double>(r);
    }

    const std::uint8_t fill = fillValue();
    const std::uint8_t c = drawValue();
    const int thickness = s_.thickness_;
    if (w.full) {
        drawSpans([&](auto& out) { discSpans(cx, cy, r, ry, thickness, fill, c, out); });
        return;
    }
    drawSpans([&](auto& out) {
        const I64 top = std::max<I64>(cy - ry, 0);
        const I64 bottom = std::min<I64>(cy + ry, Surface::MaxY);
        for (I64 y = top; y <= bottom; ++y) {
            const I64 k = y < cy ? cy - y : y - cy;
            const I64 hw = halfWidth(k, r, ry);
            if (hw >= 0) wedgeSpan(w, cx, cy, y, cx - hw, cx + hw, fill, out);
        }
        ellipseOutline(cx, cy, r, ry, thickness,
                       [&](I64 y, I64 xa, I64 xb) { wedgeSpan(w, cx, cy, y, xa, xb, c, out); });
    });
    auto radius = [&](const Direction& d) {
        const I64 ex = cx + std::llround(static_cast<double>(r) * d.c);
        const I64 ey = cy - std::llround(static_cast<double>(ry) * d.s);
        line(cx, cy, ex, ey, c, thickness);
    };
    radius(w.a);
    if (!w.empty) radius(w.b);
}

// Even-odd scanline fill through the pixel centres, then the outline.
void SurfaceInternals::fillPoly(int count, const Point* pts) {
    if (count <= 0 || pts == nullptr) return;
    I64 minY = pts[0].y, maxY = pts[0].y;
    for (int i = 1; i < count; ++i) {
        minY = std::min<I64>(minY, pts[i].y);
        maxY = std::max<I64>(maxY, pts[i].y);
    }
    minY = std::max<I64>(minY, 0);
    maxY = std::min<I64>(maxY, Surface::MaxY);

    // The game's polygons are small; only a huge one needs the heap.
    std::array<double, 64> local{};
    std::vector<double> large;
    double* xs = local.data();
    if (static_cast<std::size_t>(count) > local.size()) {
        large.resize(static_cast<std::size_t>(count));
        xs = large.data();
    }

    const std::uint8_t fill = fillValue();
    drawSpans([&](auto& out) {
        for (I64 y = minY; y <= maxY; ++y) {
            int found = 0;
            for (int i = 0; i < count; ++i) {
                const Point& p = pts[i];
                const Point& q = pts[(i + 1) % count];
                const I64 py = p.y, qy = q.y;
                if (py == qy) continue;
                if (!((py <= y && y < qy) || (qy <= y && y < py))) continue;
                const double t = static_cast<double>(y - py) / static_cast<double>(qy - py);
                const double x = static_cast<double>(p.x) + t * (static_cast<double>(q.x) - p.x);
                xs[found++] = std::clamp(x, -2.0, static_cast<double>(Surface::Width) + 1.0);
            }
            std::sort(xs, xs + found);
            for (int i = 0; i + 1 < found; i += 2) {
                out(y, static_cast<I64>(std::ceil(xs[i])), static_cast<I64>(std::floor(xs[i + 1])),
                    fill);
            }
        }
    });

    const std::uint8_t c = drawValue();
    for (int i = 0; i < count; ++i) {
        const Point& p = pts[i];
        const Point& q = pts[(i + 1) % count];
        line(p.x, p.y, q.x, q.y, c, s_.thickness_);
    }
}

} // namespace vk
