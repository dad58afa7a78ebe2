/*
 * Answers a program's platform calls from a journal by counting the calls and comparing the count
 * with the call number of the next entry. An entry for this call is handed out, one for a later
 * call means a quiet answer, and a wrong kind throws ReplayStopped. Ticks go through the same
 * count, and there score and position are checked against the recording. Waiting for the recorded
 * moment and fast-forwarding change only when and whether things are shown, not the answers. A run
 * ends in exitProgram or finish, which compare its code with the recorded one.
 */
#include "recorder/ReplayPlatform.h"

#include <cmath>

#include "recorder/RecordingPlatform.h"

namespace vk::rec {

namespace {

// Phrased to fit both halves of the message in diverged: "the run asked for a key where the
// recording has a tick".
const char* kindName(EntryKind kind) {
    switch (kind) {
    case EntryKind::Driver:
        return "the graphics driver";
    case EntryKind::Graphics:
        return "the graphics to open";
    case EntryKind::Mouse:
        return "the mouse driver";
    case EntryKind::Time:
        return "the time of day";
    case EntryKind::KeyWaiting:
        return "whether a key waits";
    case EntryKind::ReadKey:
        return "a key";
    case EntryKind::Presses:
        return "the mouse presses";
    case EntryKind::Tick:
        return "a tick";
    case EntryKind::NoInput:
        return "the end of the input";
    case EntryKind::Exit:
        return "the end of the program";
    case EntryKind::End:
        return "the program's return";
    case EntryKind::Repeat:
        return "a repeat";
    }
    return "something";
}

} // namespace

std::string replayStoppedMessage(const std::string& file, const ReplayStopped& where) {
    return file + " line " + std::to_string(where.line) + ": " + where.reason +
           "; the replay stopped there";
}

ReplayPlatform::ReplayPlatform(Platform& inner, JournalReader& reader)
    : PlatformDecorator(inner), reader_(reader) {}

bool ReplayPlatform::peek() {
    // One entry of look-ahead. It stays here through any number of quiet answers until a caller
    // that uses it up clears haveNext_; only then is the journal read again.
    if (!haveNext_) haveNext_ = reader_.next(next_entry_);
    return haveNext_;
}

void ReplayPlatform::stop(std::string reason) {
    throw ReplayStopped{reader_.lineNumber(), std::move(reason)};
}

void ReplayPlatform::diverged(const char* asked) {
    std::string reason = "the run asked for ";
    reason += asked;
    reason += " where the recording has ";
    reason += peek() ? kindName(next_entry_.kind) : "nothing more";
    stop(reason);
}

void ReplayPlatform::keepPace(std::int64_t us) {
    if (!pace_ || reached_) return;
    const double due = static_cast<double>(us) / 1e6 + paceOffset_;
    for (;;) {
        const double ahead = due - pace_();
        if (!(ahead > 0.0005)) return;
        // Sleeps at most 50 ms at a time and reads the clock again, so 0.12 s ahead becomes about
        // 50, 50 and 20 ms. Rounding up keeps a rest below a millisecond from becoming a sleep of
        // 0.
        inner_.sleepMs(static_cast<int>(std::ceil(std::fmin(ahead, 0.05) * 1000.0)));
    }
}

// If 41 calls were made and the next entry is for call 45, calls 42 to 44 are quiet and return
// nullptr, leaving the entry in place. With alwaysJournaled a gap is a divergence instead, so
// those callers may use the pointer without a test.
const Entry* ReplayPlatform::due(EntryKind kind, bool alwaysJournaled) {
    ++calls_;
    if (callLimit_ > 0 && calls_ > callLimit_) stop("the replay reached its call limit");
    if (!peek()) stop(reader_.stopReason());
    // The entry's call has gone by without being asked for, so it can no longer be given.
    if (next_entry_.call < calls_) diverged(kindName(kind));
    if (next_entry_.call > calls_) {
        if (alwaysJournaled) diverged(kindName(kind));
        return nullptr;
    }
    // The input can run out in any call, so this is tested before the kind is compared.
    if (next_entry_.kind == EntryKind::NoInput) {
        haveNext_ = false;
        keepPace(next_entry_.wallUs);
        wallUs_ = next_entry_.wallUs;
        endedStalled_ = next_entry_.a == 1;
        throw NoInput{};
    }
    if (next_entry_.kind != kind) diverged(kindName(kind));
    keepPace(next_entry_.wallUs);
    // Copied, because the next peek overwrites next_entry_; the returned pointer holds until a
    // later due takes another entry.
    taken_ = next_entry_;
    haveNext_ = false;
    wallUs_ = taken_.wallUs;
    return &taken_;
}

int ReplayPlatform::detectGraphicsDriver() {
    return static_cast<int>(due(EntryKind::Driver, true)->a);
}

bool ReplayPlatform::openGraphics(std::string& errorMessage) {
    const Entry* e = due(EntryKind::Graphics, true);
    // The wrapped platform opens its screen regardless, so that whatever the
    // recorded run drew can still be drawn.
    std::string ignored;
    inner_.openGraphics(ignored);
    if (e->a == 0) errorMessage = e->text;
    return e->a != 0;
}

bool ReplayPlatform::keyWaiting() {
    // Only a waiting key is journaled, so the entry's presence is the answer and its values are
    // not read.
    return due(EntryKind::KeyWaiting, false) != nullptr;
}

int ReplayPlatform::readKey() {
    return static_cast<int>(due(EntryKind::ReadKey, true)->a);
}

bool ReplayPlatform::mouseReset() {
    return due(EntryKind::Mouse, true)->a != 0;
}

MousePresses ReplayPlatform::mousePresses() {
    const Entry* e = due(EntryKind::Presses, false);
    if (e != nullptr) {
        lastPressX_ = static_cast<int>(e->b);
        lastPressY_ = static_cast<int>(e->c);
        return MousePresses{static_cast<int>(e->a), lastPressX_, lastPressY_};
    }
    // No press, but the position of the last one is still reported, as a quiet answer carries
    // none.
    return MousePresses{0, lastPressX_, lastPressY_};
}

TimeOfDay ReplayPlatform::timeOfDay() {
    const Entry* e = due(EntryKind::Time, false);
    if (e != nullptr) {
        const std::int64_t h = lastTime_ + e->a;
        // Entries hold the change since the last reading, in hundredths; a day has 8640000.
        // Passing midnight is a negative change: 8639999 with -8639999 gives 0.
        if (e->a < -8640000 || e->a > 8640000 || h < 0 || h >= 8640000)
            stop("the time of day is out of range");
        lastTime_ = h;
    }
    return timeOfDayFrom(lastTime_);
}

void ReplayPlatform::sleepMs(int ms) {
    // At real pace the answers wait for their moment anyway; a sleep of its
    // own on top would slow the replay down.
    if (!pace_ && !reached_) inner_.sleepMs(ms);
}

void ReplayPlatform::setFastForward(std::function<bool(const Game&)> reached,
                                    std::function<void(const Game&)> then) {
    reached_ = std::move(reached);
    landed_ = std::move(then);
}

void ReplayPlatform::present() {
    if (!reached_) inner_.present();
}

void ReplayPlatform::soundOn(int hz) {
    // Kept even while silent, so that landing from a fast-forward can start a tone the program
    // left on.
    soundHz_ = hz;
    if (!reached_) inner_.soundOn(hz);
}

void ReplayPlatform::soundOff() {
    soundHz_ = 0;
    if (!reached_) inner_.soundOff();
}

void ReplayPlatform::exitProgram(int code) {
    // Leaving is not counted through due, so its entry must carry the number after the last
    // counted call.
    if (!peek() || next_entry_.kind != EntryKind::Exit || next_entry_.call != calls_ + 1 ||
        next_entry_.a != code) {
        exitMismatch_.line = reader_.lineNumber();
        exitMismatch_.reason = haveNext_
                                   ? "the program ended with code " + std::to_string(code) +
                                         " where the recording has " + kindName(next_entry_.kind)
                                   : reader_.stopReason();
    } else {
        haveNext_ = false;
        keepPace(next_entry_.wallUs);
    }
    inner_.exitProgram(code);
    // A wrapped platform whose exit came back still ends the run.
    throw ProgramExit{code};
}

void ReplayPlatform::afterDrivingChecks(const Game& game) {
    const Entry* e = due(EntryKind::Tick, true);
    if (e->a != game.state.score || e->b != positionCheck(game.state.trainPosition))
        stop("the tick no longer matches the recording (score or position differ)");
    // Tested only after the tick has matched the recording. Clearing reached_ comes first, since
    // present, the sound calls and keepPace do nothing while it is set.
    if (reached_ && reached_(game)) {
        // From here at the recorded pace, as if the run had started now.
        reached_ = nullptr;
        // Landing at 600 s of the recording with the inner clock at 3 s gives -597, so an entry at
        // 601 s is due at 4 s.
        if (pace_) paceOffset_ = pace_() - wallSeconds();
        if (landed_) landed_(game);
        if (soundHz_ != 0) inner_.soundOn(soundHz_);
        inner_.present();
    }
    if (next_) next_->afterDrivingChecks(game);
}

bool ReplayPlatform::finish(int code, ReplayStopped& where) {
    if (peek() && next_entry_.kind == EntryKind::End && next_entry_.call == calls_ + 1 &&
        next_entry_.a == code) {
        haveNext_ = false;
        wallUs_ = next_entry_.wallUs;
        return true;
    }
    where.line = reader_.lineNumber();
    where.reason = haveNext_ ? "the program ended with code " + std::to_string(code) +
                                   " where the recording has " + kindName(next_entry_.kind)
                             : reader_.stopReason();
    return false;
}

} // namespace vk::rec
