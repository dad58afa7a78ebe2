#include "recorder/RecordingPlatform.h"

#include <cmath>
#include <utility>

namespace vk::rec {

std::int64_t hundredthsOfDay(const TimeOfDay& t) {
    return ((static_cast<std::int64_t>(t.hours) * 60 + t.minutes) * 60 + t.seconds) * 100 +
           t.hundredths;
}

TimeOfDay timeOfDayFrom(std::int64_t h) {
    TimeOfDay t;
    t.hundredths = static_cast<int>(h % 100);
    t.seconds = static_cast<int>(h / 100 % 60);
    t.minutes = static_cast<int>(h / 6000 % 60);
    t.hours = static_cast<int>(h / 360000 % 24);
    return t;
}

std::int64_t positionCheck(double miles) {
    if (!std::isfinite(miles) || std::fabs(miles) > 1e12) return 0;
    return std::llround(miles * 1000.0);
}

RecordingPlatform::RecordingPlatform(Platform& inner, std::function<double()> innerWallSeconds,
                                     JournalWriter& writer)
    : PlatformDecorator(inner), innerWallSeconds_(std::move(innerWallSeconds)), writer_(writer) {}

std::int64_t RecordingPlatform::wallUs() {
    const double seconds = innerWallSeconds_ ? innerWallSeconds_() : 0.0;
    std::int64_t us = std::isfinite(seconds) ? std::llround(seconds * 1e6) : 0;
    // The journal keeps time moving forward only; a clock that steps back
    // reads as no time passing.
    if (us < lastWallUs_) us = lastWallUs_;
    lastWallUs_ = us;
    return us;
}

void RecordingPlatform::put(EntryKind kind, std::int64_t a, std::int64_t b, std::int64_t c,
                            std::string text) {
    Entry e;
    e.kind = kind;
    // The end is no call: it comes where the next call would, so that a quiet
    // call just before it is not mistaken for it.
    const bool end = kind == EntryKind::End || kind == EntryKind::Exit;
    e.call = end ? calls_ + 1 : calls_;
    e.wallUs = wallUs();
    e.a = a;
    e.b = b;
    e.c = c;
    e.text = std::move(text);
    writer_.write(e);
}

int RecordingPlatform::detectGraphicsDriver() {
    ++calls_;
    const int driver = inner_.detectGraphicsDriver();
    put(EntryKind::Driver, driver);
    return driver;
}

bool RecordingPlatform::openGraphics(std::string& errorMessage) {
    ++calls_;
    const bool ok = inner_.openGraphics(errorMessage);
    put(EntryKind::Graphics, ok ? 1 : 0, 0, 0, ok ? std::string() : errorMessage);
    return ok;
}

bool RecordingPlatform::keyWaiting() {
    ++calls_;
    const bool waiting = inner_.keyWaiting();
    if (waiting)
        put(EntryKind::KeyWaiting);
    else
        quiet();
    return waiting;
}

int RecordingPlatform::readKey() {
    ++calls_;
    writer_.flushPending(); // the key may be a long time coming
    const int key = inner_.readKey();
    put(EntryKind::ReadKey, key);
    return key;
}

bool RecordingPlatform::mouseReset() {
    ++calls_;
    const bool present = inner_.mouseReset();
    put(EntryKind::Mouse, present ? 1 : 0);
    return present;
}

MousePresses RecordingPlatform::mousePresses() {
    ++calls_;
    const MousePresses p = inner_.mousePresses();
    if (p.count != 0 || p.x != lastPressX_ || p.y != lastPressY_) {
        put(EntryKind::Presses, p.count, p.x, p.y);
        lastPressX_ = p.x;
        lastPressY_ = p.y;
    } else {
        quiet();
    }
    return p;
}

TimeOfDay RecordingPlatform::timeOfDay() {
    ++calls_;
    TimeOfDay t = inner_.timeOfDay();
    // Most readings in a busy wait are the last one again: only counted.
    if (lastTime_ >= 0 && t.hundredths == lastAnswer_.hundredths &&
        t.seconds == lastAnswer_.seconds && t.minutes == lastAnswer_.minutes &&
        t.hours == lastAnswer_.hours) {
        quiet();
        return t;
    }
    std::int64_t h = hundredthsOfDay(t);
    const bool plain = t.hours >= 0 && t.hours < 24 && t.minutes >= 0 && t.minutes < 60 &&
                       t.seconds >= 0 && t.seconds < 60 && t.hundredths >= 0 && t.hundredths < 100;
    if (!plain) {
        // A platform that answered outside the day is taken into it, so that
        // the replay gives the very answer the run had.
        constexpr std::int64_t day = 8640000;
        h = (h % day + day) % day;
        t = timeOfDayFrom(h);
    }
    if (h != lastTime_) {
        // As a step from the last reading: mostly a hundredth, so short.
        put(EntryKind::Time, h - (lastTime_ < 0 ? 0 : lastTime_));
        lastTime_ = h;
    }
    lastAnswer_ = t;
    return t;
}

void RecordingPlatform::exitProgram(int code) {
    if (!ended_) {
        ended_ = true;
        put(EntryKind::Exit, code);
    }
    inner_.exitProgram(code);
    // A wrapped platform whose exit came back still ends the run.
    throw ProgramExit{code};
}

void RecordingPlatform::afterDrivingChecks(const Game& game) {
    ++calls_;
    const std::int64_t pos = positionCheck(game.state.trainPosition);
    put(EntryKind::Tick, game.state.score, pos);
    tickWallUs_ = lastWallUs_;
    if (next_) next_->afterDrivingChecks(game);
}

void RecordingPlatform::programEnded(int code) {
    if (ended_) return;
    ended_ = true;
    put(EntryKind::End, code);
}

void RecordingPlatform::inputRanOut(bool stalled) {
    if (ended_) return;
    ended_ = true;
    put(EntryKind::NoInput, stalled ? 1 : 0);
}

} // namespace vk::rec
