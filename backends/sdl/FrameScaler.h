#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/Surface.h"

namespace vk {

// What changed on the shown page since the last frame: for each row, the
// first and last column that differ from the copy kept of the frame before.
// Comparing is cheap next to sending a frame to the display, and it finds
// redraws that put back the same pixels, which need no frame at all.
class PageChanges {
public:
    struct Span {
        int first = 0, last = -1; // columns, both included; empty when last < first
        bool empty() const { return last < first; }
    };

    // Compares page (Surface::Width x Surface::Height colour numbers) with the
    // copy and takes it as the new copy. The first call, and the first after
    // forget(), reports every row changed in full.
    void compare(const std::uint8_t* page);
    void forget() { known_ = false; }

    bool any() const { return firstRow_ <= lastRow_; }
    int firstRow() const { return firstRow_; }
    int lastRow() const { return lastRow_; }
    const Span& row(int y) const { return rows_[static_cast<std::size_t>(y)]; }
    // Whether any changed pixel lies in the box (page pixels, corners included).
    bool touches(int left, int top, int right, int bottom) const;

private:
    std::array<std::uint8_t, Surface::Width * Surface::Height> copy_{};
    std::array<Span, Surface::Height> rows_{};
    bool known_ = false;
    int firstRow_ = 0, lastRow_ = -1;
};

// The page drawn on the CPU as the window shows it: scaled up by whole
// factors with nearest-neighbour, then fitted to the picture's rectangle with
// linear filtering (texel centres as a GPU samples them), in 0xXXRRGGBB.
// Only the output rows and columns that read changed page pixels need
// drawing again, so an idle cab costs almost nothing to keep on screen.
class FrameScaler {
public:
    // The picture is width x height output pixels; sx, sy the whole factors.
    void setGeometry(int width, int height, int sx, int sy);
    int width() const { return width_; }
    int height() const { return height_; }

    // Output rows [top, bottom) and columns [left, right) from the page
    // through the palette; out points at the picture's (0, 0).
    void draw(const std::uint8_t* page, const std::array<std::uint32_t, 16>& lut,
              std::uint32_t* out, int pitchBytes, int top, int bottom, int left, int right) const;

    // The output rows and columns that read page rows [top, bottom] and
    // columns [left, right] (empty: last < first).
    void outputRows(int top, int bottom, int& first, int& last) const;
    void outputColumns(int left, int right, int& first, int& last) const;

private:
    struct Tap {
        std::uint16_t a = 0, b = 0; // the two page pixels sampled
        std::uint16_t weightB = 0;  // of b, out of 256
    };
    static void taps(int out, int pagePixels, int factor, std::vector<Tap>& into);
    static void span(const std::vector<Tap>& taps, int from, int to, int& first, int& last);

    int width_ = 0, height_ = 0;
    std::vector<Tap> cols_, rows_;
};

} // namespace vk
