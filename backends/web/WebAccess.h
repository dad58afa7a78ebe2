#pragma once

#include "announce/Announcer.h"
#include "announce/Mirror.h"
#include "core/Game.h"
#include "platform/Speech.h"

namespace vk {

class WebPlatform;

// The page's speech: every sentence goes to the page with its kind
// (velkrane-access.js), which always puts it in the page's live region, and
// speaks it through the browser's speech when the player has asked for it.
// The page keeps the queue; nothing here waits.
class WebSpeech : public Speech {
public:
    void say(SpeechKind kind, std::string_view text) override;
    void cancel() override;
};

// The run for a player who cannot see the canvas: one of the run hub's
// observers, it hands the announcements to the page's speech and keeps the
// page's text mirror of the state (announce/Mirror) up to date, a few times
// a second and only when it changed. It reads the run and calls no function
// of the game's platform except the look of the cues.
class WebAccess : public RunObserver {
public:
    static constexpr double MirrorPeriodMs = 250;

    WebAccess(WebPlatform& platform, Speech& speech) : platform_(platform), speech_(speech) {}

    void afterDrivingChecks(const Game& game) override;
    void pointsChanged(const Game& game, int signedPoints, std::string_view reason) override;
    void textShown(const Game& game, std::string_view text, Point at, int colour) override;
    void promptChanged(const Game& game, Prompt prompt) override;
    void pageCleared(const Game& game) override;
    void runStarted(const Game& game) override;
    void runEnded(const Game& game) override;
    // After the program has ended: the rating or the breach.
    void finish(const SimState& state);

private:
    void speak();
    void mirror(const SimState& state, bool now);

    WebPlatform& platform_;
    Speech& speech_;
    announce::Announcer announcer_;
    announce::Mirror shown_;
    bool everShown_ = false;
    double lastMirrorMs_ = -1e9;
    Prompt prompt_ = Prompt::None;
    bool driving_ = false;
    FixedText<768> asked_; // the last question or screen read out
};

} // namespace vk
