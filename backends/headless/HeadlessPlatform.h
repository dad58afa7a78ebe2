#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"
#include "platform/SoundCues.h"
#include "platform/input/MouseDriver.h"

namespace vk {

class HeadlessPlatform;

// Feeds input lazily: a script player, or an autopilot that reads the state
// and presses keys as a player would. It is asked on every input poll.
class InputSource {
public:
    virtual ~InputSource() = default;
    // Push whatever input is due by now (platform.wallSeconds()).
    virtual void poll(HeadlessPlatform& platform) = 0;
    // True while the source may still deliver input later; an inactive source
    // lets the idle limit run.
    virtual bool active() const = 0;
};

// A tone the speaker started (hz > 0) or stopped (hz == 0), and when.
struct ToneEvent {
    double atWallSeconds = 0;
    int hz = 0;
};

// The platform of tests and the runner: the screen is in memory and time is
// virtual. The clock starts at the given time of day and moves only
//  - by the length of every sleepMs,
//  - by 1 ms on every timeOfDay read (so a busy wait on the clock ends), and
//  - by 1 ms on every keyWaiting / mousePresses poll that finds nothing (so a
//    busy wait on the keyboard or the mouse lets time pass).
// A blocking readKey moves the clock on 1 ms at a time until a key is due.
// Nothing depends on the host's clock, so a run is exactly repeatable.
//
// Input events carry the virtual time at which they become available; a key
// stays waiting until it is read, as on a keyboard. Unlike a PC keyboard the
// queue has no 16-key limit: scripted keys are never lost.
class HeadlessPlatform : public Platform {
public:
    static constexpr double IdleLimitSeconds = 600.0;

    explicit HeadlessPlatform(TimeOfDay start = {12, 0, 0, 0});
    ~HeadlessPlatform() override;

    // Platform.
    int detectGraphicsDriver() override { return 9; }
    bool openGraphics(std::string& errorMessage) override;
    void closeGraphics() override;
    Surface& surface() override { return *surface_; }
    const Surface& surface() const { return *surface_; }
    void present() override { ++presentCount_; }
    bool keyWaiting() override;
    int readKey() override;
    bool mouseReset() override;
    void mouseShow() override;
    void mouseHide() override;
    void mouseSetPosition(int x, int y) override;
    MousePresses mousePresses() override;
    void soundOn(int hz) override;
    void soundOff() override;
    TimeOfDay timeOfDay() override;
    void sleepMs(int ms) override;
    void setCloseMeansQuit(bool on) override { closeMeansQuit_ = on; }
    void textLine(std::string_view line) override;
    [[noreturn]] void exitProgram(int code) override;

    // Virtual clock.
    double wallSeconds() const { return static_cast<double>(elapsedMs_) / 1000.0; }
    std::int64_t elapsedMs() const { return elapsedMs_; }
    void advanceMs(std::int64_t ms);
    // The time of day a reading would give now, without moving the clock.
    TimeOfDay peekTimeOfDay() const;

    // Input. A negative time means "now".
    void pushKey(int key, double atWallSeconds = -1);
    void pushText(std::string_view text, double atWallSeconds = -1);
    void pushClick(int x, int y, double atWallSeconds = -1);
    void setInputSource(InputSource* source) { source_ = source; }
    InputSource* inputSource() const { return source_; }
    std::size_t queuedKeys() const { return keys_.size(); }
    std::size_t queuedClicks() const { return clicks_.size(); }
    // Virtual seconds without input before an input poll throws NoInput
    // (only while no active source can give more). 0 turns the limit off.
    void setIdleLimitSeconds(double seconds) { idleLimitMs_ = toMs(seconds); }
    // Virtual seconds the shown page may stay the same while an active source
    // feeds input, however much, before an input poll throws NoInput. Every
    // tick redraws the cab clock and every new screen changes the page, so
    // only a program stuck in one screen gets there. 0 turns the limit off.
    void setStallLimitSeconds(double seconds) { stallLimitMs_ = toMs(seconds); }
    // True once NoInput was thrown for the stall limit.
    bool stalled() const { return stalled_; }

