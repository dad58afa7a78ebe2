#include "chart/RunLog.h"

#include <cmath>

#include "core/TrainStatus.h"
#include "route/RouteState.h"

namespace vk::chart {

namespace {

// How far ahead a driver sees a signal clearly enough to read it.
constexpr double sightingMiles = 0.6;
// Close enough to a station's mark to count as standing at it.
constexpr double platformMiles = 0.15;

} // namespace

void RunLog::takeRoute(const SimState& s) {
    for (int i = 1; i <= LineSpeedTable::capacity; ++i) {
        const LineSpeedEntry& e = s.lineSpeedTable[i];
        if (e.position >= tableEndPos) break;
        if (e.position == 0 && i > 1) continue;
        limits.push_back({e.position, e.speed});
    }
    for (int i = 1; i <= SlackTable::capacity; ++i) {
        const SlackEntry& e = s.slackTable[i];
        if (e.position >= tableEndPos) break;
        if (e.position <= 0 || e.position >= beyondRoutePos) continue;
        slacks.push_back({e.position, e.length, e.speed});
    }
    signalOfIndex_.assign(SignalTable::capacity + 1, 0);
    for (int i = 1; i <= SignalTable::capacity; ++i) {
        const SignalEntry& e = s.signalTable[i];
        if (e.position >= tableEndPos) break;
        if (e.position <= 0) continue;
        signals.push_back({e.position, 0, false, false});
        signalOfIndex_[static_cast<std::size_t>(i)] = static_cast<int>(signals.size());
    }
    for (int i = 1; i <= s.timingPointCount && i <= Timetable::capacity; ++i) {
        const TimingPoint& t = s.timetable[i];
        if (t.kind != TimingPointKind::Stop && t.kind != TimingPointKind::Pass) continue;
        StationCall call;
        call.name = s.locationTable[t.locationIndex].name.str();
        call.position = t.position;
        call.booked = t.time;
        call.stop = t.kind == TimingPointKind::Stop;
        call.dwell = call.stop ? t.dwell : 0;
        stations.push_back(call);
    }
    service = s.headcode.str();
    if (!s.serviceTitle.empty()) service += " " + s.serviceTitle.str();
    locomotive = s.locoNumber.str();
    year = s.yearText.str();
    routeEnd = s.routeEnd;
}

void RunLog::afterDrivingChecks(const Game& game) {
    const SimState& s = game.state;
    if (!started_) {
        started_ = true;
        takeRoute(s);
        lastScore_ = s.scoreAtStart;
        lastLogLines_ = s.score == s.scoreAtStart ? s.logLineCount : s.logLineCount - 1;
        lastAws_ = 0;
        lastPosition_ = s.trainPosition;
        samples.reserve(8192);
        for (StationCall& call : stations) {
            if (call.stop && std::fabs(s.trainPosition - call.position) <= platformMiles) {
                call.departure = true;
                call.booked += call.dwell;
            }
        }
    }
    samples.push_back({s.trainPosition, s.trainSpeed, s.simClock});
    score = s.score;

    if (s.score != lastScore_) {
        PointChange change;
        change.position = s.trainPosition;
        change.points = s.score - lastScore_;
        change.firstLogLine = lastLogLines_;
        change.lastLogLine = s.logLineCount;
        points.push_back(change);
    }
    lastScore_ = s.score;
    lastLogLines_ = s.logLineCount;

    if (s.awsState == 1 && lastAws_ != 1) aws.push_back({s.trainPosition, AwsEvent::Kind::Warning});
    if (lastAws_ == 1 && s.awsState == 2)
        aws.push_back({s.trainPosition, AwsEvent::Kind::Acknowledged});
    if (lastAws_ == 1 && s.statusCode == status::AwsAppliedBrakes)
        aws.push_back({s.trainPosition, AwsEvent::Kind::BrakesApplied});
    lastAws_ = s.awsState;

    const int index = s.nextSignalIndex;
    if (index >= 1 && index <= SignalTable::capacity && !signalOfIndex_.empty()) {
        const int slot = signalOfIndex_[static_cast<std::size_t>(index)];
        if (slot > 0) {
            SignalSight& sight = signals[static_cast<std::size_t>(slot - 1)];
            if (!sight.sighted && sight.position - s.trainPosition <= sightingMiles) {
                sight.sighted = true;
                sight.aspect = s.signalAspect;
            }
            if (s.signalAspect == 3 && s.speedMphInt == 0) sight.held = true;
        }
    }

    for (StationCall& call : stations) {
        if (call.actual >= 0) continue;
        const bool near = std::fabs(s.trainPosition - call.position) <= platformMiles;
        bool there = false;
        if (call.departure) {
            // Where the run starts, the time that counts is the departure.
            there = s.trainSpeed > 0 || !near;
        } else if (call.stop) {
            there = near && s.speedMphInt == 0;
        } else {
            there = lastPosition_ < call.position && s.trainPosition >= call.position;
        }
        if (there) call.actual = s.simClock;
    }
    lastPosition_ = s.trainPosition;
}

void RunLog::takeReasons(std::string_view text) {
    std::vector<std::string> lines;
    bool header = true;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (header) {
            header = false;
            continue;
        }
        // "%5d " and the reason.
        lines.emplace_back(line.size() > 6 ? line.substr(6) : std::string_view());
    }
    for (PointChange& change : points) {
        change.reasons.clear();
        for (int i = change.firstLogLine; i < change.lastLogLine; ++i) {
            if (i >= 0 && i < static_cast<int>(lines.size()))
                change.reasons.push_back(lines[static_cast<std::size_t>(i)]);
        }
    }
}

} // namespace vk::chart
