// The chart as pixels: the layout drawn into 8-bit RGB, texts in the game's
// 8x8 font, for the PNG file.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "chart/Chart.h"
#include "platform/Font8x8.h"

namespace vk::chart {

namespace {

// Draws the chart into a white buffer of three bytes a pixel, row after row from the top. The
// layout's calls arrive at line, rect, disc and text, which round to whole pixels and all end in
// pixel, where anything outside the picture is dropped, so the shapes need no clipping of their
// own. Nothing is blended: a later call paints over an earlier one, and the order of drawing
// decides what shows.
class RasterCanvas : public Canvas {
public:
    RasterCanvas() : rgb(static_cast<std::size_t>(ChartWidth) * ChartHeight * 3, 255) {}
    std::vector<std::uint8_t> rgb;

    void pixel(long x, long y, Colour c) {
        if (x < 0 || y < 0 || x >= ChartWidth || y >= ChartHeight) return;
        // Widened before multiplying; x 10, y 2 gives (2 * 1600 + 10) * 3 = 9630.
        const std::size_t i =
            (static_cast<std::size_t>(y) * ChartWidth + static_cast<std::size_t>(x)) * 3;
        rgb[i] = c.r;
        rgb[i + 1] = c.g;
        rgb[i + 2] = c.b;
    }
    void block(double cx, double cy, double size, Colour c) {
        // Halving truncates: size 3 covers one pixel either side of the centre, while size 2
        // covers the centre and the one before it. Thinner strokes still get one pixel.
        const long half = static_cast<long>(size / 2);
        const long x0 = std::lround(cx) - half;
        const long y0 = std::lround(cy) - half;
        const long n = std::max(1L, std::lround(size));
        for (long y = 0; y < n; ++y)
            for (long x = 0; x < n; ++x)
                pixel(x0 + x, y0 + y, c);
    }
    void line(double x1, double y1, double x2, double y2, Colour c, double width) override {
        const double steps = std::ceil(std::max(std::fabs(x2 - x1), std::fabs(y2 - y1)));
        // Written as a negation so that NaN is turned away too, along with lengths that would loop
        // for very long.
        if (!(steps < 1e6)) return;
        const long n = std::max(1L, static_cast<long>(steps));
        for (long i = 0; i <= n; ++i) {
            const double t = static_cast<double>(i) / static_cast<double>(n);
            block(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t, width, c);
        }
    }
    void rect(double x, double y, double w, double h, Colour fill) override {
        const long x0 = std::lround(x);
        const long y0 = std::lround(y);
        for (long j = 0; j < std::lround(h); ++j)
            for (long i = 0; i < std::lround(w); ++i)
                pixel(x0 + i, y0 + j, fill);
    }
    void disc(double x, double y, double r, Colour fill) override {
        const long R = std::lround(r);
        const long cx = std::lround(x);
        const long cy = std::lround(y);
        for (long j = -R; j <= R; ++j)
            for (long i = -R; i <= R; ++i)
                if (i * i + j * j <= R * R) pixel(cx + i, cy + j, fill);
    }
    void text(double x, double y, std::string_view s, Colour c, int scale, Anchor a) override {
        // Each character takes 8 * scale pixels: five at scale 2 are 80 wide, so Middle starts 40
        // left of x.
        const long width = static_cast<long>(s.size()) * 8 * scale;
        long left = std::lround(x);
        if (a == Anchor::Middle) left -= width / 2;
        if (a == Anchor::End) left -= width;
        const long top = std::lround(y);
        for (std::size_t k = 0; k < s.size(); ++k) {
            const unsigned char ch = static_cast<unsigned char>(s[k]);
            for (int row = 0; row < 8; ++row) {
                const unsigned char bits = kFont8x8[ch * 8 + row];
                for (int col = 0; col < 8; ++col) {
                    if (!(bits & (0x80 >> col))) continue;
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx)
                            pixel(left + static_cast<long>(k) * 8 * scale + col * scale + dx,
                                  top + row * scale + dy, c);
                }
            }
        }
    }
};

} // namespace

std::vector<std::uint8_t> chartRgb(const RunLog& log, Range range) {
    RasterCanvas raster;
    drawChart(log, range, raster);
    // A member is not moved on return by itself; without the move all 3,360,000 bytes would be
    // copied.
    return std::move(raster.rgb);
}

} // namespace vk::chart
