#pragma once

#include <array>
#include <string_view>

#include "core/FixedText.h"
#include "platform/Platform.h"
#include "platform/Surface.h"

namespace vk {

struct Game;

// What happens in a run, for those who watch it (the recorder, the trace, the
// run chart, and later the coach, debrief, lessons and announcements). An
// observer reads; it never changes the state, draws into the game's pages or
// calls the platform. Each event has an empty default so an observer takes
// only what it needs.
class RunObserver {
public:
    virtual ~RunObserver() = default;
    // Each tick, right after its driving checks and before the cab is redrawn.
    virtual void afterDrivingChecks(const Game& /*game*/) {}
    // Every change of the score as it is made, with its reason.
    virtual void pointsChanged(const Game& /*game*/, int /*signedPoints*/,
                               std::string_view /*reason*/) {}
    // The prompt the game waits at changed (see Prompt).
    virtual void promptChanged(const Game& /*game*/, Prompt /*prompt*/) {}
    // A text on the page being shown: as given to the drawing call (the place
    // is the call's anchor, before justification) in its drawing colour.
    virtual void textShown(const Game& /*game*/, std::string_view /*text*/, Point /*at*/,
                           int /*colour*/) {}
    // The page being shown was cleared, or another page was brought to view
    // (its texts follow as textShown).
    virtual void pageCleared(const Game& /*game*/) {}
    // A major breach, before its screen: the run ends with it.
    virtual void breach(const Game& /*game*/, std::string_view /*reason*/) {}
    // The train came to a stand at a booked stop (timetable index), and was
    // given the right away from one.
    virtual void stopReached(const Game& /*game*/, int /*timingIndex*/) {}
    virtual void stopLeft(const Game& /*game*/, int /*timingIndex*/) {}
    // Driving begins (after the briefing, the cab drawn) and ends (before the
    // final report).
    virtual void runStarted(const Game& /*game*/) {}
    virtual void runEnded(const Game& /*game*/) {}
};

// The former name of the observer, kept while code still uses it.
using TickObserver = RunObserver;

// Every observer of one game, called in the order they were added (the
// recorder first, so its tick entry is written before anyone else sees the
// tick). Fixed capacity: adding never allocates, and a full hub refuses.
//
// While it has observers the hub also hears the game's surface and prompt
// (one game at a time on a platform). Two pages: texts drawn on
// the page being shown go out at once; texts drawn on the hidden page are
// held (up to HeldTexts of them, HeldTextLength characters each) and go out,
// after a pageCleared, when that page is brought to view. Clearing the hidden
// page forgets what it held. Texts beyond the capacity are dropped, counted
// in droppedTexts().
class RunHub final : public SurfaceTextSink, public PromptSink {
public:
    static constexpr int Capacity = 16;
    static constexpr int HeldTexts = 64;
    static constexpr int HeldTextLength = 80;

    explicit RunHub(const Game& game) : game_(game) {}
    ~RunHub() { listen(false); }
    RunHub(const RunHub&) = delete;
    RunHub& operator=(const RunHub&) = delete;

    bool add(RunObserver* observer);
    void remove(RunObserver* observer);
    bool empty() const { return count_ == 0; }
    int size() const { return count_; }

    void tick() {
        for (int i = 0; i < count_; ++i)
            list_[static_cast<std::size_t>(i)]->afterDrivingChecks(game_);
    }
    void pointsChanged(int signedPoints, std::string_view reason);
    void breach(std::string_view reason);
    void stopReached(int timingIndex);
    void stopLeft(int timingIndex);
    void runStarted();
    void runEnded();

    // SurfaceTextSink.
    void textDrawn(const Surface& surface, std::string_view text, int x, int y,
                   int colour) override;
    void pageCleared(const Surface& surface, int page) override;
    void pageShown(const Surface& surface, int page) override;
    // PromptSink.
    void promptChanged(Prompt prompt) override;

    int droppedTexts() const { return dropped_; }

private:
    // The hub hears the surface and the prompt only while someone watches, so
    // that a run nobody watches pays nothing for it.
    void listen(bool on);

    struct HeldText {
        FixedText<HeldTextLength> text;
        Point at;
        int colour = 0;
    };
    struct HeldPage {
        std::array<HeldText, HeldTexts> texts;
        int count = 0;
    };

    const Game& game_;
    std::array<RunObserver*, Capacity> list_{};
    int count_ = 0;
    std::array<HeldPage, 2> held_{};
    int dropped_ = 0;
};

} // namespace vk
