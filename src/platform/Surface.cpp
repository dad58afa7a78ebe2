/*
 * Holds the surface's drawing state, palette and pages, and starts its primitives. The setters
 * bring their arguments into range, so later code can index with them unchecked. A primitive first
 * returns if a skipped group is suppressing drawing, then counts itself and hands the pixel work
 * to SurfaceInternals with the current colour and thickness. Position changes and sink calls made
 * here happen even while drawing is suppressed, so a skipped run leaves the same state behind as a
 * drawn one.
 */
#include "platform/Surface.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

#include "platform/surface/SurfaceInternals.h"

namespace vk {

namespace {

using I64 = std::int64_t;

// The adapter's 16 colour numbers and the registers they are shown through.
constexpr std::array<std::uint8_t, 16> kDefaultRegisters = {0,  1,  2,  3,  4,  5,  20, 7,
                                                            56, 57, 58, 59, 60, 61, 62, 63};

// A 64-colour register's six bits are rgbRGB: the upper-case (high) bits are
// worth two thirds of full intensity, the lower-case ones a third.
std::array<std::uint8_t, 3> defaultRegisterColour(int reg) {
    // Register 20 has bits 2 and 4 set: red gets 2 * 21 = 42, green 21 and blue 0, which is the
    // brown of colour 6.
    auto level = [reg](int highBit, int lowBit) {
        int v = 2 * ((reg >> highBit) & 1) + ((reg >> lowBit) & 1);
        return static_cast<std::uint8_t>(21 * v); // 0, 21, 42, 63 of 63
    };
    return {level(2, 5), level(1, 4), level(0, 3)};
}

// Adding 31 before dividing by 63 rounds to the nearest value: 21 gives 85, 42 gives 170 and 63
// gives 255.
constexpr std::uint8_t sixBitTo8(int v) {
    return static_cast<std::uint8_t>((v * 255 + 31) / 63);
}

int clampToInt(I64 v) {
    return static_cast<int>(
        std::clamp<I64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void markAllRowsWritten(std::array<std::uint64_t, (Surface::Height + 63) / 64>& words) {
    words.fill(~std::uint64_t{0});
    // Only real rows: a bit past the last row would never be taken.
    words.back() = ~std::uint64_t{0} >> (64 * words.size() - Surface::Height);
}

} // namespace

Surface::Surface() {
    // Links the text memos in index order, 0 oldest. The end links (255 before the first, 32 after
    // the last) are not valid indexes, so a walk must stop at lruOldest_ or lruNewest_.
    for (int t = 0; t < TextMemos; ++t) {
        lruNewer_[static_cast<std::size_t>(t)] = static_cast<std::uint8_t>(t + 1);
        lruOlder_[static_cast<std::size_t>(t)] = static_cast<std::uint8_t>(t - 1);
    }
    registerOf_ = kDefaultRegisters;
    for (int reg = 0; reg < 64; ++reg)
        dac_[static_cast<std::size_t>(reg)] = defaultRegisterColour(reg);
}

void Surface::setActivePage(int page) {
    // Any other page number is ignored, so activePage_ can index pages_ directly.
    if (page == 0 || page == 1) activePage_ = page;
}

void Surface::setVisualPage(int page) {
    if (page != 0 && page != 1) return;
    const bool flip = page != visualPage_;
    visualPage_ = page;
    // Told after visualPage_ has changed, and only on a real flip; showing the same page again is
    // silent.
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
    // Counts every accepted write, even one that changes nothing, so a differing version means the
    // palette may have changed.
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
    // Sizes outside 1 to 10 are clamped, so 0 draws as 1 and text always has a width.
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
    // The position reset and this call come before the suppression test, because a skipped clear
    // must still move the position and be heard.
    if (textSink_.sink) textSink_.sink->pageCleared(*this, activePage_);
    if (suppressed_) return;
    beginPrimitive();
    pages_[activePage_].fill(static_cast<std::uint8_t>(bkColour_));
    // The fill bypasses the per-pixel bookkeeping, so memos of this page are dropped here; those
    // of the other page stay valid.
    for (int i = 0; i < Memos; ++i)
        if (memos_[static_cast<std::size_t>(i)].page == activePage_) forget(i);
    markAllRowsWritten(rowsWritten_[static_cast<std::size_t>(activePage_)]);
    // Any group or text box being recorded grows to the whole page, since the clear wrote all of
    // it.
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
    // Widened to 64 bits so that adding the reach cannot overflow at extreme coordinates.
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
    // Five characters at size 2 move the position 80 pixels; centred and right-justified text
    // leaves it alone. The sum saturates instead of overflowing.
    if (hJustify_ == HJustify::Left) cpX_ = clampToInt(static_cast<I64>(cpX_) + textWidth(text));
}

void Surface::outTextXY(int x, int y, std::string_view text) {
    drawText(x, y, text);
}

int Surface::textWidth(std::string_view text) const {
    return clampToInt(static_cast<I64>(8) * textSize_ * static_cast<I64>(text.size()));
}

int Surface::textHeight(std::string_view /*text*/) const {
    return 8 * textSize_;
}

} // namespace vk
