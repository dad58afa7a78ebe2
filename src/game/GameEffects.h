#pragma once

#include "core/Effects.h"

namespace vk {

// The game's effects: what the rules ask for, drawn, sounded and waited for
// as the game does it (the same Platform calls in the same order), and told
// to the run's hub.
class GameEffects final : public Effects {
public:
    void awsIndicatorChanged(Game& game) override;
    void awsHorn(Game& game, bool on) override;
    void tone(Game& game, int hz, int ms) override;
    void pointsTaken(Game& game, int signedPoints, std::string_view reason) override;
    ScoreLogResult appendScoreLog(Game& game, bool create, int signedPoints,
                                  std::string_view reason) override;
    void scoreLogFailed(Game& game, std::string_view message) override;
    [[noreturn]] void breach(Game& game, std::string_view reason) override;
    void stopReached(Game& game) override;
    void cabRedrawAfterStop(Game& game) override;
    void stopLeft(Game& game) override;
    void reportOpened(Game& game) override;
    void awardAnnounced(Game& game, bool bonus, int points, std::string_view reason) override;
    void awardPause(Game& game, bool bonus) override;
    void reportRating(Game& game, const ReportRating& rating) override;
    void reportClosed(Game& game) override;
};

} // namespace vk
