/*
 * Passes the run's events to the announcer and speaks the sentences it makes of them. Most
 * handlers do this in two steps, first telling the announcer and then calling speak() to empty its
 * list.
 */
#include "app/desktop/Speaking.h"

namespace vk::app {

void SpokenAnnouncements::speak() {
    // The list is cleared after the loop; otherwise the next event would speak the same sentences
    // again.
    for (const announce::Announcement& a : announcer_.made())
        speech_.say(a.kind, a.text.view());
    announcer_.clearMade();
}

void SpokenAnnouncements::afterDrivingChecks(const Game& game) {
    announcer_.observe(game.state);
    speak();
}

void SpokenAnnouncements::pointsChanged(const Game& game, int signedPoints,
                                        std::string_view reason) {
    announcer_.pointsChanged(game.state, signedPoints, reason);
    speak();
}

void SpokenAnnouncements::textShown(const Game& game, std::string_view text, Point at, int) {
    announcer_.textShown(game.state, text, at.y);
    speak();
}

void SpokenAnnouncements::promptChanged(const Game& game, Prompt prompt) {
    announcer_.promptChanged(game.state, prompt);
    speak();
}

// Nothing is spoken here: a sentence made now would wait for the next event that calls speak().
void SpokenAnnouncements::pageCleared(const Game&) {
    announcer_.pageCleared();
}

void SpokenAnnouncements::runStarted(const Game&) {
    announcer_.runStarted();
}

void SpokenAnnouncements::finish(const SimState& state) {
    announcer_.finish(state);
    speak();
}

} // namespace vk::app
