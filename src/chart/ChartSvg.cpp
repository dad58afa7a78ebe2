// The chart as SVG: the layout's strokes, boxes, discs and texts as elements.
#include <cstdio>
#include <string>

#include "chart/Chart.h"

namespace vk::chart {

namespace {

// Builds the SVG file as one growing string. chartSvg writes the opening tag, drawChart then adds
// an element for each call it makes on SvgCanvas, and the closing tag comes last. SVG paints
// elements in file order, so later calls cover earlier ones. Numbers, colours and texts go through
// num, hex and xmlText on their way into the markup.
std::string hex(Colour c) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", c.r, c.g, c.b);
    return buffer;
}

std::string num(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", v);
    std::string s = buffer;
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    if (s == "-0") s = "0";
    return s;
}

// Escapes what would break the markup. Bytes outside printable ASCII each become a question mark,
// so a two-byte UTF-8 letter gives two.
std::string xmlText(std::string_view s) {
    std::string out;
    for (char ch : s) {
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += (static_cast<unsigned char>(ch) < 32 || static_cast<unsigned char>(ch) > 126)
                       ? '?'
                       : ch;
        }
    }
    return out;
}

class SvgCanvas : public Canvas {
public:
    std::string out;
    void line(double x1, double y1, double x2, double y2, Colour c, double width) override {
        out += "<line x1=\"" + num(x1) + "\" y1=\"" + num(y1) + "\" x2=\"" + num(x2) + "\" y2=\"" +
               num(y2) + "\" stroke=\"" + hex(c) + "\" stroke-width=\"" + num(width) + "\"/>\n";
    }
    void rect(double x, double y, double w, double h, Colour fill) override {
        out += "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(w) +
               "\" height=\"" + num(h) + "\" fill=\"" + hex(fill) + "\"/>\n";
    }
    void disc(double x, double y, double r, Colour fill) override {
        out += "<circle cx=\"" + num(x) + "\" cy=\"" + num(y) + "\" r=\"" + num(r) + "\" fill=\"" +
               hex(fill) + "\"/>\n";
    }
    // Callers give the top of the text but SVG wants the baseline: y 100 at scale 2 is written as
    // 114, with font size 20. Alignment is left to text-anchor, so no width is worked out here.
    void text(double x, double y, std::string_view s, Colour c, int scale, Anchor a) override {
        const char* anchor =
            a == Anchor::Start ? "start" : (a == Anchor::Middle ? "middle" : "end");
        // The baseline sits near the foot of the 8-pixel cell.
        out += "<text x=\"" + num(x) + "\" y=\"" + num(y + 7 * scale) + "\" font-size=\"" +
               num(10 * scale) + "\" text-anchor=\"" + anchor + "\" fill=\"" + hex(c) + "\">" +
               xmlText(s) + "</text>\n";
    }
};

} // namespace

std::string chartSvg(const RunLog& log, Range range) {
    SvgCanvas svg;
    svg.out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
              std::to_string(ChartWidth) + "\" height=\"" + std::to_string(ChartHeight) +
              "\" viewBox=\"0 0 " + std::to_string(ChartWidth) + " " + std::to_string(ChartHeight) +
              "\" font-family=\"monospace\">\n";
    drawChart(log, range, svg);
    svg.out += "</svg>\n";
    return svg.out;
}

} // namespace vk::chart
