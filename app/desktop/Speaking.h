#pragma once

#include "announce/Announcer.h"
#include "core/Game.h"
#include "platform/Speech.h"

namespace vk::app {

// Speaks the run's announcements: one of the run hub's observers (after the
// recorder, so the run and its journal stay as they were), handing each
// sentence to the speech, which never waits.
class SpokenAnnouncements : public RunObserver {
public:
    explicit SpokenAnnouncements(Speech& speech) : speech_(speech) {}

    void afterDrivingChecks(const Game& game) override;
    void pointsChanged(const Game& game, int signedPoints, std::string_view reason) override;
    void textShown(const Game& game, std::string_view text, Point at, int colour) override;
    void promptChanged(const Game& game, Prompt prompt) override;
    void pageCleared(const Game& game) override;
    void runStarted(const Game& game) override;
    // The end of the run: the rating or the breach.
    void finish(const SimState& state);

private:
    void speak();

    Speech& speech_;
    announce::Announcer announcer_;
};

} // namespace vk::app
