#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/Game.h"
#include "platform/PlatformDecorator.h"
#include "recorder/Journal.h"

namespace vk::rec {

// Thrown out of the game when a replay cannot go on: the recording is damaged
// or cut short there, or the run asked for something other than what was
// recorded. The runner and the game report it and end.
struct ReplayStopped {
    std::int64_t line = 0;
    std::string reason;
};

// The exit status of a replay that stopped before its recording's end, in
// both programs.
inline constexpr int ReplayStoppedExit = 66;
// "FILE line N: why; the replay stopped there", as both programs say it.
std::string replayStoppedMessage(const std::string& file, const ReplayStopped& where);

// Wraps a platform and gives the program the answers of a recording instead
// of asking the wrapped one; drawing, sound and sleeps still reach it. With a
// pace clock the answers wait for the moment they were first given (the
// window at real pace); without one the replay runs as fast as it can.
// Nothing here depends on timing, so the same recording always replays the
// same run.
class ReplayPlatform : public PlatformDecorator, public TickObserver {
public:
    ReplayPlatform(Platform& inner, JournalReader& reader);

    void setPace(std::function<double()> innerWallSeconds) { pace_ = std::move(innerWallSeconds); }
    // Plays as fast as it goes, showing and sounding nothing, until a tick
    // for which reached is true; from that tick on as set (at pace, shown).
    // then is told the tick it landed on.
    void setFastForward(std::function<bool(const Game&)> reached,
                        std::function<void(const Game&)> then = {});
    bool fastForwarding() const { return static_cast<bool>(reached_); }

    void present() override;
    void soundOn(int hz) override;
    void soundOff() override;
    // Stops the replay after this many platform calls (for tools that must
    // end quickly whatever the file says; 0 = no limit).
    void setCallLimit(std::int64_t calls) { callLimit_ = calls; }

    int detectGraphicsDriver() override;
    bool openGraphics(std::string& errorMessage) override;
    bool keyWaiting() override;
    int readKey() override;
    bool mouseReset() override;
    MousePresses mousePresses() override;
    TimeOfDay timeOfDay() override;
    void sleepMs(int ms) override;
    [[noreturn]] void exitProgram(int code) override;

    void afterDrivingChecks(const Game& game) override;
    void pointsChanged(const Game& game, int signedPoints, std::string_view reason) override {
        if (next_) next_->pointsChanged(game, signedPoints, reason);
    }
    void setNextObserver(TickObserver* next) { next_ = next; }

    // The recorded wall clock of the last answer given, in seconds.
    double wallSeconds() const { return static_cast<double>(wallUs_) / 1e6; }

    // After the program returned: true when the recording ends there too,
    // else false with where the two part.
    bool finish(int code, ReplayStopped& where);
    // A difference seen at exitProgram, which cannot throw past the exit
    // (empty reason when there was none).
    const ReplayStopped& exitMismatch() const { return exitMismatch_; }
    // True when the recorded run's input ran out because its screen stood still.
    bool endedStalled() const { return endedStalled_; }

    std::int64_t calls() const { return calls_; }

private:
    bool peek();
    // Counts a call and gives its entry: nullptr for a quiet answer.
    const Entry* due(EntryKind kind, bool alwaysJournaled);
    [[noreturn]] void stop(std::string reason);
    [[noreturn]] void diverged(const char* asked);
    void keepPace(std::int64_t us);

    JournalReader& reader_;
    std::function<double()> pace_;
    std::function<bool(const Game&)> reached_;
    std::function<void(const Game&)> landed_;
    double paceOffset_ = 0; // the inner clock's seconds at the recording's 0
    int soundHz_ = 0;       // the speaker as the program left it (0 off)
    TickObserver* next_ = nullptr;
    Entry next_entry_;
    Entry taken_;
    bool haveNext_ = false;
    std::int64_t calls_ = 0;
    std::int64_t callLimit_ = 0;
    std::int64_t wallUs_ = 0;
    std::int64_t lastTime_ = 0;
    int lastPressX_ = 0;
    int lastPressY_ = 0;
    ReplayStopped exitMismatch_;
    bool endedStalled_ = false;
};

} // namespace vk::rec
