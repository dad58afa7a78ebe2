/*
 * Turns each change of points into a line on the platform's band, with its reason and the train's
 * place, and follows the first loss of a kind with a tip. pointsChanged builds the text, counts
 * repeats and queues tips; afterDrivingChecks advances the tick count and shows what has been
 * waiting. Both measure their delays in that count, and runStarted clears it with the rest. With
 * no band the same state is kept and only the showing is skipped.
 */
#include "debrief/PointsNotice.h"

#include <algorithm>
#include <cstdio>

#include "route/RouteState.h"

namespace vk::debrief {

namespace {

// Close enough to a station to be "at" it rather than between two.
constexpr double nearStationMiles = 0.4;

bool isStation(Code8 kind) {
    return kind == LocationKind::StopStation || kind == LocationKind::TimedStation ||
           kind == LocationKind::Station;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    return text;
}

struct Tip {
    // Has to equal the reported reason letter for letter, as tipRow compares whole strings; a
    // reworded reason gets no tip.
    std::string_view reason;
    std::string_view tip;
};

// One tip for each kind of loss the game can give.
constexpr Tip tips[] = {
    {"slightly exceeding line speed",
     "Tip: keep under the limit on the route strip; ease off before it drops"},
    {"exceeding line speed by more than 9 mph",
     "Tip: brake for a lower limit before its board, not at it"},
    {"exceeding top speed by more than 7 mph",
     "Tip: the locomotive's top speed is a limit too: notch back near it"},
    {"triggering overspeed trip", "Tip: keep below the top speed; the trip cuts the power"},
    {"use of brakes while under power", "Tip: shut off power to notch 0 before you brake"},
    {"use of emergency brake",
     "Tip: brake earlier with the service brake; the emergency one costs points"},
    {"brakes applied after AWS warning ignored",
     "Tip: acknowledge the AWS horn at once and the brakes stay off"},
    {"allowing train to roll backwards",
     "Tip: on a rising gradient hold the brake until power is on"},
    {"stopping short at platform", "Tip: draw right up to the platform: watch the yards to go"},
    {"stopping short of signal", "Tip: at a red signal, draw up close to it"},
    {"taking power through a neutral section",
     "Tip: shut off power before a neutral section's board"},
    {"late arrival", "Tip: make up time where the line speed allows"},
    {"wasting fuel by arriving early", "Tip: ahead of time, coast: early arrival wastes fuel"},
};
// tipped_ holds 32 flags indexed by the row here, so a longer table would write past its end.
static_assert(std::size(tips) <= 32);

int tipRow(std::string_view reason) {
    for (std::size_t i = 0; i < std::size(tips); ++i)
        if (tips[i].reason == reason) return static_cast<int>(i);
    return -1;
}

} // namespace

FixedText<64> placeOf(const SimState& s) {
    const LocationEntry* before = nullptr;
    const LocationEntry* after = nullptr;
    for (int i = 1; i <= LocationTable::capacity; ++i) {
        const LocationEntry& e = s.locationTable[i];
        if (e.position >= tableEndPos) break;
        if (i > 1 && e.position <= 0) continue;
        if (!isStation(e.kind)) continue;
        if (e.position <= s.trainPosition)
            before = &e;
        else if (after == nullptr)
            after = &e;
    }
    // A missing side counts as 1e9 miles away, so passing a test against nearStationMiles below
    // also proves that the pointer is not null.
    const double toBefore = before ? s.trainPosition - before->position : 1e9;
    const double toAfter = after ? after->position - s.trainPosition : 1e9;
    FixedText<64> place;
    auto name = [](const LocationEntry* e) { return trimmed(e->name.view()); };
    if (s.speedMphInt == 0 && (toBefore <= nearStationMiles || toAfter <= nearStationMiles)) {
        place = "at ";
        place += name(toBefore <= toAfter ? before : after);
    } else if (toBefore <= nearStationMiles && toBefore <= toAfter) {
        place = "leaving ";
        place += name(before);
    } else if (toAfter <= nearStationMiles) {
        place = "approaching ";
        place += name(after);
    } else if (before && after) {
        place = "between ";
        place += name(before);
        place += " and ";
        place += name(after);
    } else if (before) {
        place = "beyond ";
        place += name(before);
    } else if (after) {
        place = "before ";
        place += name(after);
    }
    return place;
}

BandText noticeText(const SimState& s, int signedPoints, std::string_view reason, int count) {
    char head[48];
    std::snprintf(head, sizeof head, "%+d ", signedPoints);
    BandText text = head;
    // A line speed of 0 or less falls through to the plain reason, so no notice names a limit of
    // 0.
    if (reason == "slightly exceeding line speed" && s.lineSpeed > 0) {
        std::snprintf(head, sizeof head, "over the %d mph limit", s.lineSpeed);
        text += head;
    } else if (reason == "exceeding line speed by more than 9 mph" && s.lineSpeed > 0) {
        std::snprintf(head, sizeof head, "over 9 mph above the %d mph limit", s.lineSpeed);
        text += head;
    } else {
        text += reason;
    }
    const FixedText<64> place = placeOf(s);
    if (!place.empty()) {
        text += " ";
        text += place.view();
    }
    if (count > 1) {
        std::snprintf(head, sizeof head, ", x%d", count);
        text += head;
    }
    return text;
}

std::string_view tipFor(std::string_view reason) {
    const int row = tipRow(reason);
    return row < 0 ? std::string_view{} : tips[static_cast<std::size_t>(row)].tip;
}

// The fresh object has lastTick_ at -1000, so the run's first change cannot count as a repeat, and
// an empty tipped_, so each tip can be given again.
void PointsNotice::runStarted(const Game&) {
    *this = PointsNotice{};
}

void PointsNotice::afterDrivingChecks(const Game& game) {
    ++tick_;
    Band* band = game.platform.band();
    // The tip at a quiet moment, or at the latest TipLatestTicks after.
    if (tipsWaiting_ > 0 && tick_ >= tipAt_ &&
        (tick_ - lastTick_ >= TipAfterTicks || tick_ >= tipAt_ + TipLatestTicks)) {
        // With the queue empty, a loss at tick 100 sets tipAt_ to 103. If nothing else changes the
        // tip goes out then; if changes keep coming every tick it waits until 113.
        const std::string_view tip = tipQueue_[0];
        for (int i = 1; i < tipsWaiting_; ++i)
            tipQueue_[static_cast<std::size_t>(i - 1)] = tipQueue_[static_cast<std::size_t>(i)];
        --tipsWaiting_;
        tipShownAt_ = tick_;
        tipAt_ = tick_ + TipTicks; // the next one after this has been read
        if (band != nullptr) band->show(BandSource::Points, tip, Band::NoticeMs);
    }
    // A count held back while the tip was read.
    if (held_ && tick_ - tipShownAt_ >= TipTicks) {
        // Tested after the tips, so that a second tip shown in this tick has already moved
        // tipShownAt_ and the count waits for it too.
        held_ = false;
        if (band != nullptr) band->show(BandSource::Points, heldText_.view(), Band::NoticeMs);
    }
}

void PointsNotice::pointsChanged(const Game& game, int signedPoints, std::string_view reason) {
    Band* band = game.platform.band();
    // Has to be worked out before lastTick_ moves. The gap runs from the latest change, not the
    // first, so a count can go on far longer than RepeatTicks.
    const bool repeat = signedPoints == lastPoints_ && reason == lastReason_.view() &&
                        tick_ - lastTick_ <= RepeatTicks;
    lastTick_ = tick_;
    BandText text;
    if (repeat) {
        ++count_;
        // The first one's place, with the count: where the trouble began.
        text = firstText_;
        char times[16];
        std::snprintf(times, sizeof times, ", x%d", count_);
        text += times;
    } else {
        count_ = 1;
        lastReason_ = reason;
        lastPoints_ = signedPoints;
        firstText_ = noticeText(game.state, signedPoints, reason, 1);
        text = firstText_;
        const int row = tipRow(reason);
        // When the queue is full the flag stays unset, so a later loss of this kind that starts a
        // new notice can still queue the tip.
        if (signedPoints < 0 && row >= 0 && !tipped_[static_cast<std::size_t>(row)] &&
            tipsWaiting_ < static_cast<int>(tipQueue_.size())) {
            tipped_[static_cast<std::size_t>(row)] = true;
            tipQueue_[static_cast<std::size_t>(tipsWaiting_++)] =
                tips[static_cast<std::size_t>(row)].tip;
            // The max keeps the pause after a tip: one shown at tick 103 sets tipAt_ to 107, and a
            // new loss at 103 asking for 106 does not shorten it.
            if (tipsWaiting_ == 1) tipAt_ = std::max(tipAt_, tick_ + TipAfterTicks);
        }
    }
    // Only a repeat waits while a tip is read, and a later repeat overwrites the held text. Any
    // other change replaces the tip at once and drops the held count.
    if (repeat && tick_ - tipShownAt_ < TipTicks) {
        held_ = true;
        heldText_ = text;
        return;
    }
    held_ = false;
    if (band != nullptr) band->show(BandSource::Points, text.view(), Band::NoticeMs);
}

} // namespace vk::debrief
