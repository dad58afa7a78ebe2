#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "coach/BandLine.h"
#include "coach/Coach.h"
#include "controls/Controls.h"
#include "core/Game.h"
#include "core/RunEvents.h"
#include "platform/Band.h"

namespace vk::app {

// The coach's line in the band for the advice as it stands (coach::bandLineOf).
inline std::string bandCoachLine(const coach::Advice& advice) {
    return coach::bandLineOf(advice);
}

// The driver's coach in the desktop game: it watches the run through the
// hub and writes its advice on the band's first line, changing it only when
// the words change. The coach itself runs on a worker thread, fed a copy of
// the state each tick, so that a plan (tens of milliseconds for the longest
// section) never holds up the window: the tick waits for the coach's answer
// at most a few milliseconds by the steady clock, and a plan that takes
// longer shows at the next tick. It never calls the platform's time, key or
// mouse, so a recording cannot tell whether it ran.
//
// The coach command (F2) switches the advice on and off; off clears only its
// line, and the coach keeps watching so that its totals stay whole.
class BandCoach final : public RunObserver, public controls::AdditionCommands {
public:
    // How long a tick waits for the coach's answer.
    static constexpr int answerWaitMicroseconds = 4000;
    // Ticks the coach may fall behind by before ticks are dropped.
    static constexpr int queueCapacity = 32;

    // The band is asked for at each use (null: the window has none).
    BandCoach(Platform& window, bool shown);
    ~BandCoach() override;
    BandCoach(const BandCoach&) = delete;
    BandCoach& operator=(const BandCoach&) = delete;

    bool shown() const { return bandLine_.shown(); }
    // Ticks the coach fell too far behind to see (its totals then miss them).
    int droppedTicks() const { return dropped_; }
    // The plans made so far, for tests.
    int plans() const;

    // RunObserver.
    void afterDrivingChecks(const Game& game) override;
    void runStarted(const Game& game) override;
    void runEnded(const Game& game) override;
    // AdditionCommands.
    void onCommand(controls::Command c) override;

private:
    struct Slot {
        bool reset = false; // a new run: a fresh coach
        SimState state;
    };

    void work();
    void push(const SimState* state);
    void takeAnswer(bool wait);

    Platform& window_;
    coach::BandLine bandLine_; // what the band's coach line holds, and whether it is shown
    int dropped_ = 0;

    // Between the game and the worker, under mutex_.
    mutable std::mutex mutex_;
    std::condition_variable wake_;   // the worker: work to do, or stop
    std::condition_variable answer_; // the game: a tick was seen
    std::unique_ptr<std::array<Slot, queueCapacity>> queue_;
    int head_ = 0, count_ = 0;
    std::uint64_t pushed_ = 0, done_ = 0;
    bool stop_ = false;
    std::array<char, Band::Columns + 1> line_{}; // the coach's latest words
    std::uint32_t lineVersion_ = 0;
    std::uint32_t takenVersion_ = 0;
    int plans_ = 0;

    std::thread worker_; // last: it starts once everything above is made
};

} // namespace vk::app
