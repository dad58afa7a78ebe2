#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Speech.h"

namespace vk {

// The announcements waiting to be spoken: a small fixed ring, oldest first.
// A newer text of a kind takes the place of the waiting one of that kind; when
// the ring is full the oldest waiting text makes room. The AWS warning is
// taken first, since it needs an answer within seconds. Not thread-safe: the
// speaking backend holds its own lock around it.
class SpeechQueue {
public:
    static constexpr std::size_t Capacity = 10;
    static constexpr std::size_t TextCapacity = 768; // a whole screen read out
    // A sentence kept in place: its first TextCapacity characters.
    class Text {
    public:
        Text() = default;
        explicit Text(std::string_view t)
            : size_(t.size() < TextCapacity ? t.size() : TextCapacity) {
            t.copy(chars_.data(), size_);
        }
        std::string_view view() const { return {chars_.data(), size_}; }
        std::string str() const { return std::string(view()); }
        std::size_t size() const { return size_; }

    private:
        std::array<char, TextCapacity> chars_{};
        std::size_t size_ = 0;
    };

    struct Item {
        SpeechKind kind = SpeechKind::Message;
        Text text;
    };

    // Returns true when an older waiting text was replaced or pushed out.
    bool push(SpeechKind kind, std::string_view text);
    // The oldest waiting text; false when none waits.
    bool pop(Item& out);
    void clear() { count_ = 0; }
    // Whether a text of this kind waits.
    bool holds(SpeechKind kind) const {
        for (std::size_t i = 0; i < count_; ++i)
            if (items_[(head_ + i) % Capacity].kind == kind) return true;
        return false;
    }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

private:
    Item& at(std::size_t i) { return items_[(head_ + i) % Capacity]; }

    std::array<Item, Capacity> items_{};
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

} // namespace vk
