#include "coach/CoachFeed.h"

#include <algorithm>

namespace vk::coach {

CoachFeed::CoachFeed(Clock clock, double sliceMs, double frameMs)
    : clock_(clock), sliceMs_(sliceMs), frameMs_(frameMs),
      queue_(std::make_unique<std::array<SimState, queueCapacity>>()) {}

void CoachFeed::reset() {
    coach_ = std::make_unique<Coach>();
    head_ = 0;
    count_ = 0;
    started_ = false;
    failed_ = false;
}

void CoachFeed::push(const SimState& state) {
    if (!coach_ || failed_) return;
    if (count_ == queueCapacity) {
        // Far behind: this tick goes unseen rather than the game waiting.
        ++dropped_;
        return;
    }
    (*queue_)[static_cast<std::size_t>((head_ + count_) % queueCapacity)] = state;
    ++count_;
}

bool CoachFeed::work() {
    if (!coach_ || failed_ || count_ == 0) return true;
    const double start = clock_();
    if (start - frameStart_ >= frameMs_ || start < frameStart_) {
        frameStart_ = start;
        usedInFrame_ = 0;
    }
    // A queue half full takes up to most of a frame, so that it drains.
    const double most = count_ > queueCapacity / 2 ? 0.9 * frameMs_ : sliceMs_;
    const double budget = most - usedInFrame_;
    if (budget <= 0) return false;
    double now = start;
    double planFrom = start; // where this call's slice of the plan under way began
    bool planning = started_;
    auto endSlice = [&] {
        const double slice = now - planFrom;
        timing_.ms += slice;
        timing_.longestSliceMs = std::max(timing_.longestSliceMs, slice);
        ++timing_.slices;
    };
    try {
        while (count_ > 0 && now - start < budget) {
            const SimState& s = (*queue_)[static_cast<std::size_t>(head_)];
            bool done;
            if (!started_) {
                passesBefore_ = coach_->planner().solves();
                const double tickFrom = now;
                done = coach_->observe(s, cellsPerReading);
                started_ = true;
                if (!done) {
                    planning = true;
                    planFrom = tickFrom;
                    timing_ = PlanTiming{};
                }
            } else {
                done = coach_->finish(s, cellsPerReading);
            }
            now = clock_();
            if (!done) continue;
            started_ = false;
            head_ = (head_ + 1) % queueCapacity;
            --count_;
            if (planning) {
                // A plan that took more than one reading is done.
                endSlice();
                const Track& t = coach_->planner().track();
                timing_.miles = t.to() - t.from;
                timing_.passes = coach_->planner().solves() - passesBefore_;
                lastPlan_ = timing_;
                ++plansTimed_;
                planning = false;
            }
        }
    } catch (...) {
        // A coach that cannot go on falls silent; the game plays on.
        failed_ = true;
        count_ = 0;
        return true;
    }
    if (planning) endSlice();
    usedInFrame_ += now - start;
    return count_ == 0;
}

} // namespace vk::coach
