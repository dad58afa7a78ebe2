#include "display/Dials.h"
#include "core/StateCodes.h"

#include <array>

namespace vk {

namespace {

// Needle ends and step labels relative to the dial centre: step 0 at the
// lower left, running clockwise over the top to step 5 at the lower right.
constexpr std::array<Point, 6> NeedleEnd{
    {{-14, 17}, {-28, 0}, {-14, -20}, {14, -20}, {28, 0}, {14, 17}}};
constexpr std::array<Point, 6> LabelPos{
    {{-20, 22}, {-40, -4}, {-20, -32}, {16, -32}, {36, -4}, {16, 22}}};
constexpr std::array<const char*, 6> LabelText{"0", "1", "2", "3", "4", "5"};

// A saved file could hold any step; keep the table look-up inside the table.
int clampStep(int step) {
    return step < 0 ? 0 : (step > 5 ? 5 : step);
}

} // namespace

void drawControllerDials(Game& game) {
    const SimState& s = game.state;
    drawDialFace(game, s.dialsX + 40, s.dialsY + 40, "Brakes");
    drawDialFace(game, s.dialsX + 140, s.dialsY + 40, "Power");
    updateNeedles(game);
}

void drawDialFace(Game& game, int x, int y, std::string_view caption) {
    Surface& g = game.gfx();
    g.setColor(White);
    g.setFillStyle(1, White);
    g.pieSlice(x, y - 2, 0, 360, 30);
    // The dead wedge between steps 0 and 5, pointing straight down.
    g.setColor(Black);
    g.setFillStyle(1, Black);
    g.pieSlice(x, y - 2, 250, 290, 30);
    g.setColor(White);
    for (std::size_t i = 0; i < LabelPos.size(); ++i)
        g.outTextXY(x + LabelPos[i].x, y + LabelPos[i].y, LabelText[i]);
    g.outTextXY(x - 22, y + 40, caption);
}

void updateNeedles(Game& game) {
    SimState& s = game.state;
    drawNeedle(game, s.dialsX + 40, s.dialsY + 40, s.brakeStep, s.lastBrakeShown);
    s.lastBrakeShown = s.brakeStep;
    drawNeedle(game, s.dialsX + 140, s.dialsY + 40, s.powerNotch, s.lastPowerShown);
    s.lastPowerShown = s.powerNotch;
}

void drawNeedle(Game& game, int x, int y, int newStep, int oldStep) {
    if (newStep == oldStep) return;
    Surface& g = game.gfx();
    const Point oldEnd = NeedleEnd[static_cast<std::size_t>(clampStep(oldStep))];
    const Point newEnd = NeedleEnd[static_cast<std::size_t>(clampStep(newStep))];
    g.setLineStyle(0, 0, 3);
    // Painting the old needle in the face colour erases it.
    g.setColor(White);
    g.line(x, y, x + oldEnd.x, y + oldEnd.y);
    g.setColor(LightRed);
    g.line(x, y, x + newEnd.x, y + newEnd.y);
    g.setLineStyle(0, 0, 1);
}

void updateAwsDial(Game& game) {
    SimState& s = game.state;
    if (s.awsState == s.lastAwsStateShown) return;
    Surface& g = game.gfx();
    const int x = s.awsDialX;
    const int y = s.awsDialY;
    g.setColor(Black);
    g.setFillStyle(1, Black);
    g.pieSlice(x, y, 0, 360, 20);
    g.setColor(White);
    g.circle(x, y, 20);
    if (s.awsState == aws::Acknowledged) {
        // The acknowledged "sunflower": ten yellow sectors between ten black
        // gaps, their black outlines drawn over the ring.
        g.setColor(Black);
        g.setFillStyle(1, Yellow);
        for (int i = 1; i <= 10; ++i)
            g.pieSlice(x, y, 36 * i - 18, 36 * i, 20);
        g.setFillStyle(1, Black);
    }
    g.setTextJustify(HJustify::Centre, VJustify::Top);
    g.setColor(White);
    g.outTextXY(x, y + 20, "AWS");
    g.setTextJustify(HJustify::Left, VJustify::Top);
    s.lastAwsStateShown = s.awsState;
}

} // namespace vk
