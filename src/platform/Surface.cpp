#include "platform/Surface.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

#include "platform/Font8x8.h"

namespace vk {

namespace {

using I64 = std::int64_t;

// The adapter's 16 colour numbers and the registers they are shown through.
constexpr std::array<std::uint8_t, 16> kDefaultRegisters = {0,  1,  2,  3,  4,  5,  20, 7,
                                                            56, 57, 58, 59, 60, 61, 62, 63};

// A 64-colour register's six bits are rgbRGB: the upper-case (high) bits are
// worth two thirds of full intensity, the lower-case ones a third.
std::array<std::uint8_t, 3> defaultRegisterColour(int reg) {
    auto level = [reg](int highBit, int lowBit) {
        int v = 2 * ((reg >> highBit) & 1) + ((reg >> lowBit) & 1);
        return static_cast<std::uint8_t>(21 * v); // 0, 21, 42, 63 of 63
    };
    return {level(2, 5), level(1, 4), level(0, 3)};
}

constexpr std::uint8_t sixBitTo8(int v) {
    return static_cast<std::uint8_t>((v * 255 + 31) / 63);
}

int clampToInt(I64 v) {
    return static_cast<int>(
        std::clamp<I64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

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

// Mask bytes of every glyph row value, one byte a pixel (0xFF where the font
// pixel is set), at sizes 1 and 2; larger sizes spread theirs when drawn.
struct RowMasks {
    std::array<std::array<std::uint8_t, 8>, 256> one{};
    std::array<std::array<std::uint8_t, 16>, 256> two{};
};

constexpr RowMasks makeRowMasks() {
    RowMasks m;
    for (unsigned bits = 0; bits < 256; ++bits) {
        for (unsigned col = 0; col < 8; ++col) {
            const std::uint8_t v = (bits & (0x80u >> col)) ? 0xFF : 0;
            m.one[bits][col] = v;
            m.two[bits][2 * col] = v;
            m.two[bits][2 * col + 1] = v;
        }
    }
    return m;
}

constexpr RowMasks kRowMasks = makeRowMasks();

// The masks as words, for the whole-glyph paths; filled through memcpy so
// that a word's bytes lie in the page's order on any machine.
const std::array<std::uint64_t, 256> kRowWords = [] {
    std::array<std::uint64_t, 256> w{};
    for (std::size_t bits = 0; bits < 256; ++bits)
        std::memcpy(&w[bits], kRowMasks.one[bits].data(), 8);
    return w;
}();

const std::array<std::array<std::uint64_t, 2>, 256> kRowWords2 = [] {
    std::array<std::array<std::uint64_t, 2>, 256> w{};
    for (std::size_t bits = 0; bits < 256; ++bits)
        std::memcpy(w[bits].data(), kRowMasks.two[bits].data(), 16);
    return w;
}();

// Where a text memo of this place is looked for first.
std::size_t placeBucket(std::uint64_t place) {
    return static_cast<std::size_t>((place * 0x9E3779B97F4A7C15u) >> 58);
}

// A glyph with no pixels set (a space) draws nothing.
bool blank(const unsigned char* glyph) {
    std::uint64_t rows;
    std::memcpy(&rows, glyph, 8);
    return rows == 0;
}

// A quick first test of whether two texts share their place; the key decides.
std::uint64_t placeOf(I64 x, I64 y, int colour, int size, int page) {
    return (static_cast<std::uint64_t>(x) << 24) ^ (static_cast<std::uint64_t>(y) << 8) ^
           static_cast<std::uint64_t>(colour * 37 + size * 3 + page);
}

// A run of one colour; the short ones (the spans of lamps and outlines) in
// two overlapping stores, where a call to memset would cost more than them.
inline void fillRun(std::uint8_t* dst, std::size_t n, std::uint8_t c) {
    if (n >= 16) {
        std::memset(dst, c, n);
        return;
    }
    const std::uint64_t word = 0x0101010101010101u * c;
    if (n >= 8) {
        std::memcpy(dst, &word, 8);
        std::memcpy(dst + n - 8, &word, 8);
    } else if (n >= 4) {
        std::memcpy(dst, &word, 4);
        std::memcpy(dst + n - 4, &word, 4);
    } else if (n > 0) {
        dst[0] = c;
        dst[n / 2] = c;
        dst[n - 1] = c;
    }
}

// A box of rows of one colour. Rows of 16 to 128 pixels (the lineside view's
// erase, the panel's readouts) go down in 16-byte stores, as many as the
// width needs and the last overlapping, the same for every row.
void fillRows(std::uint8_t* row, std::size_t width, std::size_t rows, std::uint8_t c) {
    if (width < 16 || width > 128) {
        for (std::size_t y = 0; y < rows; ++y, row += Surface::Width)
            fillRun(row, width, c);
        return;
    }
    std::uint8_t v[16];
    std::memset(v, c, sizeof v);
    const std::size_t whole = (width - 1) / 16; // stores before the last
    for (std::size_t y = 0; y < rows; ++y, row += Surface::Width) {
        switch (whole) {
        case 7:
            std::memcpy(row + 96, v, 16);
            [[fallthrough]];
        case 6:
            std::memcpy(row + 80, v, 16);
            [[fallthrough]];
        case 5:
            std::memcpy(row + 64, v, 16);
            [[fallthrough]];
        case 4:
            std::memcpy(row + 48, v, 16);
            [[fallthrough]];
        case 3:
            std::memcpy(row + 32, v, 16);
            [[fallthrough]];
        case 2:
            std::memcpy(row + 16, v, 16);
            [[fallthrough]];
        case 1:
            std::memcpy(row, v, 16);
            [[fallthrough]];
        default:
            break;
        }
        std::memcpy(row + width - 16, v, 16);
    }
}

void markAllRowsWritten(std::array<std::uint64_t, (Surface::Height + 63) / 64>& words) {
    words.fill(~std::uint64_t{0});
    // Only real rows: a bit past the last row would never be taken.
    words.back() = ~std::uint64_t{0} >> (64 * words.size() - Surface::Height);
}

} // namespace

// Raster work on a surface's active page. Everything here clips, and keeps
// coordinates in 64 bits so that no input can overflow.
class SurfaceInternals {
public:
    explicit SurfaceInternals(Surface& s)
        : s_(s), pageIndex_(static_cast<std::size_t>(s.activePage_ & 1)),
          page_(s.pages_[pageIndex_].data()) {}

    // Every write settles what it reached once, for a box of pixels or a
    // primitive's whole run of spans: the rows are marked written, a
    // remembered box it reaches into is forgotten, and a text or group being
    // recorded grows by it.
    using Box = Surface::PixelBox;

    void markRow(int row) {
        s_.rowsWritten_[pageIndex_][static_cast<std::size_t>(row >> 6)] |= std::uint64_t{1}
                                                                           << (row & 63);
    }

    void markRows(int top, int bottom) {
        auto& words = s_.rowsWritten_[pageIndex_];
        for (int w = top >> 6; w <= bottom >> 6; ++w) {
            const int lo = std::max(top, w * 64) - w * 64;
            const int hi = std::min(bottom, w * 64 + 63) - w * 64;
            words[static_cast<std::size_t>(w)] |= (~std::uint64_t{0} >> (63 - (hi - lo))) << lo;
        }
    }

    // The memos whose boxes meet rows top..bottom, columns left..right.
    std::uint64_t memosMeeting(int top, int bottom, int left, int right) const {
        const auto& rowBands = s_.rowBandMemos_[pageIndex_];
        std::uint64_t near = 0;
        for (int b = top >> Surface::RowBandShift; b <= bottom >> Surface::RowBandShift; ++b)
            near |= rowBands[static_cast<std::size_t>(b)];
        if (near == 0) return 0;
        const auto& colBands = s_.colBandMemos_[pageIndex_];
        std::uint64_t cols = 0;
        for (int b = left >> Surface::ColBandShift; b <= right >> Surface::ColBandShift; ++b)
            cols |= colBands[static_cast<std::size_t>(b)];
        near &= cols;
        std::uint64_t meeting = 0;
        for (std::uint64_t m = near; m != 0; m &= m - 1) {
            const int i = std::countr_zero(m);
            const Box& b = s_.memos_[static_cast<std::size_t>(i)].box;
            if (b.top <= bottom && top <= b.bottom && b.left <= right && left <= b.right)
                meeting |= std::uint64_t{1} << i;
        }
        return meeting;
    }

    void forgetEach(std::uint64_t memos) {
        for (; memos != 0; memos &= memos - 1)
            s_.forget(std::countr_zero(memos));
    }

    void record(const Box& box) {
        if (s_.recording_) {
            s_.groupBox_.add(box.top, box.left, box.right);
            s_.groupBox_.add(box.bottom, box.left, box.right);
        }
        if (s_.textRecording_) {
            s_.textBox_.add(box.top, box.left, box.right);
            s_.textBox_.add(box.bottom, box.left, box.right);
        }
    }

    // Every pixel of a box (on the page, not empty) counts as written.
    void touchBox(int top, int bottom, int left, int right) {
        markRows(top, bottom);
        forgetEach(memosMeeting(top, bottom, left, right));
        record({top, bottom, left, right});
    }

    std::uint8_t fillValue() const {
        return static_cast<std::uint8_t>(s_.fillPattern_ == 0 ? s_.bkColour_ : s_.fillColour_);
    }
    std::uint8_t drawValue() const { return static_cast<std::uint8_t>(s_.colour_); }

    void plot(I64 x, I64 y, std::uint8_t c) {
        if (x < 0 || y < 0 || x > Surface::MaxX || y > Surface::MaxY) return;
        page_[static_cast<std::size_t>(y * Surface::Width + x)] = c;
        const int px = static_cast<int>(x), py = static_cast<int>(y);
        touchBox(py, py, px, px);
    }

    // Primitives made of horizontal spans describe them with a function of
    // a sink, sink(y, x0, x1, colour), that may be called twice: once to
    // paint, and once more, only when a remembered box meets the box around
    // the painted spans, to find exactly which of those boxes they reach.
    struct Painter {
        SurfaceInternals& in;
        Box box;
        void operator()(I64 y, I64 x0, I64 x1, std::uint8_t c) {
            if (y < 0 || y > Surface::MaxY) return;
            x0 = std::max<I64>(x0, 0);
            x1 = std::min<I64>(x1, Surface::MaxX);
            if (x0 > x1) return;
            fillRun(in.page_ + y * Surface::Width + x0, static_cast<std::size_t>(x1 - x0 + 1), c);
            in.markRow(static_cast<int>(y));
            box.add(static_cast<int>(y), static_cast<int>(x0), static_cast<int>(x1));
        }
    };
    struct Checker {
        SurfaceInternals& in;
        std::uint64_t memos; // still to be tested
        void operator()(I64 y, I64 x0, I64 x1, std::uint8_t) {
            if (y < 0 || y > Surface::MaxY) return;
            x0 = std::max<I64>(x0, 0);
            x1 = std::min<I64>(x1, Surface::MaxX);
            if (x0 > x1) return;
            for (std::uint64_t m = memos; m != 0; m &= m - 1) {
                const int i = std::countr_zero(m);
                const Box& b = in.s_.memos_[static_cast<std::size_t>(i)].box;
                if (b.top <= y && y <= b.bottom && x0 <= b.right && b.left <= x1) {
                    in.s_.forget(i);
                    memos &= ~(std::uint64_t{1} << i);
                }
            }
        }
    };

    template <class Spans> void drawSpans(Spans spans) {
        Painter painter{*this, {}};
        spans(painter);
        const Box& box = painter.box;
        if (box.empty()) return;
        const std::uint64_t meeting = memosMeeting(box.top, box.bottom, box.left, box.right);
        if (meeting != 0) {
            Checker checker{*this, meeting};
            spans(checker);
        }
        record(box);
    }

    void fillRect(I64 left, I64 top, I64 right, I64 bottom, std::uint8_t c) {
        if (left > right) std::swap(left, right);
        if (top > bottom) std::swap(top, bottom);
        top = std::max<I64>(top, 0);
        bottom = std::min<I64>(bottom, Surface::MaxY);
        left = std::max<I64>(left, 0);
        right = std::min<I64>(right, Surface::MaxX);
        if (top > bottom || left > right) return;
        std::uint8_t* row = page_ + top * Surface::Width + left;
        if (left == 0 && right == Surface::MaxX) {
            // Whole rows are one run of memory.
            std::memset(row, c, static_cast<std::size_t>((bottom - top + 1) * Surface::Width));
        } else {
            fillRows(row, static_cast<std::size_t>(right - left + 1),
                     static_cast<std::size_t>(bottom - top + 1), c);
        }
        touchBox(static_cast<int>(top), static_cast<int>(bottom), static_cast<int>(left),
                 static_cast<int>(right));
    }

    // (2 * lo * m + n) divided by 2 * n, for 0 <= lo, m <= n <= 2^34: the
    // minor-axis offset at step lo. Split in halves of lo so that every
    // partial product fits in 64 bits.
    struct Step {
        I64 q = 0, r = 0;
    };
    static Step stepAt(I64 lo, I64 m, I64 n) {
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

    // A Bresenham-style line: along the major axis every step is a pixel; the
    // minor coordinate is the exact rounding of the ideal line, so any step
    // can be computed directly and only the steps on the page are walked.
    // Thickness 3 adds the neighbours on either side across the minor axis.
    void line(I64 x1, I64 y1, I64 x2, I64 y2, std::uint8_t c, int thickness) {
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

    void circle(I64 cx, I64 cy, I64 r, std::uint8_t c, int thickness) {
        if (r < 0) return;
        const I64 ry = verticalRadius(r);
        drawSpans([&](auto& out) {
            ellipseOutline(cx, cy, r, ry, thickness,
                           [&](I64 y, I64 x0, I64 x1) { out(y, x0, x1, c); });
        });
    }

    // A whole disc and its outline, worked out once for each distance k from
    // the centre row and drawn on both rows at that distance: the same
    // spans, row for row, as a sector of a full turn.
    template <class Out>
    static void discSpans(I64 cx, I64 cy, I64 r, I64 ry, int thickness, std::uint8_t fill,
                          std::uint8_t c, Out& out) {
        const bool thick = thickness == 3;
        // A thin outline lies inside the disc's own rows: in the disc's
        // colour it would change nothing.
        const bool outlineHidden = !thick && c == fill;
        const I64 oy = ry + (thick ? 1 : 0);
        const I64 top = std::max<I64>(cy - oy, 0);
        const I64 bottom = std::min<I64>(cy + oy, Surface::MaxY);
        if (top > bottom) return;
        const I64 kTop = cy - top, kBottom = bottom - cy; // either may be negative
        const I64 kLo =
            (kTop >= 0 && kBottom >= 0) ? 0 : std::min(std::abs(kTop), std::abs(kBottom));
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
    static void wedgeSpan(const Wedge& w, I64 cx, I64 cy, I64 y, I64 x0, I64 x1, std::uint8_t c,
                          Out& out) {
        x0 = std::max<I64>(x0, 0);
        x1 = std::min<I64>(x1, Surface::MaxX);
        if (x0 > x1 || w.empty) return;
        if (w.full) {
            out(y, x0, x1, c);
            return;
        }
        const I64 dy = y - cy;
        const Range p =
            monotoneRange(x0 - cx, x1 - cx, [&](I64 dx) { return w.afterStart(dx, dy); });
        const Range q =
            monotoneRange(x0 - cx, x1 - cx, [&](I64 dx) { return w.beforeEnd(dx, dy); });
        if (w.reflex) {
            out(y, cx + p.lo, cx + p.hi, c);
            out(y, cx + q.lo, cx + q.hi, c);
        } else {
            out(y, cx + std::max(p.lo, q.lo), cx + std::min(p.hi, q.hi), c);
        }
    }

    void pieSlice(I64 cx, I64 cy, I64 start, I64 end, I64 r) {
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
    void fillPoly(int count, const Point* pts) {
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
                    const double x =
                        static_cast<double>(p.x) + t * (static_cast<double>(q.x) - p.x);
                    xs[found++] = std::clamp(x, -2.0, static_cast<double>(Surface::Width) + 1.0);
                }
                std::sort(xs, xs + found);
                for (int i = 0; i + 1 < found; i += 2) {
                    out(y, static_cast<I64>(std::ceil(xs[i])),
                        static_cast<I64>(std::floor(xs[i + 1])), fill);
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

    // Where a text's cell starts once justified.
    struct TextOrigin {
        I64 x = 0, y = 0;
    };
    TextOrigin textOrigin(I64 x, I64 y, std::size_t length) const {
        const I64 cell = 8 * static_cast<I64>(s_.textSize_);
        const I64 width = cell * static_cast<I64>(length);
        switch (s_.hJustify_) {
        case HJustify::Left:
            break;
        case HJustify::Centre:
            x -= width / 2;
            break;
        case HJustify::Right:
            x -= width;
            break;
        }
        switch (s_.vJustify_) {
        case VJustify::Top:
            break;
        case VJustify::Centre:
            y -= cell / 2;
            break;
        case VJustify::Bottom:
            y -= cell;
            break;
        }
        return {x, y};
    }

    // 8x8 glyphs, each font pixel a size x size block; only set pixels drawn.
    // A glyph row is blitted through a mask of its pixels, eight at a time.
    void text(TextOrigin at, std::string_view t) {
        const I64 x = at.x, y = at.y;
        const int size = s_.textSize_;
        const I64 cell = 8 * static_cast<I64>(size);
        if (y + cell <= 0 || y > Surface::MaxY) return;
        // Only the characters that can touch the page.
        I64 first = x < -cell ? (-x - cell) / cell : 0;
        I64 last = static_cast<I64>(t.size()) - 1;
        if (x + last * cell > Surface::MaxX) last = (Surface::MaxX - x) / cell;
        if (last < 0 || first > last) return;
        ++s_.textsRasterised_;
        const std::uint8_t c = drawValue();
        std::uint64_t colour8;
        std::memset(&colour8, c, sizeof colour8);
        // Each font pixel's mask bytes spread size times along the row.
        std::array<std::uint8_t, 8 * 10> wide{};
        if (size == 1 && y >= 0 && y + 7 <= Surface::MaxY && x + first * 8 >= 0 &&
            x + last * 8 + 7 <= Surface::MaxX) {
            // The common case: whole glyphs on the page, a row a word.
            std::uint8_t* dst = page_ + y * Surface::Width + x + first * 8;
            for (I64 i = first; i <= last; ++i, dst += 8) {
                const unsigned char* glyph =
                    kFont8x8 + static_cast<unsigned char>(t[static_cast<std::size_t>(i)]) * 8;
                if (blank(glyph)) continue;
                auto blitRow = [&](int row) {
                    const std::uint64_t m = kRowWords[glyph[row]];
                    std::uint8_t* at = dst + row * Surface::Width;
                    std::uint64_t d;
                    std::memcpy(&d, at, 8);
                    d ^= (d ^ colour8) & m;
                    std::memcpy(at, &d, 8);
                };
                blitRow(0), blitRow(1), blitRow(2), blitRow(3);
                blitRow(4), blitRow(5), blitRow(6), blitRow(7);
            }
            reportText(x, y, first, last, cell);
            return;
        }
        if (size == 2 && y >= 0 && y + 15 <= Surface::MaxY && x + first * 16 >= 0 &&
            x + last * 16 + 15 <= Surface::MaxX) {
            // Size 2: each glyph row is two page rows of two words.
            std::uint8_t* dst = page_ + y * Surface::Width + x + first * 16;
            for (I64 i = first; i <= last; ++i, dst += 16) {
                const unsigned char* glyph =
                    kFont8x8 + static_cast<unsigned char>(t[static_cast<std::size_t>(i)]) * 8;
                if (blank(glyph)) continue;
                for (int row = 0; row < 8; ++row) {
                    const std::uint64_t m0 = kRowWords2[glyph[row]][0];
                    const std::uint64_t m1 = kRowWords2[glyph[row]][1];
                    std::uint8_t* at = dst + 2 * row * Surface::Width;
                    for (int k = 0; k < 2; ++k, at += Surface::Width) {
                        std::uint64_t d0, d1;
                        std::memcpy(&d0, at, 8);
                        std::memcpy(&d1, at + 8, 8);
                        d0 ^= (d0 ^ colour8) & m0;
                        d1 ^= (d1 ^ colour8) & m1;
                        std::memcpy(at, &d0, 8);
                        std::memcpy(at + 8, &d1, 8);
                    }
                }
            }
            reportText(x, y, first, last, cell);
            return;
        }
        for (I64 i = first; i <= last; ++i) {
            const unsigned char ch = static_cast<unsigned char>(t[static_cast<std::size_t>(i)]);
            const unsigned char* glyph = kFont8x8 + ch * 8;
            const I64 gx = x + i * cell;
            const I64 c0 = std::max<I64>(0, -gx);
            const I64 c1 = std::min<I64>(cell, Surface::Width - gx); // columns [c0, c1)
            if (c0 >= c1) continue;
            for (int row = 0; row < 8; ++row) {
                const unsigned bits = glyph[row];
                if (bits == 0) continue;
                const std::uint8_t* mask;
                if (size == 1) {
                    mask = kRowMasks.one[bits].data();
                } else if (size == 2) {
                    mask = kRowMasks.two[bits].data();
                } else {
                    for (int col = 0; col < 8; ++col)
                        std::memset(wide.data() + col * size, (bits & (0x80u >> col)) ? 0xFF : 0,
                                    static_cast<std::size_t>(size));
                    mask = wide.data();
                }
                for (int k = 0; k < size; ++k) {
                    const I64 py = y + row * size + k;
                    if (py < 0 || py > Surface::MaxY) continue;
                    std::uint8_t* dst = page_ + py * Surface::Width + gx;
                    I64 col = c0;
                    for (; col + 8 <= c1; col += 8) {
                        std::uint64_t d, m;
                        std::memcpy(&d, dst + col, 8);
                        std::memcpy(&m, mask + col, 8);
                        d ^= (d ^ colour8) & m;
                        std::memcpy(dst + col, &d, 8);
                    }
                    for (; col < c1; ++col) {
                        if (mask[col]) dst[col] = c;
                    }
                }
            }
        }
        reportText(x, y, first, last, cell);
    }

    // The cells of characters first..last, reported once.
    void reportText(I64 x, I64 y, I64 first, I64 last, I64 cell) {
        const I64 left = std::max<I64>(0, x + first * cell);
        const I64 right = std::min<I64>(Surface::MaxX, x + (last + 1) * cell - 1);
        const I64 top = std::max<I64>(0, y), bottom = std::min<I64>(Surface::MaxY, y + cell - 1);
        if (left <= right && top <= bottom)
            touchBox(static_cast<int>(top), static_cast<int>(bottom), static_cast<int>(left),
                     static_cast<int>(right));
    }

private:
    Surface& s_;
    std::size_t pageIndex_;
    std::uint8_t* page_;
};

Surface::Surface() {
    for (int t = 0; t < TextMemos; ++t) {
        lruNewer_[static_cast<std::size_t>(t)] = static_cast<std::uint8_t>(t + 1);
        lruOlder_[static_cast<std::size_t>(t)] = static_cast<std::uint8_t>(t - 1);
    }
    registerOf_ = kDefaultRegisters;
    for (int reg = 0; reg < 64; ++reg)
        dac_[static_cast<std::size_t>(reg)] = defaultRegisterColour(reg);
}

void Surface::setActivePage(int page) {
    if (page == 0 || page == 1) activePage_ = page;
}

void Surface::setVisualPage(int page) {
    if (page != 0 && page != 1) return;
    const bool flip = page != visualPage_;
    visualPage_ = page;
    if (flip && textSink_.sink) textSink_.sink->pageShown(*this, page);
}

std::uint8_t Surface::pixel(int page, int x, int y) const {
    if (x < 0 || y < 0 || x > MaxX || y > MaxY) return 0;
    return pages_[page & 1][static_cast<std::size_t>(y * Width + x)];
}

void Surface::setRgbPalette(int colourRegister, int red, int green, int blue) {
    if (colourRegister < 0 || colourRegister > 63) return;
    // The DAC keeps six bits of each intensity.
    dac_[static_cast<std::size_t>(colourRegister)] = {static_cast<std::uint8_t>(red & 63),
                                                      static_cast<std::uint8_t>(green & 63),
                                                      static_cast<std::uint8_t>(blue & 63)};
    ++paletteVersion_;
}

int Surface::colourRegister(int colour) const {
    return registerOf_[static_cast<std::size_t>(colour & 15)];
}

Rgb Surface::rgbOf(int colour) const {
    const auto& v = dac_[registerOf_[static_cast<std::size_t>(colour & 15)]];
    return {sixBitTo8(v[0]), sixBitTo8(v[1]), sixBitTo8(v[2])};
}

void Surface::setColor(int colour) {
    colour_ = colour & 15;
}

void Surface::setBkColor(int colour) {
    bkColour_ = colour & 15;
}

void Surface::setFillStyle(int pattern, int colour) {
    // Only the empty (0) and solid patterns exist; any other pattern is solid.
    fillPattern_ = pattern == 0 ? 0 : 1;
    fillColour_ = colour & 15;
}

void Surface::setLineStyle(int /*style*/, unsigned /*pattern*/, int thickness) {
    thickness_ = thickness == 3 ? 3 : 1;
}

void Surface::setTextStyle(int /*font*/, int /*direction*/, int size) {
    textSize_ = std::clamp(size, 1, 10);
}

void Surface::setTextJustify(HJustify h, VJustify v) {
    hJustify_ = h;
    vJustify_ = v;
}

void Surface::moveTo(int x, int y) {
    cpX_ = x;
    cpY_ = y;
}

void Surface::clearDevice() {
    cpX_ = 0;
    cpY_ = 0;
    if (textSink_.sink) textSink_.sink->pageCleared(*this, activePage_);
    if (suppressed_) return;
    beginPrimitive();
    pages_[activePage_].fill(static_cast<std::uint8_t>(bkColour_));
    for (int i = 0; i < Memos; ++i)
        if (memos_[static_cast<std::size_t>(i)].page == activePage_) forget(i);
    markAllRowsWritten(rowsWritten_[static_cast<std::size_t>(activePage_)]);
    if (recording_) groupBox_ = {0, MaxY, 0, MaxX};
    if (textRecording_) textBox_ = {0, MaxY, 0, MaxX};
}

void Surface::clearViewport() {
    clearDevice();
}

void Surface::putPixel(int x, int y, int colour) {
    if (suppressed_) return;
    beginPrimitive();
    SurfaceInternals(*this).plot(x, y, static_cast<std::uint8_t>(colour & 15));
}

std::uint8_t Surface::getPixel(int x, int y) const {
    return pixel(activePage_, x, y);
}

void Surface::line(int x1, int y1, int x2, int y2) {
    if (suppressed_) return;
    beginPrimitive();
    SurfaceInternals in(*this);
    in.line(x1, y1, x2, y2, in.drawValue(), thickness_);
}

void Surface::lineTo(int x, int y) {
    line(cpX_, cpY_, x, y);
    cpX_ = x;
    cpY_ = y;
}

void Surface::rectangle(int left, int top, int right, int bottom) {
    if (suppressed_) return;
    beginPrimitive();
    SurfaceInternals in(*this);
    const std::uint8_t c = in.drawValue();
    I64 l = left, t = top, r = right, b = bottom;
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    // Thick horizontal sides reach one pixel further to close the corners.
    const I64 reach = thickness_ == 3 ? 1 : 0;
    in.line(l - reach, t, r + reach, t, c, thickness_);
    in.line(l - reach, b, r + reach, b, c, thickness_);
    in.line(l, t, l, b, c, thickness_);
    in.line(r, t, r, b, c, thickness_);
}

void Surface::circle(int x, int y, int radius) {
    if (suppressed_) return;
    beginPrimitive();
    SurfaceInternals in(*this);
    in.circle(x, y, radius, in.drawValue(), thickness_);
}

void Surface::pieSlice(int x, int y, int startAngle, int endAngle, int radius) {
    if (suppressed_) return;
    beginPrimitive();
    SurfaceInternals(*this).pieSlice(x, y, startAngle, endAngle, radius);
}

void Surface::fillPoly(int count, const Point* points) {
    if (suppressed_) return;
    beginPrimitive();
    SurfaceInternals(*this).fillPoly(count, points);
}

void Surface::bar(int left, int top, int right, int bottom) {
    if (suppressed_) return;
    beginPrimitive();
    SurfaceInternals in(*this);
    in.fillRect(left, top, right, bottom, in.fillValue());
}

void Surface::outText(std::string_view text) {
    drawText(cpX_, cpY_, text);
    if (hJustify_ == HJustify::Left) cpX_ = clampToInt(static_cast<I64>(cpX_) + textWidth(text));
}

void Surface::outTextXY(int x, int y, std::string_view text) {
    drawText(x, y, text);
}

void Surface::drawText(int x, int y, std::string_view text) {
    // Inside a skipped group the text is still there on the page: it counts.
    if (textSink_.sink) textSink_.sink->textDrawn(*this, text, x, y, colour_);
    if (suppressed_) return;
    SurfaceInternals in(*this);
    const auto at = in.textOrigin(x, y, text.size());
    // The same text in the same place and colour, still remembered, would
    // put back only what is there. A text's pixels depend on its place,
    // colour, size and page alone.
    std::array<char, 2 * sizeof(I64) + 3> where;
    std::memcpy(where.data(), &at.x, sizeof(I64));
    std::memcpy(where.data() + sizeof(I64), &at.y, sizeof(I64));
    where[16] = static_cast<char>(colour_);
    where[17] = static_cast<char>(textSize_);
    where[18] = static_cast<char>(activePage_);
    const bool memoable = skipIntact_ && text.size() <= MaxMemoContent;
    Memo* slot = nullptr;
    const std::uint64_t place = placeOf(at.x, at.y, colour_, textSize_, activePage_);
    if (memoable) {
        // A hit is skipped; a miss takes over the entry of the text last drawn
        // in the same place, or else the one unused longest.
        // At most one valid entry has a given place (a text drawn there takes
        // it over), so the first found is the one: usually the entry the
        // place's bucket last pointed at, else found among the valid ones.
        auto samePlaceAs = [&](const Memo& m) {
            return m.place == place && m.key.size >= where.size() &&
                   std::memcmp(m.key.bytes.data(), where.data(), where.size()) == 0;
        };
        const std::size_t bucket = placeBucket(place);
        Memo* samePlace = nullptr;
        const std::size_t guess = textPlaceIndex_[bucket];
        if (guess >= GroupSlots && memos_[guess].valid && samePlaceAs(memos_[guess])) {
            samePlace = &memos_[guess];
        } else {
            for (std::uint64_t v = validMemos_ >> GroupSlots; v != 0; v &= v - 1) {
                Memo& m = memos_[static_cast<std::size_t>(GroupSlots + std::countr_zero(v))];
                if (samePlaceAs(m)) {
                    samePlace = &m;
                    break;
                }
            }
        }
        if (samePlace != nullptr && samePlace->key.endsWith(where.size(), text)) {
            Memo& m = *samePlace;
            touchText(static_cast<int>(&m - memos_.data()) - GroupSlots);
            textPlaceIndex_[bucket] = static_cast<std::uint8_t>(&m - memos_.data());
            // A group being drawn owns these pixels too, drawn or not.
            if (recording_ && !m.box.empty()) {
                groupBox_.add(m.box.top, m.box.left, m.box.right);
                groupBox_.add(m.box.bottom, m.box.left, m.box.right);
            }
            return;
        }
        // The entry used longest ago (the first of those never used).
        slot = samePlace != nullptr ? samePlace : &memos_[GroupSlots + lruOldest_];
    }
    beginPrimitive();
    const int slotIndex = slot != nullptr ? static_cast<int>(slot - memos_.data()) : -1;
    if (slotIndex >= 0) forget(slotIndex);
    const bool wasRecording = textRecording_;
    if (memoable) {
        textRecording_ = true;
        textBox_ = {};
    }
    in.text(at, text);
    textRecording_ = wasRecording;
    if (!memoable) return;
    slot->page = activePage_;
    slot->key.set(where.data(), where.size(), text);
    slot->box = textBox_;
    touchText(slotIndex - GroupSlots);
    slot->place = place;
    textPlaceIndex_[placeBucket(place)] = static_cast<std::uint8_t>(slotIndex);
    keep(slotIndex);
}

// Text memo t becomes the newest used.
void Surface::touchText(int t) {
    const auto i = static_cast<std::uint8_t>(t);
    if (i == lruNewest_) return;
    const std::uint8_t older = lruOlder_[i], newer = lruNewer_[i];
    if (i == lruOldest_)
        lruOldest_ = newer;
    else
        lruNewer_[older] = newer;
    lruOlder_[newer] = older;
    lruOlder_[i] = lruNewest_;
    lruNewer_[lruNewest_] = i;
    lruNewest_ = i;
}

void Surface::MemoKey::set(const char* prefix, std::size_t prefixSize, std::string_view content) {
    std::memcpy(bytes.data(), prefix, prefixSize);
    if (!content.empty()) std::memcpy(bytes.data() + prefixSize, content.data(), content.size());
    size = prefixSize + content.size();
}

// The drawing state a group's run may depend on without setting it.
std::array<char, 9> Surface::groupState() const {
    return {static_cast<char>(activePage_),  static_cast<char>(colour_),
            static_cast<char>(bkColour_),    static_cast<char>(fillColour_),
            static_cast<char>(fillPattern_), static_cast<char>(thickness_),
            static_cast<char>(textSize_),    static_cast<char>(hJustify_),
            static_cast<char>(vJustify_)};
}

// A memo's bit goes in every band its box crosses; only that memo sets it.
void Surface::markBands(const Memo& m, std::uint64_t bit, bool on) {
    if (m.box.empty()) return;
    const auto page = static_cast<std::size_t>(m.page & 1);
    auto& rows = rowBandMemos_[page];
    auto& cols = colBandMemos_[page];
    for (int b = m.box.top >> RowBandShift; b <= m.box.bottom >> RowBandShift; ++b) {
        std::uint64_t& w = rows[static_cast<std::size_t>(b)];
        w = on ? w | bit : w & ~bit;
    }
    for (int b = m.box.left >> ColBandShift; b <= m.box.right >> ColBandShift; ++b) {
        std::uint64_t& w = cols[static_cast<std::size_t>(b)];
        w = on ? w | bit : w & ~bit;
    }
}

void Surface::forget(int memo) {
    Memo& m = memos_[static_cast<std::size_t>(memo)];
    if (!m.valid) return;
    m.valid = false;
    validMemos_ &= ~(std::uint64_t{1} << memo);
    markBands(m, std::uint64_t{1} << memo, false);
}

void Surface::keep(int memo) {
    Memo& m = memos_[static_cast<std::size_t>(memo)];
    m.valid = true;
    validMemos_ |= std::uint64_t{1} << memo;
    markBands(m, std::uint64_t{1} << memo, true);
}

void Surface::forgetAll() {
    for (int i = 0; i < Memos; ++i)
        forget(i);
}

void Surface::setSkipIntactDrawing(bool on) {
    skipIntact_ = on;
    if (!on) forgetAll();
}

Surface::Group::Group(Surface& surface, int slot, std::string_view content) : s_(surface) {
    if (s_.suppressed_ || s_.recording_ || slot < 0 || slot >= GroupSlots) return;
    if (!s_.skipIntact_ || content.size() > MaxMemoContent) return;
    const std::array<char, 9> state = s_.groupState();
    Memo& m = s_.memos_[static_cast<std::size_t>(slot)];
    if (m.valid && m.key.is(state, content)) {
        skipped_ = true;
        s_.suppressed_ = true;
        return;
    }
    slot_ = slot;
    s_.forget(slot);
    m.key.set(state.data(), state.size(), content);
    m.page = s_.activePage_;
    s_.recording_ = true;
    s_.groupBox_ = {};
}

Surface::Group::~Group() {
    if (skipped_) {
        s_.suppressed_ = false;
        return;
    }
    if (slot_ < 0) return;
    s_.recording_ = false;
    Memo& m = s_.memos_[static_cast<std::size_t>(slot_)];
    // A page switch inside the run leaves nothing that can be trusted.
    if (m.page != s_.activePage_) return;
    m.box = s_.groupBox_;
    s_.keep(slot_);
}

int Surface::textWidth(std::string_view text) const {
    return clampToInt(static_cast<I64>(8) * textSize_ * static_cast<I64>(text.size()));
}

int Surface::textHeight(std::string_view /*text*/) const {
    return 8 * textSize_;
}

} // namespace vk
