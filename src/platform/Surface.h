#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vk {

// Colour numbers used by every screen.
enum Colour : std::uint8_t {
    Black = 0,
    Blue = 1,
    Green = 2,
    Cyan = 3,
    Red = 4,
    Magenta = 5,
    Brown = 6,
    LightGrey = 7,
    DarkGrey = 8,
    LightBlue = 9,
    LightGreen = 10,
    LightCyan = 11,
    LightRed = 12,
    LightMagenta = 13,
    Yellow = 14,
    White = 15,
};

enum class HJustify : std::uint8_t { Left = 0, Centre = 1, Right = 2 };
enum class VJustify : std::uint8_t { Bottom = 0, Centre = 1, Top = 2 };

struct Point {
    int x = 0;
    int y = 0;
};

class Surface;

// Hears the texts a surface draws and the pages it clears and shows (the
// game's run events decide which of them anyone sees). It must not draw.
class SurfaceTextSink {
public:
    virtual void textDrawn(const Surface& surface, std::string_view text, int x, int y,
                           int colour) = 0;
    virtual void pageCleared(const Surface& surface, int page) = 0;
    virtual void pageShown(const Surface& surface, int page) = 0;

protected:
    ~SurfaceTextSink() = default;
};

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The software drawing surface: two 640x350 pages of 16-colour pixels with
// the classic immediate-mode primitives. Every primitive clips to the page,
// so no call can write outside its buffer whatever its coordinates.
//
// Drawing state follows the familiar model: a drawing colour (outlines, lines,
// text), a fill colour (solid fill only), a line thickness of 1 or 3, a text
// size of 1 or 2 with the 8x8 font, horizontal and vertical text justification
// and a current position that outText advances.
//
// Conventions worth knowing: bar and rectangle take their corners in either
// order, both included; circles and sectors are ellipses whose vertical radius
// is radius * Aspect; polygons fill by the even-odd rule and are closed
// automatically; a sector of 360 degrees or more is a whole disc and draws no
// radius; text is drawn in the drawing colour on a transparent background,
// and centred text starts at x - textWidth / 2 (y - textHeight / 2).
class Surface {
public:
    static constexpr int Width = 640;
    static constexpr int Height = 350;
    static constexpr int MaxX = Width - 1;
    static constexpr int MaxY = Height - 1;
    // Vertical radius of a circle = horizontal radius * this, so circles look
    // round on the 4:3 screen.
    static constexpr double Aspect = 0.775;

    Surface();

    // Pages: drawing goes to the active page, the visual page is shown.
    void setActivePage(int page);
    void setVisualPage(int page);
    int activePage() const { return activePage_; }
    int visualPage() const { return visualPage_; }
    const std::uint8_t* pixels(int page) const { return pages_[page & 1].data(); }
    std::uint8_t pixel(int page, int x, int y) const; // 0 outside the page

    // Palette: colour i is shown through hardware register colourRegister(i),
    // whose intensities (0..63 each) setRgbPalette changes.
    void setRgbPalette(int colourRegister, int red, int green, int blue);
    int colourRegister(int colour) const;
    Rgb rgbOf(int colour) const; // 8-bit intensities of colour 0..15 as shown
    std::uint32_t paletteVersion() const { return paletteVersion_; }

    // Drawing state.
    void setColor(int colour);
    int color() const { return colour_; }
    void setBkColor(int colour);
    int bkColor() const { return bkColour_; }
    void setFillStyle(int pattern, int colour); // pattern 1 is solid; 0 fills with background
    int fillColor() const { return fillColour_; }
    void setLineStyle(int style, unsigned pattern, int thickness); // thickness 1 or 3
    void setTextStyle(int font, int direction, int size);          // size 1 or 2
    void setTextJustify(HJustify h, VJustify v);
    int textSize() const { return textSize_; }

    // Current position.
    void moveTo(int x, int y);
    int getX() const { return cpX_; }
    int getY() const { return cpY_; }

