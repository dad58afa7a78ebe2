/*
 * Plans each section as the train sets off and sets the result beside the energy driven. Each tick
 * goes to the meter first, then decides whether plan must run; plan stores speed points and
 * energy, and trace pairs those energies with the meter's sections by number.
 */
#include "chart/PlanLog.h"

#include <algorithm>

#include "coach/Coach.h"

namespace vk::chart {

namespace {

// As the coach plans: short of the stop's mark by this much, and a
// hundredth of the time left in hand besides its margin.
constexpr double stopAim = 0.008;
constexpr double timeKept = 0.99;
// A plan's run that ends this far short of its stop has ended early.
constexpr double shortBy = 0.2;

} // namespace

void PlanLog::afterDrivingChecks(const Game& game) {
    const SimState& s = game.state;
    // Must come before plan, which reads the meter's section count and current totals.
    meter_.observe(s);
    const bool stopAhead = s.nextStopIndex >= 1 && s.nextStopIndex <= s.timingPointCount &&
                           s.nextStopPos - stopAim - s.trainPosition > 0.06;
    // Once a section, as the train moves off towards its stop.
    if (!stopAhead || s.trainSpeed <= 0 || s.departureTime != 0) return;
    // plannedStop_ starts at 0 and a stop ahead is at least 1, so the first departure gets a plan.
    if (s.nextStopIndex != plannedStop_)
        plan(s, false);
    else if (planEnd_ < planStop_ - shortBy && s.trainPosition >= planEnd_)
        plan(s, true);
}

void PlanLog::plan(const SimState& s, bool continuing) {
    plannedStop_ = s.nextStopIndex;
    train_ = coach::trainModelOf(s);
    const double from = s.trainPosition;
    const double to = s.nextStopPos - stopAim;
    // Both ends are set before the plan can fail. Being equal, they stop a failed plan from being
    // tried again on each tick.
    planStop_ = to;
    planEnd_ = to; // until a run is made
    const coach::Grid grid = coach::gridFor(to - from);
    if (grid.step != planner_.grid().step) planner_.setGrid(grid);
    const coach::Track track = coach::trackOf(s, from, to, grid.step);
    const double left =
        s.timetable[s.nextStopIndex].time - coach::Coach::marginSeconds - s.simClock;
    const double v0 = std::max(s.trainSpeed, 0.0);
    // With 600 seconds left the planner gets 594; a train already late passes 0, not a negative
    // time.
    const coach::Planner::Result r =
        planner_.plan(train_, track, v0, left > 0 ? left * timeKept : 0);
    if (!r.feasible) return;
    const int capacity = track.steps + 2;
    std::vector<float> speeds(static_cast<std::size_t>(capacity));
    std::vector<float> kwh(static_cast<std::size_t>(capacity));
    std::vector<coach::Control> controls(static_cast<std::size_t>(capacity));
    const int n =
        planner_.trajectory(train_, v0, speeds.data(), kwh.data(), controls.data(), capacity);
    if (n < 1) return;
    std::vector<PlanPoint> run;
    run.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        run.push_back({std::min(from + i * track.step, to), speeds[static_cast<std::size_t>(i)]});
    planEnd_ = run.back().position;
    speeds_.push_back(std::move(run));
    // The last point's figure is taken as the energy of the whole run.
    const double kwhOfRun = kwh[static_cast<std::size_t>(n - 1)];
    // A continued plan adds to its section's figure: 200 kWh and then 150 make 350. A new entry
    // starts from what the section has already used, so that planned and driven energy cover the
    // same stretch.
    if (continuing && !plannedKwh_.empty() && plannedKwh_.back().section == meter_.sectionCount())
        plannedKwh_.back().kwh += kwhOfRun;
    else
        plannedKwh_.push_back(
            {meter_.sectionCount(), meter_.current().totals.tractionKwh + kwhOfRun});
}

PlanTrace PlanLog::trace() const {
    PlanTrace t;
    t.speeds = speeds_;
    for (int i = 1; i <= meter_.sectionCount(); ++i) {
        const coach::EnergySection& sec = meter_.section(i);
        SectionEnergy e;
        e.from = sec.fromMile;
        e.to = sec.toMile;
        e.drivenKwh = sec.totals.tractionKwh;
        // Sections without a matching entry keep -1; if several match, the last one counts.
        for (const Planned& p : plannedKwh_)
            if (p.section == i) e.plannedKwh = p.kwh;
        t.sections.push_back(e);
    }
    return t;
}

} // namespace vk::chart
