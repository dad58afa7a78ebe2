/*
 * Records a run while it happens, from hooks that read the game state and append to the lists of
 * the debrief. Each hook passes its event to the chart before noting it here. The tick hook also
 * feeds the energy coach and gathers the stretches that used more than its plan. Reaching a stop
 * opens it and leaving closes it; points given in between, or after the end, are filed as
 * judgements. finish() comes last, as it draws up the energy tables from the running totals and
 * settles score and rating.
 */
#include "debrief/DebriefLog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "assessment/Report.h"
#include "core/StateCodes.h"
#include "core/TrainStatus.h"
#include "debrief/PointsNotice.h"
#include "display/StatusPanel.h"
#include "route/RouteState.h"

namespace vk::debrief {

namespace {

// More than any run can make; a damaged or endless one stops growing here.
constexpr std::size_t maxEntries = 20000;

// Only blanks are removed, such as those that pad the status texts; a text of nothing else becomes
// empty.
std::string trimmed(std::string_view text) {
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    return std::string(text);
}

} // namespace

// The small addition keeps a clock that rounding left just short of a second from showing the one
// before: 35999.9999999 gives 10:00:00. Times wrap at a day, so -10 gives 23:59:50.
std::string clockText(double seconds) {
    long whole = static_cast<long>(std::floor(seconds + 1e-6));
    whole %= 86400;
    if (whole < 0) whole += 86400;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02ld:%02ld:%02ld", whole / 3600, whole / 60 % 60,
                  whole % 60);
    return buffer;
}

DebriefLog::DebriefLog()
    : coach_(std::make_unique<coach::Coach>()), planner_(std::make_unique<coach::Planner>()) {}
// Deleting through the unique_ptrs needs the full types of Coach and Planner, which are known
// here.
DebriefLog::~DebriefLog() = default;

// The coach must see the tick before its meter and advice are read. lastPlans_, lastGap_ and
// gapKnown_ describe the tick before until the last lines, so they have to be set at the end.
void DebriefLog::watchEnergy(const SimState& s) {
    coach_->observe(s);
    const coach::EnergyMeter& meter = coach_->meter();
    const coach::Advice& advice = coach_->advice();
    const int section = meter.sectionCount();
    // Sections count from 1 but are stored from index 0. New places hold -1, meaning no plan.
    if (section >= 1) {
        if (plannedOfSection_.size() < static_cast<std::size_t>(section))
            plannedOfSection_.resize(static_cast<std::size_t>(section), -1);
        // The coach's first plan of a section: the same least-energy plan
        // from here to the stop, kept whole (its later plans start again
        // from where the run had got to).
        if (advice.valid && plannedSection_ != section && coach_->plans() != lastPlans_ &&
            s.nextStopPos > s.trainPosition) {
            // Marked before the result is known, so a section whose plan proves infeasible is not
            // tried again and stays at -1.
            plannedSection_ = section;
            const double to = s.nextStopPos;
            const coach::Grid grid = coach::gridFor(to - s.trainPosition);
            planner_->setGrid(grid);
            const coach::Track track = coach::trackOf(s, s.trainPosition, to, grid.step);
            // The time left to the booked arrival, less the coach's margin. The planner gets 99
            // percent of it, 198 of 200 seconds; a train already late passes 0.
            const double left =
                s.timetable[s.nextStopIndex].time - coach::Coach::marginSeconds - s.simClock;
            const coach::Planner::Result r =
                planner_->plan(coach::trainModelOf(s), track, std::max(s.trainSpeed, 0.0),
                               left > 0 ? left * 0.99 : 0);
            // Energy already used in the section is added, so the figure covers the section from
            // its start: 3 kWh used and 40 planned make 43.
            if (r.feasible)
                plannedOfSection_[static_cast<std::size_t>(section - 1)] =
                    meter.current().totals.tractionKwh + r.energyKwh;
        }
    }
    // The energy used beyond the plan, tick by tick, while the same plan stands.
    const bool same = advice.valid && coach_->plans() == lastPlans_;
    const double gap = advice.kwhSoFar - advice.kwhPlanned;
    const double step = same && gapKnown_ ? gap - lastGap_ : 0;
    auto close = [this] {
        if (open_.extraKwh > 0) moments_.push_back(open_);
        open_ = CostlyMoment{};
        openWorst_ = 0;
    };
    // A stretch lasts while the gap grows at every tick. A gap going from 1.20 to 1.25 adds 0.05;
    // the first tick without growth closes it.
    if (step > 1e-6) {
        if (open_.extraKwh <= 0) {
            open_.clock = s.simClock;
            open_.fromMile = s.trainPosition;
        }
        open_.toMile = s.trainPosition;
        open_.extraKwh += step;
        // The controls and the advice kept are those of the tick that cost most, not of the first
        // one.
        if (step > openWorst_) {
            openWorst_ = step;
            open_.notch = s.powerNotch;
            open_.brake = s.brakeStep;
            open_.planned = advice.textView();
        }
    } else {
        close();
    }
    // Three are enough, because finish() reports no more.
    if (moments_.size() > 4000) { // keep the costliest only
        std::sort(
            moments_.begin(), moments_.end(),
            [](const CostlyMoment& a, const CostlyMoment& b) { return a.extraKwh > b.extraKwh; });
        moments_.resize(3);
    }
    lastPlans_ = advice.valid ? coach_->plans() : -1;
    lastGap_ = gap;
    gapKnown_ = advice.valid;
}

