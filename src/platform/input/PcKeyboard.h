#pragma once

#include <array>

namespace vk {

// A PC keyboard as the game knew it: the BIOS's buffer of 16 keys (a key
// pressed while it is full is lost) and the typematic repeat of the key held
// down (half a second, then about 10.9 a second). The window and the web page
// share it; the headless platform keeps its own unlimited queue, so that
// scripted keys are never lost. Times are the platform's milliseconds.
class PcKeyboard {
public:
    static constexpr int BufferSize = 16;
    static constexpr int RepeatDelayMs = 500;
    static constexpr int RepeatPeriodMs = 92;

    // False when the buffer is full and the key is lost.
    bool push(int key) {
        if (count_ >= BufferSize) return false;
        buffer_[static_cast<std::size_t>((head_ + count_) % BufferSize)] = key;
        ++count_;
        return true;
    }
    // The oldest key; only when count() > 0.
    int pop() {
        const int key = buffer_[static_cast<std::size_t>(head_)];
        head_ = (head_ + 1) % BufferSize;
        --count_;
        return key;
    }
    int count() const { return count_; }
    bool full() const { return count_ >= BufferSize; }
    // The newest key gives way (to a key that must not be lost).
    void dropNewest() {
        if (count_ > 0) --count_;
    }

    // A key held down from now; 0 while its character is not yet known.
    void hold(int key, double nowMs) {
        held_ = key;
        nextRepeatMs_ = nowMs + RepeatDelayMs;
    }
    // The held key's character, once known.
    void learnHeldKey(int key) {
        if (held_ == 0) held_ = key;
    }
    void release() { held_ = 0; }
    int heldKey() const { return held_; }
    double nextRepeatMs() const { return nextRepeatMs_; }

    // A repeat of the held key when one is due; true when one was put in
    // (or lost to a full buffer). A stall never gives a burst of repeats.
    bool typematic(double nowMs) {
        if (held_ == 0 || nowMs < nextRepeatMs_) return false;
        push(held_);
        nextRepeatMs_ += RepeatPeriodMs;
        if (nextRepeatMs_ <= nowMs) nextRepeatMs_ = nowMs + RepeatPeriodMs;
        return true;
    }

private:
    std::array<int, BufferSize> buffer_{};
    int head_ = 0, count_ = 0;
    int held_ = 0;
    double nextRepeatMs_ = 0;
};

} // namespace vk
