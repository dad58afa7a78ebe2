// The raster layer under the Surface: it writes the active page and settles
// what each write reached (rows written, remembered boxes forgotten, a group
// or text being recorded grown). Its primitives are in Raster.cpp, its glyph
// blitting in Glyphs.cpp; the Surface front and its memos call it.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/Surface.h"

namespace vk {

namespace raster {

using I64 = std::int64_t;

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
inline void fillRows(std::uint8_t* row, std::size_t width, std::size_t rows, std::uint8_t c) {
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

} // namespace raster

// Raster work on a surface's active page. Everything here clips, and keeps
// coordinates in 64 bits so that no input can overflow.
class SurfaceInternals {
public:
    using I64 = raster::I64;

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
            raster::fillRun(in.page_ + y * Surface::Width + x0,
                            static_cast<std::size_t>(x1 - x0 + 1), c);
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
            raster::fillRows(row, static_cast<std::size_t>(right - left + 1),
                             static_cast<std::size_t>(bottom - top + 1), c);
        }
        touchBox(static_cast<int>(top), static_cast<int>(bottom), static_cast<int>(left),
                 static_cast<int>(right));
    }

    // Primitives (Raster.cpp).
    void line(I64 x1, I64 y1, I64 x2, I64 y2, std::uint8_t c, int thickness);
    void circle(I64 cx, I64 cy, I64 r, std::uint8_t c, int thickness);
    void pieSlice(I64 cx, I64 cy, I64 start, I64 end, I64 r);
    void fillPoly(int count, const Point* pts);

    // Text (Glyphs.cpp).
    // Where a text's cell starts once justified.
    struct TextOrigin {
        I64 x = 0, y = 0;
    };
    TextOrigin textOrigin(I64 x, I64 y, std::size_t length) const;
    void text(TextOrigin at, std::string_view t);
    void reportText(I64 x, I64 y, I64 first, I64 last, I64 cell);

private:
    Surface& s_;
    std::size_t pageIndex_;
    std::uint8_t* page_;
};

} // namespace vk