// A warning's start and its answer must both be timed here, or their difference would mix two
// clocks.
double DebriefLog::reactionNow(const SimState& s) const {
    return reactionClock_ ? reactionClock_() : s.simClock;
}

std::string DebriefLog::whereOf(const SimState& s) const {
    std::string where = placeOf(s).str();
    const std::string place = trimmed(s.currentLocationName.view());
    // The location name is added only if the place text does not contain it already.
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
    // Only the first call fills in the heading and the stops; a repeated start reaches the chart
    // alone.
    if (started) return;
    started = true;
    service = trimmed(s.headcode.view());
    const std::string title = trimmed(s.serviceTitle.view());
    if (!title.empty()) service += " " + title;
    power = s.locoType == locoTypeHst ? "HST" : "Class 47";
    locomotive = trimmed(s.locoNumber.view());
    startClock = s.simClock;
    endClock = s.simClock;
    // Points given before this call are taken back out, so the start score precedes every listed
    // change: 95 with -5 listed gives 100.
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
        // The first stop found is the start. It gets no booked arrival, which is how later code
        // recognises it, and falls back on time plus dwell when no departure time is set.
        if (stops.empty()) {
            startStation = stop.name;
            stop.bookedDeparture = s.departureTime != 0 ? s.departureTime : t.time + t.dwell;
        } else {
            stop.bookedArrival = t.time;
            stop.bookedDeparture = t.time + t.dwell;
        }
        // Both lists grow together, so a place in stopIndex_ is also the place in stops.
        stops.push_back(stop);
        stopIndex_.push_back(i);
    }
    // Nothing is booked to leave the last stop. A single stop is the start and keeps its
    // departure.
    if (stops.size() > 1) stops.back().bookedDeparture = -1;
}

