#include "app/desktop/BandCoach.h"

#include <chrono>
#include <cstdio>
#include <cstring>

namespace vk::app {

std::string bandCoachLine(const coach::Advice& a) {
    char text[Band::Columns + 1];
    coach::bandTextOf(a, text, sizeof text);
    return text;
}

BandCoach::BandCoach(Platform& window, bool shown)
    : window_(window), shown_(shown), queue_(std::make_unique<std::array<Slot, queueCapacity>>()),
      worker_([this] { work(); }) {}

BandCoach::~BandCoach() {
    {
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
        if (stop_) return;
        Slot& slot = (*queue_)[static_cast<std::size_t>(head_)];
        // The slot stays the worker's until it is counted off below.
        lock.unlock();
        std::string words;
        bool publish = false;
        int plans = 0;
        try {
            if (slot.reset) {
                coach = std::make_unique<coach::Coach>();
                failed = false;
                publish = true;
            } else if (coach && !failed) {
                coach->observe(slot.state);
                words = bandCoachLine(coach->advice());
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
        ++done_;
        if (plans > plans_) plans_ = plans;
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
            const std::uint64_t want = pushed_;
            answer_.wait_until(lock, until, [&] { return done_ >= want; });
        }
        if (lineVersion_ == takenVersion_) return;
        takenVersion_ = lineVersion_;
        words = line_;
    }
    const std::string text = words.data();
    if (text == onBand_) return;
    onBand_ = text;
    showLine();
}

void BandCoach::showLine() {
    Band* band = window_.band();
    if (band == nullptr || !shown_) return;
    if (onBand_.empty())
        band->clear(BandSource::Coach);
    else
        band->show(BandSource::Coach, onBand_);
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
    onBand_.clear();
    if (Band* band = window_.band(); band != nullptr && shown_) band->clear(BandSource::Coach);
}

void BandCoach::onCommand(controls::Command c) {
    if (c != controls::Command::Coach) return;
    shown_ = !shown_;
    Band* band = window_.band();
    if (band == nullptr) return; // remembered for the next start, which has the band
    if (shown_)
        showLine();
    else
        band->clear(BandSource::Coach);
    band->show(BandSource::Notice, shown_ ? "Coach: on" : "Coach: off", Band::NoticeMs);
}

} // namespace vk::app