    // Mouse.
    void setMousePresent(bool present) { mousePresent_ = present; }
    bool mousePresent() const { return mousePresent_; }
    int mouseCounter() const { return mouse_.counter(); }
    bool mouseVisible() const { return mousePresent_ && mouse_.cursorShown(); }
    int mouseX() const { return mouseX_; }
    int mouseY() const { return mouseY_; }

    // Speaker: the frequency sounding now (0 when silent) and the changes.
    int soundHz() const { return soundHz_; }
    const std::vector<ToneEvent>& toneLog() const { return toneLog_; }
    void clearToneLog() { toneLog_.clear(); }
    // "Show sounds": the cues are drawn over the page as shown (shots), never
    // into the game's pages.
    SoundCues& soundCues() { return soundCues_; }
    // The band: none unless one is given (the runner's logs); the platform
    // only hands it on.
    void setBand(Band* band) { band_ = band; }
    Band* band() override { return band_; }
    // The visual page as a player would see it, cues and all.
    std::unique_ptr<Surface> shownPage() const;

    // Graphics and text screen.
    void failGraphics(std::string message) { graphicsFailure_ = std::move(message); }
    bool graphicsOpen() const { return graphicsOpen_; }
    int presentCount() const { return presentCount_; }
    const std::vector<std::string>& textLines() const { return textLines_; }
    void setEchoTextLines(bool on) { echoTextLines_ = on; } // to standard error
    bool closeMeansQuit() const { return closeMeansQuit_; }

private:
    struct Event {
        std::int64_t dueMs = 0;
        int key = 0;
        int x = 0;
        int y = 0;
    };

    // Timed input in order of time, in a ring that only grows when more is
    // pending than it has ever held, so a tick's pushes and pops allocate
    // nothing.
    class EventRing {
    public:
        EventRing() : slots_(64) {}
        bool empty() const { return count_ == 0; }
        std::size_t size() const { return count_; }
        const Event& front() const { return slots_[head_]; }
        void popFront() {
            head_ = (head_ + 1) % slots_.size();
            --count_;
        }
        // Stable: events due at the same time keep the order they came in.
        void insertByTime(const Event& event);

    private:
        Event& at(std::size_t i) { return slots_[(head_ + i) % slots_.size()]; }
        std::vector<Event> slots_;
        std::size_t head_ = 0;
        std::size_t count_ = 0;
    };

    static std::int64_t toMs(double seconds);
    std::int64_t dueOf(double atWallSeconds) const;
    void pollSource();
    void idleTick(); // a poll found nothing
    // On every input poll: a look at the page once in a while.
    void watchForStall() {
        if (stallLimitMs_ > 0 && elapsedMs_ >= nextPageLookMs_) lookForStall();
    }
    void lookForStall();
    bool shownPageChanged(); // since the last look

    std::unique_ptr<Surface> surface_;
    std::int64_t startMsOfDay_ = 0;
    std::int64_t elapsedMs_ = 0;
    std::int64_t lastInputMs_ = 0;
    std::int64_t idleLimitMs_ = 600000;
    std::int64_t stallLimitMs_ = 600000;
    std::int64_t pageChangedMs_ = 0; // when the shown page was last seen to change
    std::int64_t nextPageLookMs_ = 0;
    std::vector<std::uint8_t> seenPixels_; // the shown page at the last look
    int seenPage_ = -1;
    bool stalled_ = false;

    EventRing keys_;
    EventRing clicks_;
    InputSource* source_ = nullptr;
    bool sourceActive_ = false; // as the last poll of the source left it

    bool mousePresent_ = true;
    MouseDriver mouse_;
    int mouseX_ = 0;
    int mouseY_ = 0;

    int soundHz_ = 0;
    std::vector<ToneEvent> toneLog_;
    SoundCues soundCues_;
    Band* band_ = nullptr;

    std::string graphicsFailure_;
    bool graphicsOpen_ = false;
    int presentCount_ = 0;
    std::vector<std::string> textLines_;
    bool echoTextLines_ = false;
    bool closeMeansQuit_ = false;
};

} // namespace vk
