#include "shell/Graphics.h"

#include <string>

#include "shell/Options.h"

namespace vk {

namespace {

constexpr int EgaDriver = 3;
constexpr int VgaDriver = 9;
constexpr int ColourTextMode = 3;

struct PaletteEntry {
    int colourRegister, red, green, blue;
};

// Colour i is shown through the register of entry i; only the intensities
// differ from the adapter's defaults.
constexpr PaletteEntry kVgaPalette[16] = {
    {0, 0, 0, 0},     {1, 0, 0, 40},   {2, 0, 40, 0},    {3, 0, 40, 40},
    {4, 40, 7, 7},    {5, 40, 0, 40},  {20, 40, 20, 0},  {7, 49, 49, 49},
    {56, 26, 26, 26}, {57, 0, 0, 63},  {58, 9, 63, 9},   {59, 0, 63, 63},
    {60, 63, 10, 10}, {61, 55, 0, 55}, {62, 63, 63, 18}, {63, 63, 63, 63},
};

} // namespace

void startGraphics(Game& game, std::string_view programCode) {
    SimState& s = game.state;
    Platform& p = game.platform;
    // The window's text console is always the 80-column colour mode.
    s.savedTextMode = ColourTextMode;
    // The drawing driver is compiled in; a platform that cannot bring up its
    // display at all reports a negative driver.
    const int driver = p.detectGraphicsDriver();
    if (driver < 0) {
        p.textLine("Graphics driver error");
        p.exitProgram(3);
    }
    s.graphDriver = static_cast<Int16>(driver);
    if (s.graphDriver != EgaDriver && s.graphDriver != VgaDriver) {
        p.textLine("EGA (256K) or VGA graphics board required for this program");
        p.exitProgram(1);
    }

    s.graphMode = 1;
    std::string error;
    if (!p.openGraphics(error)) {
        p.textLine("Graphics error: " + error);
        p.textLine("Unable to initialise graphics driver");
        p.exitProgram(2);
    }

    Surface& g = game.gfx();
    g.setVisualPage(0);
    g.setActivePage(0);
    if (s.graphDriver == VgaDriver)
        for (const PaletteEntry& e : kVgaPalette)
            g.setRgbPalette(e.colourRegister, e.red, e.green, e.blue);

    s.screenMaxX = Surface::MaxX;
    s.screenMaxY = Surface::MaxY;
    g.setFillStyle(1, White); // the surface's default fill
    g.bar(0, 0, Surface::MaxX, Surface::MaxY);
    g.setTextStyle(0, 0, 1);

    s.beepOn = true;
    s.waitForKey = false;
    s.scoreLogOn = false;
    s.tickDelay = 20;
    s.logLineCount = 0;

    s.programCode = programCode;
    setFileSuffix(s, "SAV");
}

void shutdownGraphics(Game& game) {
    game.platform.soundOff();
    // Closing the graphics gives the text screen back.
    game.platform.closeGraphics();
}

} // namespace vk
