#pragma once

#include <array>
#include <memory>

#include "coach/Coach.h"
#include "core/SimState.h"

namespace vk::coach {

// The coach for a program with no threads (the web page): each tick's state
// is copied into a queue, and work() runs the coach over the queue in order
// for a few milliseconds at a time, a plan taken in slices of the planner
// between the clock's readings. The coach says what it would say with every
// tick seen whole (Coach::observe and finish), only later. The clock is the
// caller's own (never the game's platform: a recording counts its reads).
class CoachFeed {
public:
    using Clock = double (*)(); // milliseconds from any origin
    static constexpr int queueCapacity = 32;
    // Planner cells between the clock's readings: well under a millisecond.
    static constexpr long cellsPerReading = 2000;

    // At most sliceMs of work in any frameMs of the clock.
    CoachFeed(Clock clock, double sliceMs, double frameMs);

    // A new run: a fresh coach, nothing queued.
    void reset();
    // A tick for the coach; a full queue drops it (the coach's totals miss it).
    void push(const SimState& state);
    // Works through the queue for what is left of this frame's time; true
    // when nothing is left to do.
    bool work();
    bool idle() const { return count_ == 0; }

    // Null before the first run.
    const Coach* coach() const { return coach_.get(); }
    // Ticks dropped from a full queue; the coach failed and fell silent.
    int droppedTicks() const { return dropped_; }
    bool failed() const { return failed_; }

    // The last plan finished: its time summed over its slices, the longest
    // slice, how many, the section's miles and the program's passes.
    struct PlanTiming {
        double ms = 0;
        double longestSliceMs = 0;
        int slices = 0;
        double miles = 0;
        int passes = 0;
    };
    // Plans finished so far (the last one's timing in lastPlan()).
    int plansTimed() const { return plansTimed_; }
    const PlanTiming& lastPlan() const { return lastPlan_; }

private:
    Clock clock_;
    double sliceMs_, frameMs_;
    double frameStart_ = -1e300, usedInFrame_ = 0;
    std::unique_ptr<Coach> coach_;
    std::unique_ptr<std::array<SimState, queueCapacity>> queue_;
    int head_ = 0, count_ = 0;
    bool started_ = false; // the front tick has been observed, its plan not finished
    bool failed_ = false;
    int dropped_ = 0;
    PlanTiming timing_, lastPlan_;
    int passesBefore_ = 0;
    int plansTimed_ = 0;
};

} // namespace vk::coach
