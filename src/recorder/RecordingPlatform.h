#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/Game.h"
#include "platform/PlatformDecorator.h"
#include "recorder/Journal.h"

namespace vk::rec {

// Wraps any platform and journals every answer that can decide what the
// program does: the graphics and mouse checks at start-up, the time-of-day
// readings, the keyboard and the mouse presses. Quiet answers (no key
// waiting, no press, the same time as last read) are only counted, which
// keeps a busy wait from filling the file. Drawing, sound and sleeps pass
// straight through: they answer nothing.
class RecordingPlatform : public PlatformDecorator, public TickObserver {
public:
    // innerWallSeconds: the wrapped platform's seconds since the program started.
    RecordingPlatform(Platform& inner, std::function<double()> innerWallSeconds,
                      JournalWriter& writer);

    int detectGraphicsDriver() override;
    bool openGraphics(std::string& errorMessage) override;
    bool keyWaiting() override;
    int readKey() override;
    bool mouseReset() override;
    MousePresses mousePresses() override;
    TimeOfDay timeOfDay() override;
    void sleepMs(int ms) override {
        // A long pause is a wait like a key's; the beeps' short ones are not.
        if (ms >= 250)
            writer_.flushPending();
        else
            writer_.flushIfDue();
        inner_.sleepMs(ms);
    }
    [[noreturn]] void exitProgram(int code) override;

    // The tick check, then the next observer (the runner's trace).
    void afterDrivingChecks(const Game& game) override;
    void pointsChanged(const Game& game, int signedPoints, std::string_view reason) override {
        if (next_) next_->pointsChanged(game, signedPoints, reason);
    }
    void setNextObserver(TickObserver* next) { next_ = next; }
    // The wall clock of the last tick as it was journaled, so that a trace
    // written now prints what its replay will print.
    double tickWallSeconds() const { return static_cast<double>(tickWallUs_) / 1e6; }

    // The program returned with code; or the runner's input ran out (stalled:
    // because the screen stood still, which the replay reports alike).
    void programEnded(int code);
    void inputRanOut(bool stalled = false);

    std::int64_t calls() const { return calls_; }

private:
    // A quiet answer; now and then the file is brought up to date, so that a
    // wait that only polls keeps what came before it.
    void quiet() {
        if ((++quietCalls_ & 1023u) == 0) writer_.flushIfDue();
    }
    std::int64_t wallUs();
    void put(EntryKind kind, std::int64_t a = 0, std::int64_t b = 0, std::int64_t c = 0,
             std::string text = {});

    std::function<double()> innerWallSeconds_;
    JournalWriter& writer_;
    TickObserver* next_ = nullptr;
    std::int64_t calls_ = 0;
    unsigned quietCalls_ = 0;
    std::int64_t lastWallUs_ = 0;
    std::int64_t tickWallUs_ = 0;
    std::int64_t lastTime_ = -1; // hundredths of the day of the last reading
    TimeOfDay lastAnswer_;
    int lastPressX_ = 0;
    int lastPressY_ = 0;
    bool ended_ = false;
};

// Hundredths since midnight of a reading, and back.
std::int64_t hundredthsOfDay(const TimeOfDay& t);
TimeOfDay timeOfDayFrom(std::int64_t hundredths);
// The train's position as a tick line checks it: thousandths of a mile.
std::int64_t positionCheck(double miles);

} // namespace vk::rec
