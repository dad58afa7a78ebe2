#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/Surface.h"
#include "platform/surface/SurfaceInternals.h"

namespace vk {

namespace {

using raster::I64;

// Where a text memo of this place is looked for first.
std::size_t placeBucket(std::uint64_t place) {
    return static_cast<std::size_t>((place * 0x9E3779B97F4A7C15u) >> 58);
}

// A quick first test of whether two texts share their place; the key decides.
std::uint64_t placeOf(I64 x, I64 y, int colour, int size, int page) {
    return (static_cast<std::uint64_t>(x) << 24) ^ (static_cast<std::uint64_t>(y) << 8) ^
           static_cast<std::uint64_t>(colour * 37 + size * 3 + page);
}

} // namespace

void Surface::drawText(int x, int y, std::string_view text) {
    // Inside a skipped group the text is still there on the page: it counts.
    if (textSink_.sink) textSink_.sink->textDrawn(*this, text, x, y, colour_);
    if (suppressed_) return;
    SurfaceInternals in(*this);
    const auto at = in.textOrigin(x, y, text.size());
    // The same text in the same place and colour, still remembered, would
    // put back only what is there. A text's pixels depend on its place,
    // colour, size and page alone.
    std::array<char, 2 * sizeof(I64) + 3> where;
    std::memcpy(where.data(), &at.x, sizeof(I64));
    std::memcpy(where.data() + sizeof(I64), &at.y, sizeof(I64));
    where[16] = static_cast<char>(colour_);
    where[17] = static_cast<char>(textSize_);
    where[18] = static_cast<char>(activePage_);
    const bool memoable = skipIntact_ && text.size() <= MaxMemoContent;
    Memo* slot = nullptr;
    const std::uint64_t place = placeOf(at.x, at.y, colour_, textSize_, activePage_);
    if (memoable) {
        // A hit is skipped; a miss takes over the entry of the text last drawn
        // in the same place, or else the one unused longest.
        // At most one valid entry has a given place (a text drawn there takes
        // it over), so the first found is the one: usually the entry the
        // place's bucket last pointed at, else found among the valid ones.
        auto samePlaceAs = [&](const Memo& m) {
            return m.place == place && m.key.size >= where.size() &&
                   std::memcmp(m.key.bytes.data(), where.data(), where.size()) == 0;
        };
        const std::size_t bucket = placeBucket(place);
        Memo* samePlace = nullptr;
        const std::size_t guess = textPlaceIndex_[bucket];
        if (guess >= GroupSlots && memos_[guess].valid && samePlaceAs(memos_[guess])) {
            samePlace = &memos_[guess];
        } else {
            for (std::uint64_t v = validMemos_ >> GroupSlots; v != 0; v &= v - 1) {
                Memo& m = memos_[static_cast<std::size_t>(GroupSlots + std::countr_zero(v))];
                if (samePlaceAs(m)) {
                    samePlace = &m;
                    break;
                }
            }
        }
        if (samePlace != nullptr && samePlace->key.endsWith(where.size(), text)) {
            Memo& m = *samePlace;
            touchText(static_cast<int>(&m - memos_.data()) - GroupSlots);
            textPlaceIndex_[bucket] = static_cast<std::uint8_t>(&m - memos_.data());
            // A group being drawn owns these pixels too, drawn or not.
            if (recording_ && !m.box.empty()) {
                groupBox_.add(m.box.top, m.box.left, m.box.right);
                groupBox_.add(m.box.bottom, m.box.left, m.box.right);
            }
            return;
        }
        // The entry used longest ago (the first of those never used).
        slot = samePlace != nullptr ? samePlace : &memos_[GroupSlots + lruOldest_];
    }
    beginPrimitive();
    const int slotIndex = slot != nullptr ? static_cast<int>(slot - memos_.data()) : -1;
    if (slotIndex >= 0) forget(slotIndex);
    const bool wasRecording = textRecording_;
    if (memoable) {
        textRecording_ = true;
        textBox_ = {};
    }
    in.text(at, text);
    textRecording_ = wasRecording;
    if (!memoable) return;
    slot->page = activePage_;
    slot->key.set(where.data(), where.size(), text);
    slot->box = textBox_;
    touchText(slotIndex - GroupSlots);
    slot->place = place;
    textPlaceIndex_[placeBucket(place)] = static_cast<std::uint8_t>(slotIndex);
    keep(slotIndex);
}

// Text memo t becomes the newest used.
void Surface::touchText(int t) {
    const auto i = static_cast<std::uint8_t>(t);
    if (i == lruNewest_) return;
    const std::uint8_t older = lruOlder_[i], newer = lruNewer_[i];
    if (i == lruOldest_)
        lruOldest_ = newer;
    else
        lruNewer_[older] = newer;
    lruOlder_[newer] = older;
    lruOlder_[i] = lruNewest_;
    lruNewer_[lruNewest_] = i;
    lruNewest_ = i;
}

void Surface::MemoKey::set(const char* prefix, std::size_t prefixSize, std::string_view content) {
    std::memcpy(bytes.data(), prefix, prefixSize);
    if (!content.empty()) std::memcpy(bytes.data() + prefixSize, content.data(), content.size());
    size = prefixSize + content.size();
}

// The drawing state a group's run may depend on without setting it.
std::array<char, 9> Surface::groupState() const {
    return {static_cast<char>(activePage_),  static_cast<char>(colour_),
            static_cast<char>(bkColour_),    static_cast<char>(fillColour_),
            static_cast<char>(fillPattern_), static_cast<char>(thickness_),
            static_cast<char>(textSize_),    static_cast<char>(hJustify_),
            static_cast<char>(vJustify_)};
}

// A memo's bit goes in every band its box crosses; only that memo sets it.
void Surface::markBands(const Memo& m, std::uint64_t bit, bool on) {
    if (m.box.empty()) return;
    const auto page = static_cast<std::size_t>(m.page & 1);
    auto& rows = rowBandMemos_[page];
    auto& cols = colBandMemos_[page];
    for (int b = m.box.top >> RowBandShift; b <= m.box.bottom >> RowBandShift; ++b) {
        std::uint64_t& w = rows[static_cast<std::size_t>(b)];
        w = on ? w | bit : w & ~bit;
    }
    for (int b = m.box.left >> ColBandShift; b <= m.box.right >> ColBandShift; ++b) {
        std::uint64_t& w = cols[static_cast<std::size_t>(b)];
        w = on ? w | bit : w & ~bit;
    }
}

void Surface::forget(int memo) {
    Memo& m = memos_[static_cast<std::size_t>(memo)];
    if (!m.valid) return;
    m.valid = false;
    validMemos_ &= ~(std::uint64_t{1} << memo);
    markBands(m, std::uint64_t{1} << memo, false);
}

void Surface::keep(int memo) {
    Memo& m = memos_[static_cast<std::size_t>(memo)];
    m.valid = true;
    validMemos_ |= std::uint64_t{1} << memo;
    markBands(m, std::uint64_t{1} << memo, true);
}

void Surface::forgetAll() {
    for (int i = 0; i < Memos; ++i)
        forget(i);
}

void Surface::setSkipIntactDrawing(bool on) {
    skipIntact_ = on;
    if (!on) forgetAll();
}

Surface::Group::Group(Surface& surface, int slot, std::string_view content) : s_(surface) {
    if (s_.suppressed_ || s_.recording_ || slot < 0 || slot >= GroupSlots) return;
    if (!s_.skipIntact_ || content.size() > MaxMemoContent) return;
    const std::array<char, 9> state = s_.groupState();
    Memo& m = s_.memos_[static_cast<std::size_t>(slot)];
    if (m.valid && m.key.is(state, content)) {
        skipped_ = true;
        s_.suppressed_ = true;
        return;
    }
    slot_ = slot;
    s_.forget(slot);
    m.key.set(state.data(), state.size(), content);
    m.page = s_.activePage_;
    s_.recording_ = true;
    s_.groupBox_ = {};
}

Surface::Group::~Group() {
    if (skipped_) {
        s_.suppressed_ = false;
        return;
    }
    if (slot_ < 0) return;
    s_.recording_ = false;
    Memo& m = s_.memos_[static_cast<std::size_t>(slot_)];
    // A page switch inside the run leaves nothing that can be trusted.
    if (m.page != s_.activePage_) return;
    m.box = s_.groupBox_;
    s_.keep(slot_);
}

} // namespace vk
