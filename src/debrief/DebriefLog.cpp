#include "debrief/DebriefLog.h"

#include <cmath>
#include <cstdio>

#include "assessment/Report.h"
#include "core/TrainStatus.h"
#include "debrief/PointsNotice.h"
#include "display/StatusPanel.h"
#include "route/RouteState.h"

namespace vk::debrief {

namespace {

// More than any run can make; a damaged or endless one stops growing here.
constexpr std::size_t maxEntries = 20000;

std::string trimmed(std::string_view text) {
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    return std::string(text);
}

} // namespace

std::string clockText(double seconds) {
    long whole = static_cast<long>(std::floor(seconds + 1e-6));
    whole %= 86400;
    if (whole < 0) whole += 86400;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02ld:%02ld:%02ld", whole / 3600, whole / 60 % 60,
                  whole % 60);
    return buffer;
}

double DebriefLog::reactionNow(const SimState& s) const {
    return reactionClock_ ? reactionClock_() : s.simClock;
}

std::string DebriefLog::whereOf(const SimState& s) const {
    std::string where = placeOf(s).str();
    const std::string place = trimmed(s.currentLocationName.view());
    if (!place.empty() && where.find(place) == std::string::npos)
        where += (where.empty() ? "" : ", ") + place;
    if (s.lineSpeed > 0)
        where += (where.empty() ? "" : ", ") + std::string("limit ") + std::to_string(s.lineSpeed) +
                 " mph";
    return where;
}

void DebriefLog::runStarted(const Game& game) {
    chart.runStarted(game);
    const SimState& s = game.state;
    if (started) return;
    started = true;
    service = trimmed(s.headcode.view());
    const std::string title = trimmed(s.serviceTitle.view());
    if (!title.empty()) service += " " + title;
    power = s.locoType == locoTypeHst ? "HST" : "Class 47";
    locomotive = trimmed(s.locoNumber.view());
    startClock = s.simClock;
    endClock = s.simClock;
    int listed = 0;
    for (const PointEntry& p : points)
        listed += p.points;
    startScore = s.score - listed;
    scoreBeforeRating = s.score;

    const int first = s.currentStopIndex >= 1 ? s.currentStopIndex : 1;
    for (int i = first; i <= s.timingPointCount && i <= Timetable::capacity; ++i) {
        const TimingPoint& t = s.timetable[i];
        if (t.kind != TimingPointKind::Stop) continue;
        StopEntry stop;
        stop.name = trimmed(s.locationTable[t.locationIndex].name.view());
        stop.mile = t.position;
        if (stops.empty()) {
            startStation = stop.name;
            stop.bookedDeparture = s.departureTime != 0 ? s.departureTime : t.time + t.dwell;
        } else {
            stop.bookedArrival = t.time;
            stop.bookedDeparture = t.time + t.dwell;
        }
        stops.push_back(stop);
        stopIndex_.push_back(i);
    }
    if (stops.size() > 1) stops.back().bookedDeparture = -1;
}

