/*
 * Hands each tick's state to a worker thread through a ring of slots and brings the coach's words
 * back to the band. push copies the state in, work feeds it to the coach and stores the line, and
 * takeAnswer waits briefly and writes a changed line from the game's side. The mutex guards the
 * ring, the counters and the line; the coach itself belongs to the worker alone.
 */
#include "app/desktop/BandCoach.h"

#include <chrono>
#include <cstdio>
#include <cstring>

namespace vk::app {

BandCoach::BandCoach(Platform& window, bool shown)
    : window_(window), bandLine_(shown),
      queue_(std::make_unique<std::array<Slot, queueCapacity>>()), worker_([this] { work(); }) {}

BandCoach::~BandCoach() {
    {
        // Set under the mutex, or the worker could check it, miss the wake-up and sleep on while
        // join waits.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

int BandCoach::plans() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return plans_;
}

void BandCoach::work() {
    std::unique_ptr<coach::Coach> coach;
    bool failed = false;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || count_ > 0; });
        // Stop comes before queued ticks: what is still in the ring is left unseen.
        if (stop_) return;
        Slot& slot = (*queue_)[static_cast<std::size_t>(head_)];
        // The slot stays the worker's until it is counted off below.
        lock.unlock();
        std::string words;
        bool publish = false;
        int plans = 0;
        try {
            // A reset publishes empty words, so the last run's advice goes from the line.
            if (slot.reset) {
                coach = std::make_unique<coach::Coach>();
                failed = false;
                publish = true;
            } else if (coach && !failed) {
                coach->observe(slot.state);
                words = coach::bandLineOf(coach->advice());
                publish = true;
                plans = coach->plans();
            }
        } catch (...) {
            // A coach that cannot go on falls silent; the game plays on.
            failed = true;
            words.clear();
            publish = true;
        }
        lock.lock();
        head_ = (head_ + 1) % queueCapacity;
        --count_;
        // Counted for failed ticks too, so that takeAnswer does not wait for an answer that will
        // not come.
        ++done_;
        if (plans > plans_) plans_ = plans;
        // The version moves with the stored line, so takeAnswer can tell news by comparing two
        // numbers. snprintf cuts the words to the band's width.
        if (publish && std::strncmp(line_.data(), words.c_str(), line_.size()) != 0) {
            std::snprintf(line_.data(), line_.size(), "%s", words.c_str());
            ++lineVersion_;
        }
        answer_.notify_all();
    }
}

void BandCoach::push(const SimState* state) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (count_ == queueCapacity) {
            // Far behind (a machine that cannot keep up): this tick goes unseen
            // rather than the game waiting.
            ++dropped_;
            return;
        }
        // The next free slot, wrapping round: with head_ 30 and count_ 2 it is 32 % 32 = 0. The
        // slot being read is still counted, so it is not written over.
        Slot& slot = (*queue_)[static_cast<std::size_t>((head_ + count_) % queueCapacity)];
        slot.reset = state == nullptr;
        if (state) slot.state = *state;
        ++count_;
        ++pushed_;
    }
    wake_.notify_one();
}

void BandCoach::takeAnswer(bool wait) {
    std::array<char, Band::Columns + 1> words{};
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (wait) {
            const auto until = std::chrono::steady_clock::now() +
                               std::chrono::microseconds(answerWaitMicroseconds);
            // The target is the ticks pushed so far. If the time runs out first, the old version
            // still stands and the words are picked up at a later tick.
            const std::uint64_t want = pushed_;
            answer_.wait_until(lock, until, [&] { return done_ >= want; });
        }
        if (lineVersion_ == takenVersion_) return;
        takenVersion_ = lineVersion_;
        // Copied out so that the band is written without holding up the worker.
        words = line_;
    }
    bandLine_.say(window_.band(), std::string_view(words.data()));
}

void BandCoach::afterDrivingChecks(const Game& game) {
    push(&game.state);
    takeAnswer(true);
}

void BandCoach::runStarted(const Game& /*game*/) {
    push(nullptr);
    takeAnswer(true);
}

void BandCoach::runEnded(const Game& /*game*/) {
    bandLine_.clear(window_.band());
}

void BandCoach::onCommand(controls::Command c) {
    if (c == controls::Command::Coach) bandLine_.toggle(window_.band());
}

} // namespace vk::app
