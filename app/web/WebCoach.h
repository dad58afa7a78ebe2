#pragma once

#include <string>

#include "coach/BandLine.h"
#include "coach/CoachFeed.h"
#include "controls/Controls.h"
#include "core/RunEvents.h"
#include "platform/Platform.h"
#include "settings/DesktopSettings.h"

namespace vk {

// The driver's coach on the web page. The page has no threads, so the coach
// is fed a copy of the state each tick (coach::CoachFeed) and takes its plans
// in slices of a few milliseconds a tick, timed by the browser's clock
// (emscripten_get_now, never the platform's time, keys or mouse, which a
// recording counts): a plan never holds up a frame by more than a frame's
// time, and its advice shows a few frames later. The words go on the band's
// first line as the window shows them (coach::BandLine). The coach command
// (F2, or the page's Coach button) switches the line, and the choice is kept
// as `[coach] show` in the page's velkrane.ini.
class WebCoach final : public RunObserver, public controls::AdditionCommands {
public:
    // Planning a tick, and in any frame.
    static constexpr double sliceMs = 6.0;
    static constexpr double frameMs = 1000.0 / 60;

    // The settings file in the page's storage (read now; a missing one: shown).
    // In a lesson the coach starts hidden, so the lesson's texts have the
    // band's first line, and its command does not change the player's setting.
    WebCoach(Platform& page, std::string settingsFile, bool inLesson = false);

    bool shown() const { return line_.shown(); }

    void afterDrivingChecks(const Game& game) override;
    void runStarted(const Game& game) override;
    void runEnded(const Game& game) override;
    void onCommand(controls::Command c) override;

private:
    void work();

    Platform& page_;
    std::string settingsFile_;
    settings::DesktopSettings settings_;
    coach::CoachFeed feed_;
    coach::BandLine line_;
    int plansShown_ = 0;
    bool inLesson_ = false;
};

} // namespace vk