void DebriefLog::afterDrivingChecks(const Game& game) {
    chart.afterDrivingChecks(game);
    const SimState& s = game.state;
    endClock = s.simClock;
    scoreBeforeRating = s.score;

    // The message of the tick a change was made in.
    if (awaitingShown_ < points.size()) {
        std::string shown = trimmed(trainStatus(s.statusCode).text);
        if (s.displayMode != 0 && s.displayMode != 2) {
            const DriverMessage m = driverMessage(s);
            for (const PanelLine* line : {&m.line1, &m.line2}) {
                const std::string text = trimmed(line->text.view());
                if (text.empty()) continue;
                if (!shown.empty()) shown += " / ";
                shown += text;
            }
        }
        for (; awaitingShown_ < points.size(); ++awaitingShown_)
            if (!points[awaitingShown_].atReport) points[awaitingShown_].shown = shown;
    }

    if (!departedStart_ && !stops.empty() && stops.front().bookedArrival < 0 && s.trainSpeed > 0) {
        departedStart_ = true;
        stops.front().departed = s.simClock;
    }

    if (s.awsState == 1 && lastAws_ != 1 && aws.size() < maxEntries) {
        aws.push_back({s.simClock, s.trainPosition, -1, false});
        awsStart_ = reactionNow(s);
    }
    if (lastAws_ == 1 && !aws.empty()) {
        if (s.awsState == 2 && aws.back().reaction < 0)
            aws.back().reaction = reactionNow(s) - awsStart_;
        if (s.statusCode == status::AwsAppliedBrakes) aws.back().brakesApplied = true;
    }
    lastAws_ = s.awsState;

    const bool over = s.lineSpeed > 0 && s.speedMphInt > s.lineSpeed;
    if (over) {
        if (!overNow_ || overSpeeds.empty() || overSpeeds.back().limit != s.lineSpeed) {
            if (overSpeeds.size() < maxEntries)
                overSpeeds.push_back(
                    {s.lineSpeed, s.trainPosition, s.trainPosition, s.simClock, s.speedMphInt});
        } else {
            OverSpeed& o = overSpeeds.back();
            o.toMile = s.trainPosition;
            if (s.speedMphInt > o.top) {
                o.top = s.speedMphInt;
                o.clock = s.simClock;
            }
        }
    }
    overNow_ = over;
}

void DebriefLog::pointsChanged(const Game& game, int signedPoints, std::string_view reason) {
    chart.pointsChanged(game, signedPoints, reason);
    const SimState& s = game.state;
    scoreBeforeRating = s.score;
    if (points.size() >= maxEntries) {
        // Still counted, so the sum holds: folded into the last entry.
        points.back().points += signedPoints;
        points.back().scoreAfter = s.score;
        return;
    }
    PointEntry p;
    p.clock = s.simClock;
    p.mile = s.trainPosition;
    p.where = whereOf(s);
    p.points = signedPoints;
    p.scoreAfter = s.score;
    p.reason = std::string(reason);
    p.atReport = openStop_ >= 0 || ended;
    if (p.atReport) {
        p.shown = "the inspector's report";
        char award[16];
        std::snprintf(award, sizeof award, "%+d ", signedPoints);
        std::vector<std::string>& list =
            openStop_ >= 0 ? stops[static_cast<std::size_t>(openStop_)].judgement : endJudgement;
        list.push_back(award + p.reason);
    }
    points.push_back(std::move(p));
}

void DebriefLog::breach(const Game& game, std::string_view reason) {
    chart.breach(game, reason);
    breachReason = std::string(reason);
    endClock = game.state.simClock;
}

void DebriefLog::stopReached(const Game& game, int timingIndex) {
    chart.stopReached(game, timingIndex);
    for (std::size_t i = 0; i < stopIndex_.size(); ++i) {
        if (stopIndex_[i] != timingIndex) continue;
        StopEntry& stop = stops[i];
        if (stop.arrived < 0) stop.arrived = game.state.simClock;
        stop.judged = true;
        openStop_ = static_cast<int>(i);
    }
}

void DebriefLog::stopLeft(const Game& game, int timingIndex) {
    chart.stopLeft(game, timingIndex);
    for (std::size_t i = 0; i < stopIndex_.size(); ++i)
        if (stopIndex_[i] == timingIndex && stops[i].departed < 0)
            stops[i].departed = game.state.simClock;
    openStop_ = -1;
}

void DebriefLog::runEnded(const Game& game) {
    chart.runEnded(game);
    ended = true;
    endClock = game.state.simClock;
    scoreBeforeRating = game.state.score;
}

void DebriefLog::finish(const SimState& s) {
    finalScore = s.score;
    chart.score = s.score;
    rated = ended && breachReason.empty() && s.quitRequested && s.trainPosition >= 0.5 &&
            s.currentStopIndex != 1;
    if (rated) ratingWord = std::string(rateScore(scoreBeforeRating).word);
}

} // namespace vk::debrief