void DebriefLog::afterDrivingChecks(const Game& game) {
    chart.afterDrivingChecks(game);
    const SimState& s = game.state;
    watchEnergy(s);
    endClock = s.simClock;
    scoreBeforeRating = s.score;

    // The message of the tick a change was made in.
    if (awaitingShown_ < points.size()) {
        std::string shown = trimmed(trainStatus(s.statusCode).text);
        if (s.displayMode != message::Running && s.displayMode != message::TimingPoint) {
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

    // The start's departure is the first tick with any speed.
    if (!departedStart_ && !stops.empty() && stops.front().bookedArrival < 0 && s.trainSpeed > 0) {
        departedStart_ = true;
        stops.front().departed = s.simClock;
    }

    // Only the change into the warning adds an entry, so one that sounds for many ticks is listed
    // once.
    if (s.awsState == aws::Warning && lastAws_ != aws::Warning && aws.size() < maxEntries) {
        aws.push_back({s.simClock, s.trainPosition, -1, false});
        awsStart_ = reactionNow(s);
    }
    if (lastAws_ == 1 && !aws.empty()) {
        if (s.awsState == aws::Acknowledged && aws.back().reaction < 0)
            aws.back().reaction = reactionNow(s) - awsStart_;
        if (s.statusCode == status::AwsAppliedBrakes) aws.back().brakesApplied = true;
    }
    // Set after the tests above, which need the state of the tick before.
    lastAws_ = s.awsState;

    const bool over = s.lineSpeed > 0 && s.speedMphInt > s.lineSpeed;
    if (over) {
        // A new limit while still too fast opens a new stretch, so each entry has one limit.
        if (!overNow_ || overSpeeds.empty() || overSpeeds.back().limit != s.lineSpeed) {
            if (overSpeeds.size() < maxEntries)
                overSpeeds.push_back(
                    {s.lineSpeed, s.trainPosition, s.trainPosition, s.simClock, s.speedMphInt});
        } else {
            OverSpeed& o = overSpeeds.back();
            o.toMile = s.trainPosition;
            // Only a higher speed moves the clock, which so keeps the first moment of the top
            // speed.
            if (s.speedMphInt > o.top) {
                o.top = s.speedMphInt;
                o.clock = s.simClock;
            }
        }
    }
    overNow_ = over;
}

// The score in the state must already include the change, as it is stored as the score after it.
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
    // An open stop takes the judgement even if the run has ended. The flag also bars a replay
    // command and a later display text.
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

// A reason set here rules out a rating in finish().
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
        // The first arrival stands, even if the stop is reported again.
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
    // Cleared even for a point that is not listed, so later points are not credited to the old
    // stop.
    openStop_ = -1;
}

void DebriefLog::runEnded(const Game& game) {
    chart.runEnded(game);
    ended = true;
    endClock = game.state.simClock;
    // finish() reads the score again later, and the difference is shown as the effect of the
    // rating.
    scoreBeforeRating = game.state.score;
}

void DebriefLog::finish(const SimState& s) {
    const coach::EnergyMeter& meter = coach_->meter();
    tractionKwh = meter.run().tractionKwh;
    fuelLitres = meter.run().fuelLitres();
    // Picks the nearest stop less than a mile away; failing that, the text reads like "mile
    // 12.40".
    auto stationNear = [this](double mile) {
        std::string name;
        double best = 1.0;
        for (const StopEntry& st : stops)
            if (std::fabs(st.mile - mile) < best) {
                best = std::fabs(st.mile - mile);
                name = st.name;
            }
        if (!name.empty()) return name;
        char text[32];
        std::snprintf(text, sizeof text, "mile %.2f", mile);
        return std::string(text);
    };
    energy.clear();
    for (int i = 1; i <= meter.sectionCount(); ++i) {
        const coach::EnergySection& sec = meter.section(i);
        EnergyEntry e;
        e.fromMile = sec.fromMile;
        e.toMile = sec.toMile;
        e.from = stationNear(sec.fromMile);
        e.to = stationNear(sec.toMile);
        e.kwh = sec.totals.tractionKwh;
        e.fuelLitres = sec.totals.fuelLitres();
        // A section the run did not finish is not held to a plan to its stop.
        if (sec.stopIndex != 0 && static_cast<std::size_t>(i) <= plannedOfSection_.size())
            e.plannedKwh = plannedOfSection_[static_cast<std::size_t>(i - 1)];
        energy.push_back(e);
    }
    // Works on a copy, with a stretch still open at the end included, so a second call counts
    // nothing twice.
    std::vector<CostlyMoment> all = moments_;
    if (open_.extraKwh > 0) all.push_back(open_);
    std::stable_sort(all.begin(), all.end(), [](const CostlyMoment& a, const CostlyMoment& b) {
        return a.extraKwh > b.extraKwh;
    });
    if (all.size() > 3) all.resize(3);
    costliest = all;
    finalScore = s.score;
    chart.score = s.score;
    rated = ended && breachReason.empty() && s.quitRequested && s.trainPosition >= 0.5 &&
            s.currentStopIndex != 1;
    // The word comes from the score before the rating, not from finalScore.
    if (rated) ratingWord = std::string(rateScore(scoreBeforeRating).word);
}

} // namespace vk::debrief
