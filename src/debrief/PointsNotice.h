#pragma once

#include <array>
#include <string_view>

#include "core/FixedText.h"
#include "core/Game.h"
#include "platform/Band.h"

// Points as they happen, on the band's second line: each change with its
// reason and place ("-1 over the 15 mph limit leaving Kings Cross"), the same
// again soon after counted on it ("..., x27"), and the first time a kind of
// loss happens in a run, a one-line tip for it a few ticks later. Written
// through the game's platform as every addition reaches the band; nothing
// when there is none. Fixed buffers: nothing allocated during the run.
namespace vk::debrief {

using BandText = FixedText<Band::Columns>;

// Where the train is, for a player: "leaving Kings Cross", "at Hitchin",
// "between Stevenage and Hitchin".
FixedText<64> placeOf(const SimState& state);

// The change as the band shows it, count times (count > 1 adds ", xN").
BandText noticeText(const SimState& state, int signedPoints, std::string_view reason, int count);
// The tip for a kind of loss; empty for a gain or a reason without one.
std::string_view tipFor(std::string_view reason);

class PointsNotice : public RunObserver {
public:
    void afterDrivingChecks(const Game& game) override;
    void pointsChanged(const Game& game, int signedPoints, std::string_view reason) override;
    void runStarted(const Game& game) override;

    // A first loss's tip comes after this many ticks without a change, or
    // TipLatestTicks after the loss whatever comes; repeats of the same loss
    // leave it up for TipTicks.
    static constexpr int TipAfterTicks = 3;
    static constexpr int TipLatestTicks = 10;
    static constexpr int TipTicks = 4;
    // The same loss within this many ticks is counted on the same notice.
    static constexpr int RepeatTicks = 60;

private:
    FixedText<80> lastReason_;
    int lastPoints_ = 0;
    long lastTick_ = -1000;
    int count_ = 0;
    BandText firstText_; // the first of a run of repeats, with its place
    long tick_ = 0;
    std::array<std::string_view, 8> tipQueue_{}; // tips of first losses, to show in turn
    int tipsWaiting_ = 0;
    long tipAt_ = 0; // the next tip not before this tick
    long tipShownAt_ = -1000;
    bool held_ = false;
    BandText heldText_;
    std::array<bool, 32> tipped_{}; // by the tip table's row
};

} // namespace vk::debrief
