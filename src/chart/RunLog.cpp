/*
 * Records a run for the chart. The first tick copies the route out of the state, and every tick
 * then adds a sample and looks for warning changes, signals coming into sight and stations
 * reached. Several of these tests compare the state with the tick before, held in lastAws_ and
 * lastPosition_, so each is updated only after the tests that read it.
 */
#include "chart/RunLog.h"

#include <cmath>

#include "core/StateCodes.h"
#include "core/TrainStatus.h"
#include "route/RouteQueries.h"

namespace vk::chart {

namespace {

// How far ahead a driver sees a signal clearly enough to read it.
constexpr double sightingMiles = 0.6;
// Close enough to a station's mark to count as standing at it.
constexpr double platformMiles = 0.15;

} // namespace

void RunLog::takeRoute(const SimState& s) {
    walkTable(s.lineSpeedTable, true, [&](int, const LineSpeedEntry& e) {
        limits.push_back({e.position, e.speed});
        return true;
    });
    walkTable(s.slackTable, false, [&](int, const SlackEntry& e) {
        if (e.position > 0 && e.position < beyondRoutePos)
            slacks.push_back({e.position, e.length, e.speed});
        return true;
    });
    // Maps a table index to a place in signals, counted from one so that 0 can mean not kept. If
    // the first table entry is skipped, index 3 holds 2 and leads to signals[1].
    signalOfIndex_.assign(SignalTable::capacity + 1, 0);
    walkTable(s.signalTable, false, [&](int i, const SignalEntry& e) {
        if (e.position <= 0) return true;
        signals.push_back({e.position, 0, false, false});
        signalOfIndex_[static_cast<std::size_t>(i)] = static_cast<int>(signals.size());
        return true;
    });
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
        lastAws_ = 0;
        lastPosition_ = s.trainPosition;
        samples.reserve(8192);
        for (StationCall& call : stations) {
            // A stop the train already stands at is timed by its departure, so the dwell is added:
            // booked 36000 with a dwell of 60 becomes 36060.
            if (call.stop && std::fabs(s.trainPosition - call.position) <= platformMiles) {
                call.departure = true;
                call.booked += call.dwell;
            }
        }
    }
    samples.push_back({s.trainPosition, s.trainSpeed, s.simClock});
    score = s.score;

    // Only the change into the warning counts, so one lasting many ticks gives a single event.
    if (s.awsState == aws::Warning && lastAws_ != aws::Warning)
        aws.push_back({s.trainPosition, AwsEvent::Kind::Warning});
    if (lastAws_ == aws::Warning && s.awsState == aws::Acknowledged)
        aws.push_back({s.trainPosition, AwsEvent::Kind::Acknowledged});
    if (lastAws_ == 1 && s.statusCode == status::AwsAppliedBrakes)
        aws.push_back({s.trainPosition, AwsEvent::Kind::BrakesApplied});
    lastAws_ = s.awsState;

    const int index = s.nextSignalIndex;
    if (index >= 1 && index <= SignalTable::capacity && !signalOfIndex_.empty()) {
        const int slot = signalOfIndex_[static_cast<std::size_t>(index)];
        if (slot > 0) {
            SignalSight& sight = signals[static_cast<std::size_t>(slot - 1)];
            // The aspect is kept from the first tick the signal is both next and within sight, and
            // later changes are not taken up. A signal 0.4 miles past the previous one is
            // therefore read from at most 0.4 miles, not 0.6.
            if (!sight.sighted && sight.position - s.trainPosition <= sightingMiles) {
                sight.sighted = true;
                sight.aspect = s.signalAspect;
            }
            // Once set, held stays set, even after the signal clears.
            if (s.signalAspect == aspect::Danger && s.speedMphInt == 0) sight.held = true;
        }
    }

    for (StationCall& call : stations) {
        // A time of zero or more means the call is settled, so later ticks cannot overwrite the
        // first time found.
        if (call.actual >= 0) continue;
        const bool near = std::fabs(s.trainPosition - call.position) <= platformMiles;
        bool there = false;
        if (call.departure) {
            // Where the run starts, the time that counts is the departure.
            there = s.trainSpeed > 0 || !near;
        } else if (call.stop) {
            there = near && s.speedMphInt == 0;
        } else {
            // A pass is a crossing between two ticks: 9.99 and then 10.01 passes a mark at 10.00.
            // On the first tick both positions are equal, so nothing counts as passed.
            there = lastPosition_ < call.position && s.trainPosition >= call.position;
        }
        if (there) call.actual = s.simClock;
    }
    lastPosition_ = s.trainPosition;
}

void RunLog::pointsChanged(const Game& game, int signedPoints, std::string_view reason) {
    if (points.size() >= 10000) return; // a chart cannot show more anyway
    // The reason is copied into a string of its own, since a view does not keep its text alive.
    points.push_back({game.state.trainPosition, signedPoints, std::string(reason)});
}

} // namespace vk::chart
