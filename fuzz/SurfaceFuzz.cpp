// Drives the drawing surface with arbitrary primitive calls: every coordinate,
// radius, angle, colour, style and text the bytes spell out. No call may write
// outside the pages or overflow, whatever the values.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/Surface.h"

namespace {

// Turns one input into up to 64 drawing calls on a surface that is kept from input to input, then
// checks the pixels of both pages. The Reader hands out the bytes front to back: one byte picks
// the call, and the bytes after it become its arguments. Reads past the end yield zeros, so a call
// begun on the last byte still gets all its arguments. A stored pixel above 15 traps at the end of
// the run.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool done() const { return pos_ >= size_; }
    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }

    // Mostly screen-sized values, sometimes the extremes of int.
    int coord() {
        // Takes five bytes: a kind, then a value with its high byte first. The shift is done
        // unsigned, since the value may fill all 32 bits. Bytes 0, 0, 0, 1, 0 give kind 0 and raw
        // 256, so 64.
        const std::uint8_t kind = byte();
        std::int32_t raw = 0;
        for (int i = 0; i < 4; ++i)
            raw = static_cast<std::int32_t>((static_cast<std::uint32_t>(raw) << 8) | byte());
        switch (kind % 4) {
        case 0:
            // Ranges from -192 to 831. The unsigned cast keeps the remainder from being negative:
            // raw -1 gives 1023, so 831.
            return static_cast<int>(static_cast<std::uint32_t>(raw) % 1024) - 192;
        case 1:
            return static_cast<int>(static_cast<std::uint32_t>(raw) % 200000) - 100000;
        default:
            // Kinds 2 and 3 pass any int through, including both extremes.
            return raw;
        }
    }

    // The length byte asks for up to 255 characters, cut to what is left. The view points into the
    // input itself, so it holds only as long as those bytes do.
    std::string_view text() {
        const std::size_t want = byte();
        const std::size_t n = std::min(want, size_ - std::min(size_, pos_));
        std::string_view t(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return t;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// Every stored pixel must be a colour number. Kept out of the coverage
// instrumentation: it visits every pixel of both pages on each run.
__attribute__((no_sanitize("coverage"))) bool onlyColourNumbers(const vk::Surface& s) {
    std::uint64_t high = 0;
    for (int page = 0; page < 2; ++page) {
        const std::uint8_t* px = s.pixels(page);
        // Eight pixels are read at a time, so a page's pixel count must be a multiple of 8 or the
        // last read would run past its end.
        for (int i = 0; i < vk::Surface::Width * vk::Surface::Height; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, px + i, sizeof word);
            high |= word;
        }
    }
    // The mask covers the upper four bits of each byte. A single pixel of 16 sets one of them and
    // fails the check, wherever it lies in the word.
    return (high & 0xF0F0F0F0F0F0F0F0ull) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto surface = std::make_unique<vk::Surface>();
    vk::Surface& s = *surface;
    s.setActivePage(0);
    s.clearDevice();
    Reader in(data, size);
    std::vector<vk::Point> points;
    // The cap bounds the time one input can take, however long it is.
    for (int step = 0; step < 64 && !in.done(); ++step) {
        switch (in.byte() % 20) {
        case 0:
            s.setColor(in.coord());
            break;
        case 1:
            s.setFillStyle(in.byte() % 3, in.coord());
            break;
        case 2:
            s.setLineStyle(0, 0, in.byte() % 5);
            break;
        case 3:
            s.setTextStyle(0, 0, in.coord());
            break;
        case 4:
            s.setTextJustify(static_cast<vk::HJustify>(in.byte() % 3),
                             static_cast<vk::VJustify>(in.byte() % 3));
            break;
        case 5:
            s.moveTo(in.coord(), in.coord());
            break;
        case 6: {
            // Named values fix which bytes become which coordinate; the order in which call
            // arguments are evaluated is unspecified.
            const int x1 = in.coord(), y1 = in.coord(), x2 = in.coord(), y2 = in.coord();
            s.line(x1, y1, x2, y2);
            break;
        }
        case 7:
            s.lineTo(in.coord(), in.coord());
            break;
        case 8: {
            const int l = in.coord(), t = in.coord(), r = in.coord(), b = in.coord();
            s.rectangle(l, t, r, b);
            break;
        }
        case 9: {
            const int x = in.coord(), y = in.coord(), r = in.coord();
            s.circle(x, y, r);
            break;
        }
        case 10: {
            const int x = in.coord(), y = in.coord(), a = in.coord(), b = in.coord();
            s.pieSlice(x, y, a, b, in.coord());
            break;
        }
        case 11: {
            // Gives 0 to 11 points, so empty and degenerate polygons are tried too.
            points.resize(in.byte() % 12);
            for (auto& p : points) {
                p.x = in.coord();
                p.y = in.coord();
            }
            s.fillPoly(static_cast<int>(points.size()), points.data());
            break;
        }
        case 12: {
            const int l = in.coord(), t = in.coord(), r = in.coord(), b = in.coord();
            s.bar(l, t, r, b);
            break;
        }
        case 13: {
            const int x = in.coord(), y = in.coord();
            s.putPixel(x, y, in.coord());
            break;
        }
        case 14:
            s.outText(in.text());
            break;
        case 15: {
            const int x = in.coord(), y = in.coord();
            s.outTextXY(x, y, in.text());
            break;
        }
        case 16:
            s.setRgbPalette(in.coord(), in.coord(), in.coord(), in.coord());
            break;
        case 17:
            // Page numbers come from the full int range, not just 0 and 1.
            s.setActivePage(in.coord());
            s.setVisualPage(in.coord());
            break;
        case 18:
            s.setBkColor(in.coord());
            s.clearViewport();
            break;
        default: {
            // The volatile sink uses the results, so the reads cannot be dropped as dead code.
            volatile int sink = s.getPixel(in.coord(), in.coord()) + s.textWidth(in.text()) +
                                s.pixel(in.byte(), in.coord(), in.coord());
            (void)sink;
            break;
        }
        }
    }
    // Checked once after all the steps; the trap ends the process, which the fuzzer reports as a
    // crash.
    if (!onlyColourNumbers(s)) __builtin_trap();
    return 0;
}
