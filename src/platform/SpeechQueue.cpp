#include "platform/SpeechQueue.h"

namespace vk {

bool SpeechQueue::push(SpeechKind kind, std::string_view text) {
    // A waiting text of this kind is stale now: the newer one goes last, in
    // the order things happened, and the older one is dropped.
    for (std::size_t i = 0; i < count_; ++i) {
        if (at(i).kind != kind) continue;
        for (std::size_t j = i; j + 1 < count_; ++j)
            at(j) = at(j + 1);
        at(count_ - 1) = Item{kind, Text(text)};
        return true;
    }
    bool dropped = false;
    if (count_ == Capacity) {
        head_ = (head_ + 1) % Capacity;
        --count_;
        dropped = true;
    }
    at(count_) = Item{kind, Text(text)};
    ++count_;
    return dropped;
}

bool SpeechQueue::pop(Item& out) {
    if (count_ == 0) return false;
    // The AWS warning wants an answer within seconds: it goes before the rest.
    std::size_t first = 0;
    for (std::size_t i = 0; i < count_; ++i) {
        if (at(i).kind == SpeechKind::Aws) {
            first = i;
            break;
        }
    }
    out = at(first);
    for (std::size_t j = first; j > 0; --j)
        at(j) = at(j - 1);
    head_ = (head_ + 1) % Capacity;
    --count_;
    return true;
}

} // namespace vk