    // Primitives; all clip to the page.
    void clearDevice();   // active page to the background colour; position to (0, 0)
    void clearViewport(); // the whole page is the viewport
    void putPixel(int x, int y, int colour);
    std::uint8_t getPixel(int x, int y) const; // active page
    void line(int x1, int y1, int x2, int y2); // drawing colour, line thickness
    void lineTo(int x, int y);
    void rectangle(int left, int top, int right, int bottom);
    void circle(int x, int y, int radius);
    void pieSlice(int x, int y, int startAngle, int endAngle,
                  int radius);                          // degrees, anticlockwise from 3 o'clock
    void fillPoly(int count, const Point* points);      // filled, outlined
    void bar(int left, int top, int right, int bottom); // filled, no outline

    // Text with the 8x8 font.
    void outText(std::string_view text); // at the current position; advances it when left-justified
    void outTextXY(int x, int y, std::string_view text);
    int textWidth(std::string_view text) const;
    int textHeight(std::string_view text) const;

    // One listener for the texts drawn and the pages cleared or shown; null for
    // none. A copy of the surface does not take it along.
    void setTextSink(SurfaceTextSink* sink) { textSink_.sink = sink; }
    SurfaceTextSink* textSink() const { return textSink_.sink; }

    // A count of primitives drawn, for tests that show what a redraw touched.
    std::uint64_t drawCount() const { return drawCount_; }

    // Drawing that would only put back pixels already there is skipped. The
    // surface remembers the box of pixels each recent text and group drew,
    // and every later write that reaches into a box forgets it (bands of 16
    // rows and of 128 columns keep masks of the boxes that cross them, so a
    // write checks only the few boxes near it, once for all its pixels). A text
    // is skipped when the same text, colour, size and place is still
    // remembered there; a Group does the same for a run of calls whose pixels
    // depend only on its content. Skipped calls still change the drawing
    // state and the position, and do not count in drawCount. Switching it off
    // (for tests that prove it changes no pixel) forgets everything remembered.
    void setSkipIntactDrawing(bool on);
    bool skipIntactDrawing() const { return skipIntact_; }

    // Rows written since the last take, for one watcher of a page (a row
    // never written since is certainly unchanged): true once per write burst.
    bool takeRowWritten(int page, int row) {
        std::uint64_t& w =
            rowsWritten_[static_cast<std::size_t>(page & 1)][static_cast<std::size_t>(row) >> 6];
        const std::uint64_t bit = std::uint64_t{1} << (row & 63);
        const bool was = (w & bit) != 0;
        w &= ~bit;
        return was;
    }

    // Text calls whose glyphs reached the page (not skipped, not wholly off it).
    std::uint64_t textsRasterised() const { return textsRasterised_; }

    // A run of drawing calls whose pixels are a function of `content` and the
    // drawing state at its start (primitives only write, never read, pixels).
    // When slot's last run had the same content and state and nothing has
    // written into the box it drew since, every primitive of this run is
    // skipped. Content longer than MaxMemoContent is never skipped.
    static constexpr int GroupSlots = 16;
    static constexpr std::size_t MaxMemoContent = 96;
    class Group {
    public:
        Group(Surface& surface, int slot, std::string_view content);
        ~Group();
        Group(const Group&) = delete;
        Group& operator=(const Group&) = delete;
        bool skipped() const { return skipped_; }

