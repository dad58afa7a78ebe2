#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chart/RunLog.h"

namespace vk::chart {

struct Colour {
    std::uint8_t r = 0, g = 0, b = 0;
};

enum class Anchor { Start, Middle, End };

// What the chart is drawn with: the SVG writer and the raster for PNG draw
// the same calls, so the two files show the same chart.
class Canvas {
public:
    virtual ~Canvas() = default;
    virtual void line(double x1, double y1, double x2, double y2, Colour c, double width) = 0;
    virtual void rect(double x, double y, double w, double h, Colour fill) = 0;
    virtual void disc(double x, double y, double r, Colour fill) = 0;
    // Text in the 8x8 font at a whole scale, its top at y.
    virtual void text(double x, double y, std::string_view s, Colour c, int scale, Anchor a) = 0;
};

struct Range {
    bool set = false;
    double from = 0; // miles
    double to = 0;
};

inline constexpr int ChartWidth = 1600;
inline constexpr int ChartHeight = 700;

void drawChart(const RunLog& log, Range range, Canvas& canvas);

// The whole SVG file.
std::string chartSvg(const RunLog& log, Range range);
// The chart as 8-bit RGB, ChartWidth x ChartHeight.
std::vector<std::uint8_t> chartRgb(const RunLog& log, Range range);
// Whether the range (when set) holds at least one tick of the run.
bool rangeHoldsRun(const RunLog& log, Range range);
// Writes .svg or .png by the path's ending; false with a reason, also when
// the range holds none of the run.
bool writeChart(const RunLog& log, Range range, const std::string& path, std::string& error);

// "07:12:30" for seconds since midnight.
std::string clockText(double seconds);

} // namespace vk::chart
