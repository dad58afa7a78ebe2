// Draws the desktop icons from the cab itself: the power controller's dial,
// at full power, on a dark plate. Writes PNGs of the sizes asked for and an
// SVG of the same picture, pixel for pixel.
//
//   velkrane-icons OUTDIR NAME SIZE...

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "backends/headless/HeadlessPlatform.h"
#include "core/Game.h"
#include "display/Dials.h"
#include "game/StartValues.h"
#include "image/PngImage.h"
#include "shell/Graphics.h"

namespace {

// A shown page pixel is this much taller than wide (350 rows on a 4:3 screen).
constexpr double PixelHeight = (640.0 * 3.0 / 4.0) / 350.0;

struct Crop {
    int x = 0, y = 0, width = 0, height = 0; // page pixels
};

struct Picture {
    std::vector<std::uint8_t> rgb; // the whole page
    Crop crop;
    double side = 0; // the crop's width and shown height, in screen units
};

Picture drawDial() {
    auto platform = std::make_unique<vk::HeadlessPlatform>();
    auto game = std::make_unique<vk::Game>(*platform);
    vk::startGraphics(*game, "VLRP");
    vk::setStartValues(*game);
    vk::SimState& s = game->state;
    vk::Surface& g = game->gfx();
    g.setFillStyle(1, vk::Black);
    g.bar(0, 0, vk::Surface::MaxX, vk::Surface::MaxY);
    s.brakeStep = 0;
    s.powerNotch = 5;
    s.lastBrakeShown = 1;
    s.lastPowerShown = 0;
    vk::drawControllerDials(*game);

    // The dial's face and its step numbers, without the caption below.
    const int cx = s.dialsX + 140;
    const int cy = s.dialsY + 38;
    Picture p;
    p.rgb = vk::pageRgb(g, g.activePage());
    const int halfWidth = 42;
    const int halfHeight = static_cast<int>(std::lround(halfWidth / PixelHeight));
    p.crop = {cx - halfWidth, cy - halfHeight - 1, 2 * halfWidth + 1, 2 * halfHeight + 1};
    p.side = p.crop.width;
    return p;
}

// The plate: a rounded square filling the icon, its corners transparent.
bool onPlate(double u, double v) {
    const double r = 0.2;
    const double dx = std::max({r - u, u - (1 - r), 0.0});
    const double dy = std::max({r - v, v - (1 - r), 0.0});
    return dx * dx + dy * dy <= r * r;
}

// Each icon pixel averages a grid of samples of the picture, so small sizes
// stay smooth; the dial fills all but a margin of the plate.
std::vector<std::uint8_t> renderRgba(const Picture& p, int size) {
    constexpr int Samples = 6;
    constexpr double Margin = 0.06;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size) * size * 4);
    for (int j = 0; j < size; ++j) {
        for (int i = 0; i < size; ++i) {
            double r = 0, g = 0, b = 0;
            int covered = 0;
            for (int sj = 0; sj < Samples; ++sj) {
                for (int si = 0; si < Samples; ++si) {
                    const double u = (i + (si + 0.5) / Samples) / size;
                    const double v = (j + (sj + 0.5) / Samples) / size;
                    if (!onPlate(u, v)) continue;
                    ++covered;
                    const double du = (u - Margin) / (1 - 2 * Margin);
                    const double dv = (v - Margin) / (1 - 2 * Margin);
                    if (du < 0 || du >= 1 || dv < 0 || dv >= 1) continue; // black margin
                    const int x = p.crop.x + static_cast<int>(du * p.crop.width);
                    const int y = p.crop.y + static_cast<int>(dv * p.crop.height);
                    const std::size_t at = (static_cast<std::size_t>(y) * 640 + x) * 3;
                    r += p.rgb[at];
                    g += p.rgb[at + 1];
                    b += p.rgb[at + 2];
                }
            }
            std::uint8_t* px = &out[(static_cast<std::size_t>(j) * size + i) * 4];
            if (covered > 0) {
                px[0] = static_cast<std::uint8_t>(std::lround(r / covered));
                px[1] = static_cast<std::uint8_t>(std::lround(g / covered));
                px[2] = static_cast<std::uint8_t>(std::lround(b / covered));
            }
            px[3] = static_cast<std::uint8_t>(std::lround(255.0 * covered / (Samples * Samples)));
        }
    }
    return out;
}

bool writeRgbaPng(const std::string& path, int size, const std::vector<std::uint8_t>& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    const int ok = png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr);
    png_image_free(&image);
    return ok != 0;
}

// The same picture as rectangles: one per run of a colour along a page row.
std::string svgOf(const Picture& p) {
    constexpr double Margin = 0.06;
    const double scale = (1 - 2 * Margin) / p.side; // of the 1x1 plate
    char buffer[200];
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
                      "viewBox=\"0 0 1000 1000\" shape-rendering=\"crispEdges\">\n"
                      "<rect width=\"1000\" height=\"1000\" rx=\"200\" fill=\"#000000\"/>\n";
    for (int row = 0; row < p.crop.height; ++row) {
        const int y = p.crop.y + row;
        int col = 0;
        while (col < p.crop.width) {
            const std::size_t at = (static_cast<std::size_t>(y) * 640 + p.crop.x + col) * 3;
            int run = 1;
            while (col + run < p.crop.width &&
                   std::equal(&p.rgb[at], &p.rgb[at + 3], &p.rgb[at + 3 * run]))
                ++run;
            if (p.rgb[at] != 0 || p.rgb[at + 1] != 0 || p.rgb[at + 2] != 0) {
                const double x0 = 1000 * (Margin + col * scale);
                const double y0 = 1000 * (Margin + row * PixelHeight * scale);
                std::snprintf(buffer, sizeof buffer,
                              "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" "
                              "fill=\"#%02x%02x%02x\"/>\n",
                              x0, y0, 1000 * run * scale, 1000 * PixelHeight * scale, p.rgb[at],
                              p.rgb[at + 1], p.rgb[at + 2]);
                svg += buffer;
            }
            col += run;
        }
    }
    svg += "</svg>\n";
    return svg;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: velkrane-icons OUTDIR NAME SIZE...\n");
        return 64;
    }
    const std::filesystem::path dir = argv[1];
    const std::string name = argv[2];
    const Picture picture = drawDial();
    for (int a = 3; a < argc; ++a) {
        const int size = std::atoi(argv[a]);
        if (size < 8 || size > 1024) {
            std::fprintf(stderr, "velkrane-icons: bad size %s\n", argv[a]);
            return 64;
        }
        const std::filesystem::path folder =
            dir / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        std::filesystem::create_directories(folder);
        const std::string path = (folder / (name + ".png")).string();
        if (!writeRgbaPng(path, size, renderRgba(picture, size))) {
            std::fprintf(stderr, "velkrane-icons: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    const std::filesystem::path folder = dir / "scalable" / "apps";
    std::filesystem::create_directories(folder);
    std::ofstream svg(folder / (name + ".svg"), std::ios::binary | std::ios::trunc);
    svg << svgOf(picture);
    if (!svg.flush()) {
        std::fprintf(stderr, "velkrane-icons: cannot write the SVG\n");
        return 1;
    }
    return 0;
}
