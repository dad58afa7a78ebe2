#pragma once

#include <memory>

#include "announce/Announcer.h"
#include "core/Game.h"
#include "platform/Speech.h"

namespace vk::app {

// Speaks the run's announcements: watches the ticks after whoever watched
// them before (the recorder or a replay), so the run and its journal stay as
// they were, and hands each sentence to the speech, which never waits.
class SpokenAnnouncements : public TickObserver {
public:
    SpokenAnnouncements(Speech& speech, TickObserver* next) : speech_(speech), next_(next) {}

    void afterDrivingChecks(const Game& game) override;
    void pointsChanged(const Game& game, int signedPoints, std::string_view reason) override;
    // The end of the run: the rating or the breach.
    void finish(const SimState& state);
    TickObserver* next() const { return next_; }

private:
    void speak();

    Speech& speech_;
    TickObserver* next_;
    announce::Announcer announcer_;
};

} // namespace vk::app