    private:
        Surface& s_;
        int slot_ = -1; // -1: not remembered (nested, bad slot, long content)
        bool skipped_ = false;
    };

private:
    struct PixelBox {
        int top = 0, bottom = -1, left = 0, right = -1; // empty when bottom < top
        void add(int row, int colFrom, int colTo) {
            if (empty()) {
                top = bottom = row;
                left = colFrom;
                right = colTo;
                return;
            }
            top = row < top ? row : top;
            bottom = row > bottom ? row : bottom;
            left = colFrom < left ? colFrom : left;
            right = colTo > right ? colTo : right;
        }
        bool empty() const { return bottom < top; }
    };
    // A prefix (a text's place and colour, or a group's drawing state) and
    // then the content.
    struct MemoKey {
        std::array<char, MaxMemoContent + 32> bytes; // only the first size count
        std::size_t size = 0;
        // The content alone, for a key whose prefix is known to match.
        bool endsWith(std::size_t prefixSize, std::string_view content) const {
            return size == prefixSize + content.size() &&
                   (content.empty() ||
                    std::memcmp(bytes.data() + prefixSize, content.data(), content.size()) == 0);
        }
        template <std::size_t N>
        bool is(const std::array<char, N>& prefix, std::string_view content) const {
            return size == N + content.size() && std::memcmp(bytes.data(), prefix.data(), N) == 0 &&
                   endsWith(N, content);
        }
        void set(const char* prefix, std::size_t prefixSize, std::string_view content);
    };
    struct Memo {
        bool valid = false;
        int page = 0;
        MemoKey key;
        PixelBox box;
        std::uint64_t place = 0; // texts: a digest of where and how it was drawn
    };
    static constexpr int TextMemos = 32;
    static constexpr int Memos = GroupSlots + TextMemos; // groups first, then texts
    static_assert(Memos <= 64, "a row's mask has a bit for each memo");

    std::array<char, 9> groupState() const;
    void markBands(const Memo& m, std::uint64_t bit, bool on);
    void forget(int memo); // a write reached into its box
    void keep(int memo);   // remember its box on its page
    void drawText(int x, int y, std::string_view text);
    void beginPrimitive() { ++drawCount_; }
    void forgetAll();

    // Bit i of a band: memo i's box crosses the band (on that page).
    static constexpr int RowBandShift = 4; // 16 rows a band
    static constexpr int ColBandShift = 7; // 128 columns a band
    static constexpr int RowBands = (Height >> RowBandShift) + 1;
    static constexpr int ColBands = Width >> ColBandShift;
    std::array<std::array<std::uint64_t, RowBands>, 2> rowBandMemos_{};
    std::array<std::array<std::uint64_t, ColBands>, 2> colBandMemos_{};
    // Bit row % 64 of word row / 64: the row was written since its last take.
    static constexpr int RowWords = (Height + 63) / 64;
    std::array<std::array<std::uint64_t, RowWords>, 2> rowsWritten_{};
    struct SinkSlot {
        SurfaceTextSink* sink = nullptr;
        SinkSlot() = default;
        SinkSlot(const SinkSlot&) {}
        SinkSlot& operator=(const SinkSlot&) { return *this; }
    };
    SinkSlot textSink_;
    bool skipIntact_ = true;
    bool suppressed_ = false; // inside a skipped Group
    bool recording_ = false;  // inside a Group that draws
    PixelBox groupBox_;
    bool textRecording_ = false;
    PixelBox textBox_;
    std::array<Memo, Memos> memos_{};
    std::uint64_t validMemos_ = 0; // bit i: memos_[i].valid
    // The text memo last kept or hit at each bucket of places (a guess,
    // checked before it is trusted).
    std::array<std::uint8_t, 64> textPlaceIndex_{};
    // The text memos from the one used longest ago to the newest, linked;
    // unused ones start oldest, in their order.
    std::array<std::uint8_t, TextMemos> lruOlder_{}, lruNewer_{};
    std::uint8_t lruOldest_ = 0, lruNewest_ = TextMemos - 1;
    void touchText(int t); // 0 is the first text memo
    std::uint64_t textsRasterised_ = 0;

    using Page = std::array<std::uint8_t, Width * Height>;
    std::array<Page, 2> pages_{};
    std::array<std::array<std::uint8_t, 3>, 64> dac_{};
    std::array<std::uint8_t, 16> registerOf_{};
    std::uint32_t paletteVersion_ = 0;
    int activePage_ = 0;
    int visualPage_ = 0;
    int colour_ = White;
    int bkColour_ = Black;
    int fillColour_ = White;
    int fillPattern_ = 1;
    int thickness_ = 1;
    int textSize_ = 1;
    HJustify hJustify_ = HJustify::Left;
    VJustify vJustify_ = VJustify::Top;
    int cpX_ = 0;
    int cpY_ = 0;
    std::uint64_t drawCount_ = 0;

    friend class SurfaceInternals;
};

} // namespace vk
