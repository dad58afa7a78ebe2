/*
 * Passes the events of a run to its observers in list order and turns the surface's drawing into
 * text events. The first observer added hooks the hub to the surface and prompt, and removing the
 * last one unhooks it. Text drawn on the hidden page waits in a buffer until pageShown replays it.
 */
#include "core/RunEvents.h"

#include "core/Game.h"

namespace vk {

bool RunHub::add(RunObserver* observer) {
    if (observer == nullptr || count_ == Capacity) return false;
    for (int i = 0; i < count_; ++i)
        if (list_[static_cast<std::size_t>(i)] == observer) return true;
    list_[static_cast<std::size_t>(count_++)] = observer;
    if (count_ == 1) listen(true);
    return true;
}

void RunHub::listen(bool on) {
    Platform& platform = game_.platform;
    if (on) {
        platform.surface().setTextSink(this);
        platform.setPromptSink(this);
        return;
    }
    // Each sink is cleared only while it still points to this hub, so one that another hub has set
    // since then stays in place.
    if (platform.surface().textSink() == this) platform.surface().setTextSink(nullptr);
    if (platform.promptSink() == this) platform.setPromptSink(nullptr);
    held_[0].count = 0;
    held_[1].count = 0;
}

// Closes the gap in place and keeps the calling order: removing B from A, B, C leaves A, C. An
// observer not in the list changes nothing.
void RunHub::remove(RunObserver* observer) {
    int kept = 0;
    for (int i = 0; i < count_; ++i) {
        RunObserver* o = list_[static_cast<std::size_t>(i)];
        if (o != observer) list_[static_cast<std::size_t>(kept++)] = o;
    }
    for (int i = kept; i < count_; ++i)
        list_[static_cast<std::size_t>(i)] = nullptr;
    const bool wasListening = count_ != 0;
    count_ = kept;
    if (wasListening && count_ == 0) listen(false);
}

// Expands to a single for statement, so it can stand as the body of an if without braces, as in
// pageCleared.
#define VK_EACH_OBSERVER(call)                                                                     \
    for (int i = 0; i < count_; ++i)                                                               \
    list_[static_cast<std::size_t>(i)]->call

void RunHub::pointsChanged(int signedPoints, std::string_view reason) {
    VK_EACH_OBSERVER(pointsChanged(game_, signedPoints, reason));
}
void RunHub::breach(std::string_view reason) {
    VK_EACH_OBSERVER(breach(game_, reason));
}
void RunHub::stopReached(int timingIndex) {
    VK_EACH_OBSERVER(stopReached(game_, timingIndex));
}
void RunHub::stopLeft(int timingIndex) {
    VK_EACH_OBSERVER(stopLeft(game_, timingIndex));
}
void RunHub::runStarted() {
    VK_EACH_OBSERVER(runStarted(game_));
}
void RunHub::runEnded() {
    VK_EACH_OBSERVER(runEnded(game_));
}
void RunHub::promptChanged(Prompt prompt) {
    VK_EACH_OBSERVER(promptChanged(game_, prompt));
}

void RunHub::textDrawn(const Surface& surface, std::string_view text, int x, int y, int colour) {
    if (count_ == 0) return;
    const int page = surface.activePage();
    if (page == surface.visualPage()) {
        VK_EACH_OBSERVER(textShown(game_, text, Point{x, y}, colour));
        return;
    }
    // The low bit of the page number picks the buffer: page 0 uses held_[0], page 1 held_[1].
    HeldPage& held = held_[static_cast<std::size_t>(page & 1)];
    if (held.count == HeldTexts) {
        ++dropped_;
        return;
    }
    HeldText& t = held.texts[static_cast<std::size_t>(held.count++)];
    t.text = text;
    t.at = Point{x, y};
    t.colour = colour;
}

void RunHub::pageCleared(const Surface& surface, int page) {
    held_[static_cast<std::size_t>(page & 1)].count = 0;
    if (page == surface.visualPage()) VK_EACH_OBSERVER(pageCleared(game_));
}

void RunHub::pageShown(const Surface& /*surface*/, int page) {
    HeldPage& held = held_[static_cast<std::size_t>(page & 1)];
    // What was drawn while the page was hidden is what now comes into view;
    // drawing on it from now on goes out at once.
    if (count_ != 0) {
        VK_EACH_OBSERVER(pageCleared(game_));
        // Texts go out in the order drawn, each one to every observer before the next text
        // follows.
        for (int t = 0; t < held.count; ++t) {
            const HeldText& h = held.texts[static_cast<std::size_t>(t)];
            VK_EACH_OBSERVER(textShown(game_, h.text.view(), h.at, h.colour));
        }
    }
    // Emptied after the replay, so showing the page again does not send the same texts twice.
    held.count = 0;
}

#undef VK_EACH_OBSERVER

} // namespace vk
