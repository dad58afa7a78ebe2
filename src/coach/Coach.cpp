#include "coach/Coach.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "core/StateCodes.h"
#include "route/RouteQueries.h"

namespace vk::coach {

namespace {

// The planner's distance step, and where it aims short of a stop's mark.
constexpr double planStep = 0.05;
constexpr double stopAim = 0.008;
// Off the plan: this far from its speed for this many ticks.
constexpr double offPlanMph = 8;
constexpr int offPlanTicksToReplan = 3;
// Advice shorter than this is folded into what comes before it.
constexpr int shortestPhaseNodes = 4;

char kindOf(const Control& c) {
    if (c.brake > 0) return 'B';
    if (c.hold) return 'H';
    return c.notch > 0 ? 'P' : 'C';
}

const char* wordOf(char kind) {
    switch (kind) {
    case 'P':
        return "power";
    case 'H':
        return "hold";
    case 'B':
        return "brake";
    default:
        return "coast";
    }
}

} // namespace

void gameControlsFor(const Control& c, const TrainModel& train, double v, int gradient, int& notch,
                     int& brake) {
    notch = c.notch;
    brake = c.brake;
    if (!c.hold) return;
    notch = 0;
    brake = 0;
    if (train.acceleration(0, 0, v, gradient) > 0.02) {
        // Running away downhill: the lightest brake step that holds.
        double best = 1e9;
        for (int b = 1; b <= 3; ++b) {
            const double a = std::fabs(train.acceleration(0, b, v, gradient));
            if (a < best) {
                best = a;
                brake = b;
            }
        }
        return;
    }
    double best = 1e9;
    for (int n = 0; n <= 5; ++n) {
        const double a = std::fabs(train.acceleration(n, 0, v, gradient));
        if (a < best) {
            best = a;
            notch = n;
        }
    }
}

double plainDriverSeconds(const TrainModel& train, const Track& track, double v0, double clock,
                          double booked, std::vector<double>& curve, const double* signals,
                          int signalCount, int clockRate) {
    const int n = track.steps;
    if (n <= 0) return 0;
    const double dx = track.step;
    auto limitOf = [&](int i) {
        return static_cast<double>(track.limit[static_cast<std::size_t>(std::clamp(i, 0, n - 1))]);
    };
    auto decelAt = [&](int i, double v) {
        const int vi = std::clamp(static_cast<int>(v), 0, TrainModel::maxSpeed);
        const double push = std::max(
            gravityAcceleration(track.gradient[static_cast<std::size_t>(std::clamp(i, 0, n - 1))]),
            0.12);
        return std::max(0.6 * train.fullBrake[static_cast<std::size_t>(vi)] - push, 0.2);
    };
    // The braking curve: the most allowed at each node to meet all ahead.
    curve.resize(static_cast<std::size_t>(n + 1));
    curve[static_cast<std::size_t>(n)] = 0;
    for (int i = n - 1; i >= 0; --i) {
        const double after = curve[static_cast<std::size_t>(i + 1)];
        const double reach = std::sqrt(after * after + 2 * decelAt(i, after) * 3600.0 * dx);
        curve[static_cast<std::size_t>(i)] = std::min({reach, limitOf(i), limitOf(i - 1) + 2});
    }
    // The most allowed at x (miles from the track's start) on that curve.
    auto curveAt = [&](double x, double v) {
        const int i = std::clamp(static_cast<int>(x / dx), 0, n - 1);
        const double next = curve[static_cast<std::size_t>(i + 1)];
        const double toNext = std::max((i + 1) * dx - x, 0.0);
        return std::sqrt(next * next + 2 * decelAt(i, v) * 3600.0 * toNext);
    };
    // Where the limit falls within the game's approach distance ahead, or the
    // stop's lead-in begins, the clock runs in two-second ticks.
    constexpr double approachMiles = 2.1;
    auto lowerAhead = [&](int i) {
        const double here = limitOf(i);
        const int last = std::min(n - 1, i + static_cast<int>(approachMiles / dx) + 1);
        for (int k = i + 1; k <= last; ++k)
            if (limitOf(k) < here) return true;
        return false;
    };
    const int rate = std::clamp(clockRate, 1, 6);
    double x = 0;
    int nextSignal = 0;
    int notch = 0;
    double v = std::max(v0, 0.0);
    double t = 0;
    const double length = dx * n;
    for (int k = 0; k < 100000 && x < length - 0.005; ++k) {
        const int i = std::clamp(static_cast<int>(x / dx), 0, n - 1);
        // The tick the game's clock runs: a second when slow, two on the
        // approach to a stop or a lower limit, else the multiplier.
        int tick = rate;
        if (v < 25)
            tick = 1;
        else if (rate > 2 && (length - x < approachMiles || lowerAhead(i)))
            tick = 2;
        // It decides once a tick from what it sees, a tick's run ahead.
        const double lag = v * tick / 3600.0;
        double permitted = curveAt(std::min(x + lag, length), v);
        while (nextSignal < signalCount && signals[nextSignal] <= x)
            ++nextSignal;
        // A clear signal is taken as the last before a red two beyond it.
        double forSignal = std::numeric_limits<double>::infinity();
        if (nextSignal + 2 < signalCount) {
            const double d = std::max(signals[nextSignal + 2] - 0.008 - x - lag, 0.0);
            forSignal = std::sqrt(2 * decelAt(i, v) * 3600.0 * d);
            permitted = std::min(permitted, forSignal);
        }
        const double cap = limitOf(i);
        const int g = track.gradient[static_cast<std::size_t>(i)];
        double a = 0;
        if (v >= permitted - 0.5 && v > 0.2) {
            // Braking for what is ahead: along the curve, no harder.
            notch = 0;
            a = std::min(train.acceleration(0, 0, v, g), 0.0);
        } else {
            double wanted = std::min(cap, permitted - 1.5);
            const double left = length - x;
            const double secondsLeft = booked - 60.0 - (clock + t);
            if (booked > 0 && left > 1.0 && secondsLeft > 0)
                wanted = std::min(wanted, std::max(left * 3600.0 / secondsLeft / 0.85, 30.0));
            // The notch as the autopilot moves it: all the way when far
            // under, a notch a tick when close, off when well over.
            const double err = wanted - v;
            if (err > 6)
                notch = 5;
            else if (err > 1.5)
                notch = std::min(5, std::max(notch + 1, 1));
            else if (err < -2.0)
                notch = 0;
            else if (err < -0.5)
                notch = std::max(notch - 1, 0);
            // Close under a braking curve it coasts rather than power and brake.
            if (v > 5 && v > permitted - 4.0 && permitted < cap) notch = 0;
            if (v < 0.5 && err > 0.5) notch = std::max(notch, 3);
            a = train.acceleration(notch, 0, v, g);
            // Well over the limit on a falling line: a step of brake.
            if (err < -2.0 && a > 0.02) a = std::max(train.acceleration(0, 1, v, g), 0.0);
        }
        double v1 = std::max(v + a * tick, 0.0);
        v1 = std::min({v1, curveAt(std::min(x + v * tick / 3600.0, length), v), forSignal});
        // Creep the last yards rather than stand short of the mark.
        v1 = std::max(v1, 3.0);
        x += 0.5 * (v + v1) * tick / 3600.0;
        v = v1;
        t += tick;
    }
    return t;
}

void bandTextOf(const Advice& a, char* out, std::size_t size) {
    if (size == 0) return;
    if (!a.valid) {
        out[0] = '\0';
        return;
    }
    if (a.deferred) {
        std::snprintf(out, size, "Signal ahead: coast to it");
        return;
    }
    char forecast[64];
    forecastTextOf(a, forecast, sizeof forecast);
    std::snprintf(out, size, "%s  %s  %.0f/%.0f kWh", a.textView(), forecast, a.kwhSoFar,
                  a.kwhPlanned);
}

void forecastTextOf(const Advice& a, char* out, std::size_t size) {
    if (size == 0) return;
    const long f = std::isfinite(a.forecastSeconds) ? std::lround(a.forecastSeconds) : 0;
    // As early as possible can still be early: the margin is what cannot be kept.
    std::snprintf(out, size, "%ld s %s%s", f < 0 ? -f : f, f <= 0 ? "early" : "late",
                  a.onTime ? "" : ", as early as possible");
}

Coach::Coach() = default;
Coach::~Coach() = default;

bool Coach::wantsPlan(const SimState& s) const {
    const bool stopAhead = s.nextStopIndex >= 1 && s.nextStopIndex <= s.timingPointCount &&
                           s.nextStopPos - stopAim - s.trainPosition > planStep;
    if (!stopAhead || advice_.deferred) return false;
    if (!planned_) return s.trainSpeed > 0 && s.departureTime == 0 && ticksSincePlan_ > 5;
    if (s.nextStopIndex != planStopIndex_) return true;
    if (s.clockRate != planClockRate_) return true;
    if (s.timetable[s.nextStopIndex].time != bookedAt_) return true;
    return offPlanTicks_ >= offPlanTicksToReplan && ticksSincePlan_ > 10;
}

void Coach::beginPlan(const SimState& s) {
    if (plans_ == 0 || train_.mass != (s.trainMass > 0 ? s.trainMass : 1)) train_ = trainModelOf(s);
    ++plans_;
    ticksSincePlan_ = 0;
    offPlanTicks_ = 0;
    planned_ = false;
    const double from = s.trainPosition;
    const double to = s.nextStopPos - stopAim;
    const Grid grid = gridFor(to - from);
    if (grid.step != planner_.grid().step) planner_.setGrid(grid);
    const Track track = trackOf(s, from, to, grid.step);
    bookedAt_ = s.timetable[s.nextStopIndex].time;
    // What the plan leaves in hand: the margin, and a hundredth of the time
    // for the ticks and the grid (a plan followed tick by tick runs a little
    // longer than planned).
    const double left = bookedAt_ - marginSeconds - s.simClock;
    double allowed = left * 0.99;
    if (plainPace_) {
        // The plain driver's arrival from the section's first plan: re-plans
        // keep to it, so a delay on the way is made up, not passed on.
        if (plainStopIndex_ != s.nextStopIndex || plainBooked_ != bookedAt_) {
            plainStopIndex_ = s.nextStopIndex;
            plainBooked_ = bookedAt_;
            int signals = 0;
            walkTable(s.signalTable, false, [&](int, const SignalEntry& e) {
                if (e.position >= beyondRoutePos || signals >= static_cast<int>(signals_.size()))
                    return false;
                if (e.position > from)
                    signals_[static_cast<std::size_t>(signals++)] = e.position - from;
                return true;
            });
            plainArrival_ =
                s.simClock + plainPaceFactor * plainDriverSeconds(train_, track, s.trainSpeed,
                                                                  s.simClock, bookedAt_, curve_,
                                                                  signals_.data(), signals,
                                                                  s.clockRate);
        }
        allowed = (plainArrival_ - s.simClock) * 0.99;
    }
    const double v0 = std::max(s.trainSpeed, 0.0);
    planner_.begin(train_, track, v0, allowed > 0 ? allowed : 0);
    pendingFrom_ = from;
    pendingTo_ = to;
    pendingStep_ = track.step;
    pendingV0_ = v0;
}

void Coach::endPlan(const SimState& s) {
    const double from = pendingFrom_;
    const double to = pendingTo_;
    const double v0 = pendingV0_;
    const double step = pendingStep_;
    const Planner::Result& r = planner_.result();
    planStopIndex_ = s.nextStopIndex;
    planClockRate_ = s.clockRate;
    if (!r.feasible) return;
    planned_ = true;
    planTo_ = to;
    planStartClock_ = s.simClock;
    planSeconds_ = r.seconds;
    sectionKwhAtPlan_ = meter_.current().totals.tractionKwh;
    // "As early as possible" only when that is late: a plan that misses the
    // time it aimed at but still arrives before the booked time is early.
    advice_.onTime = r.onTime || s.simClock + r.seconds <= bookedAt_;
    advice_.forecastSeconds = s.simClock + r.seconds - bookedAt_;

    // The nominal run, and the advice phases along it.
    std::array<Control, 2048> controls{};
    nominalNodes_ = planner_.trajectory(train_, v0, nominalSpeed_.data(), nominalKwh_.data(),
                                        controls.data(), static_cast<int>(controls.size()));
    std::array<char, 2048> kinds{};
    for (int i = 0; i < nominalNodes_; ++i)
        kinds[static_cast<std::size_t>(i)] = kindOf(controls[static_cast<std::size_t>(i)]);
    // Short runs take the kind before them: a driver is not told to change
    // every few hundred yards.
    for (int i = 0; i < nominalNodes_;) {
        int j = i;
        while (j < nominalNodes_ &&
               kinds[static_cast<std::size_t>(j)] == kinds[static_cast<std::size_t>(i)])
            ++j;
        if (i > 0 && j - i < shortestPhaseNodes && j < nominalNodes_ - 1) {
            for (int k = i; k < j; ++k)
                kinds[static_cast<std::size_t>(k)] = kinds[static_cast<std::size_t>(i - 1)];
        }
        i = j;
    }
    phaseCount_ = 0;
    for (int i = 0; i < nominalNodes_ && phaseCount_ < maxPhases;) {
        int j = i;
        while (j < nominalNodes_ &&
               kinds[static_cast<std::size_t>(j)] == kinds[static_cast<std::size_t>(i)])
            ++j;
        // The last phase there is room for runs to the stop.
        if (phaseCount_ == maxPhases - 1) j = nominalNodes_;
        Phase& p = phases_[static_cast<std::size_t>(phaseCount_++)];
        p.kind = kinds[static_cast<std::size_t>(i)];
        p.from = from + i * step;
        p.to = from + j * step;
        p.notch = controls[static_cast<std::size_t>(i)].notch;
        p.speedAtEnd = nominalSpeed_[static_cast<std::size_t>(std::min(j, nominalNodes_ - 1))];
        i = j;
    }
    phase_ = -1;
    changed_ = true;
}

void Coach::describe(const SimState& s) {
    const double x = s.trainPosition;
    int p = std::max(phase_, 0);
    while (p + 1 < phaseCount_ && x >= phases_[static_cast<std::size_t>(p)].to)
        ++p;
    const int node = std::clamp(static_cast<int>((x - phases_[0].from) / planner_.track().step), 0,
                                std::max(nominalNodes_ - 1, 0));
    advice_.kwhSoFar = meter_.current().totals.tractionKwh;
    advice_.kwhPlanned = sectionKwhAtPlan_ + nominalKwh_[static_cast<std::size_t>(node)];
    if (p == phase_) return;
    phase_ = p;
    changed_ = true;
    const Phase& now = phases_[static_cast<std::size_t>(p)];
    const bool last = p + 1 >= phaseCount_ && now.to >= planTo_ - 2 * planner_.track().step;
    const char* then = last ? "stop"
                       : p + 1 >= phaseCount_
                           ? "see"
                           : wordOf(phases_[static_cast<std::size_t>(p + 1)].kind);
    const int speed = static_cast<int>(std::lround(now.speedAtEnd));
    char* out = advice_.text.data();
    const std::size_t size = advice_.text.size();
    switch (now.kind) {
    case 'P':
        std::snprintf(out, size, "Power to %d until mile %.1f, then %s", speed, now.to, then);
        break;
    case 'H':
        std::snprintf(out, size, "Hold %d until mile %.1f, then %s", speed, now.to, then);
        break;
    case 'B':
        if (last)
            std::snprintf(out, size, "Brake to stop at mile %.1f", planTo_);
        else
            std::snprintf(out, size, "Brake to %d by mile %.1f, then %s", speed, now.to, then);
        break;
    default:
        std::snprintf(out, size, "Coast until mile %.1f, then %s", now.to, then);
        break;
    }
}

bool Coach::observe(const SimState& s, long cells) {
    if (pending_) {
        // A tick that was not finished: the plan it began is dropped
        // whole, so this tick is seen as the coach would see it afresh.
        pending_ = false;
    }
    meter_.observe(s);
    changed_ = false;
    ++ticksSincePlan_;

    // A signal at caution or danger: the plan does not know what it hides,
    // so the driver drives to it; once clear again, a fresh plan.
    const bool restrictive = s.signalAspect >= aspect::DoubleYellow;
    if (restrictive != advice_.deferred) {
        advice_.deferred = restrictive;
        changed_ = true;
        if (!restrictive) planned_ = false;
    }
    // Arrived, or the stop passed: the section is over.
    if (planned_ && s.nextStopIndex != planStopIndex_) planned_ = false;
    if (planned_ && s.trainSpeed == 0 && std::fabs(s.trainPosition - planTo_) < 0.05)
        planned_ = false;

    if (wantsPlan(s)) {
        beginPlan(s);
        if (!planner_.step(cells)) {
            pending_ = true;
            return false;
        }
        endPlan(s);
    }
    afterPlan(s);
    return true;
}

bool Coach::finish(const SimState& s, long cells) {
    if (!pending_) return true;
    if (!planner_.step(cells)) return false;
    pending_ = false;
    endPlan(s);
    afterPlan(s);
    return true;
}

void Coach::afterPlan(const SimState& s) {
    if (!planned_) {
        if (advice_.valid) {
            advice_.valid = false;
            changed_ = true;
        }
        lastSpeed_ = s.trainSpeed;
        return;
    }
    if (!advice_.valid) changed_ = true;
    advice_.valid = true;

    const Control c = planner_.advise(s.trainPosition, s.trainSpeed);
    advice_.braking = c.brake > 0;
    gameControlsFor(c, train_, std::max(s.trainSpeed, 0.0), s.currentGradient, advice_.notch,
                    advice_.brake);
    const int node =
        std::clamp(static_cast<int>((s.trainPosition - phases_[0].from) / planner_.track().step), 0,
                   std::max(nominalNodes_ - 1, 0));
    if (std::fabs(s.trainSpeed - nominalSpeed_[static_cast<std::size_t>(node)]) > offPlanMph)
        ++offPlanTicks_;
    else
        offPlanTicks_ = 0;
    describe(s);
    lastSpeed_ = s.trainSpeed;
}

} // namespace vk::coach
