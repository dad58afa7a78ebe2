/*
 * Finds how to drive from a place and speed to a stand at the stop for little energy in a given
 * time. A solve works back from the stop over a grid of distance and speed, with time priced at
 * lambda, and follow() then runs the result forward for its time and energy. A search moves lambda
 * until the arrival fits the time; long sections take a rough price from a second, coarser Planner
 * first. begin() sets a plan up and step() carries it on in slices. advise() and trajectory() read
 * the last solve's tables, so they belong after a finished plan.
 */
#include "coach/Planner.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "coach/EnergyMeter.h"
#include "route/RouteQueries.h"

namespace vk::coach {

namespace {

// Marks a grid cell, or a speed between cells, from which the stop cannot be reached.
constexpr float infinite = std::numeric_limits<float>::infinity();
constexpr std::uint8_t noControl = 255;
// Below every limit by this much, as a driver keeps clear of the overspeed check.
constexpr double limitMargin = 2.0;
// Miles times mph/s to a change of v squared in mph squared: 2 x 3600.
constexpr double milesToVSquared = 7200.0;

// Acceleration times mass over this gives a force in klbf; EnergyMeter.cpp has the same figure,
// and the two should change together.
constexpr double mphPerSecondPerKlbfTonne = 9.7403;
// A step is a fifth of the full brake, so a hold may use up to 3/5 of it.
constexpr int holdBrakeSteps = 3;

// The tractive force that holds speed v on a gradient (negative: braking
// force), klbf; false when neither full power nor the planned brake can.
bool holdingForce(const TrainModel& train, double v, int gradient, double& force) {
    // The train's tables have an entry for each whole mph: 42.6 reads entry 43, and speeds past
    // the end read the last one.
    const std::size_t i =
        static_cast<std::size_t>(std::clamp(static_cast<int>(v + 0.5), 0, TrainModel::maxSpeed));
    // What resistance takes less what gravity gives: downhill the pull can outweigh the
    // resistance, and the force turns negative, which means braking.
    force =
        train.resistance[i] - gravityAcceleration(gradient) * train.mass / mphPerSecondPerKlbfTonne;
    if (force > train.tractiveForce(5, v)) return false;
    if (force < 0) {
        const double brake =
            holdBrakeSteps * train.fullBrake[i] / 5 * train.mass / mphPerSecondPerKlbfTonne;
        if (-force > brake) return false;
    }
    return true;
}

} // namespace

// Indexes 0 to 5 are the power notches and the ones after them brake steps from 1, so 7 is brake
// 2. The hold is tested first, as it would otherwise pass for a brake step.
Control controlOf(int index) {
    Control c;
    if (index == holdControl)
        c.hold = true;
    else if (index < 6)
        c.notch = static_cast<std::uint8_t>(index);
    else
        c.brake = static_cast<std::uint8_t>(index - 5);
    return c;
}

// Cuts the stretch into equal steps that end exactly on the stop. The count is rounded up and the
// step shrunk to fit: 1.02 miles at 0.05 gives 21 steps of about 0.0486. A stretch of no length or
// less still gives one short step.
Track trackOf(const SimState& state, double from, double to, double step) {
    Track t;
    const RouteQueries route(state);
    const double length = std::max(to - from, 1e-3);
    t.from = from;
    // The 1e-9 keeps a rounding error in an exact division from adding a step.
    t.steps = std::max(1, static_cast<int>(std::ceil(length / step - 1e-9)));
    t.step = length / t.steps;
    t.limit.assign(static_cast<std::size_t>(t.steps), 0.0f);
    t.gradient.assign(static_cast<std::size_t>(t.steps), 0);
    for (int i = 0; i < t.steps; ++i) {
        // Five samples, both ends of the step among them, so a lower limit that starts at the next
        // node already counts in this step.
        int lowest = state.locoMaxSpeed;
        for (int k = 0; k <= 4; ++k)
            lowest = std::min(lowest, route.limitAt(from + (i + k / 4.0) * t.step));
        // A limit of 40 is planned as 38. The floor of 5 leaves the train a speed to move at under
        // very low limits.
        t.limit[static_cast<std::size_t>(i)] =
            static_cast<float>(std::max(lowest - limitMargin, 5.0));
        // One gradient stands for the whole step, taken at its middle.
        t.gradient[static_cast<std::size_t>(i)] = route.gradientAt(from + (i + 0.5) * t.step);
    }
    return t;
}

int Planner::level(double v) const {
    const int j = static_cast<int>(std::lround(v / grid_.speedStep));
    return std::clamp(j, 0, levels_ - 1);
}

float Planner::interpolate(const std::vector<float>& table, int node, double v) const {
    const double p = v / grid_.speedStep;
    const int j0 = static_cast<int>(std::floor(p));
    if (j0 < 0) return table[static_cast<std::size_t>(node * levels_)];
    if (j0 >= levels_ - 1) {
        return j0 == levels_ - 1 && p - j0 < 1e-9
                   ? table[static_cast<std::size_t>(node * levels_ + j0)]
                   : infinite;
    }
    const float a = table[static_cast<std::size_t>(node * levels_ + j0)];
    const float b = table[static_cast<std::size_t>(node * levels_ + j0 + 1)];
    const double w = p - j0;
    // With 38 open and 39 closed, 38.4 takes the cost of 38 and 38.6 is infinite. Blending would
    // make both infinite, and a train just above its limit level would find no way on.
    if (std::isinf(a) || std::isinf(b)) {
        // Next to a speed that cannot go on: only the reachable side counts,
        // and only when the speed is all but on it.
        if (!std::isinf(a) && w <= 0.5) return a;
        if (!std::isinf(b) && w > 0.5) return b;
        return infinite;
    }
    return static_cast<float>(a + w * (b - a));
}

// What control u does to a train entering at speed v over dx miles of step i: the speed at the
// end, the time and the energy. False means the control cannot be used there, and the move may
// then be half filled in. solveRow() repeats this arithmetic for speed, so a change here must be
// made there too.
bool Planner::transition(const TrainModel& train, int i, double v, double dx, int u,
                         Move& move) const {
    const Control k = controlOf(u);
    const int last = track_.steps;
    // The step's own limit holds all through it, and the next one's from its end.
    const double nextLimit = i + 1 < last ? std::min(track_.limit[static_cast<std::size_t>(i)],
                                                     track_.limit[static_cast<std::size_t>(i + 1)])
                                          : 0;
    const int gradient = track_.gradient[static_cast<std::size_t>(i)];
    move.stops = false;
    if (k.hold) {
        double force = 0;
        // A hold cannot end in a stand, so it is barred from the last step. Below 1 mph it is
        // barred as well, since the time for the distance grows without bound as the speed nears
        // zero.
        if (i + 1 == last || v < 1 || v > nextLimit + 1e-9 ||
            !holdingForce(train, v, gradient, force))
            return false;
        move.v1 = v;
        move.seconds = 3600.0 * dx / v;
        move.kwh = std::max(force, 0.0) * dx * kwhPerKlbfMile;
        return true;
    }
    const double a = train.acceleration(k.notch, k.brake, v, gradient);
    // The acceleration at the entry speed is kept for all of dx. From 30 mph at 0.5 mph/s over
    // 0.05 mile, v squared goes from 900 to 1080, which is 32.9 mph.
    const double v2 = v * v + milesToVSquared * dx * a;
    const double f = train.tractiveForce(k.notch, v);
    // Up to half a mph left at the stop (0.25 squared mph) passes as a stand, so that the grid
    // need not hit it exactly.
    if (i + 1 == last) {
        // The last step: it must come to a stand at the stop.
        if (v2 > 0.25 || a >= 0) return false;
        // Time and energy run to the point where the speed reaches nought, not over the whole of
        // dx.
        const double d = v * v / (milesToVSquared * -a);
        move.v1 = 0;
        move.seconds = v / -a;
        move.kwh = f * d * kwhPerKlbfMile;
        move.stops = true;
        return true;
    }
    // A stand before the next node has no way on in this program, where the control changes only
    // at nodes.
    if (v2 <= 0) return false;
    move.v1 = std::sqrt(v2);
    if (move.v1 > nextLimit + 1e-9) {
        // Power up to the limit, then hold it for the rest of the step.
        double force = 0;
        // Only power from below the limit can be split this way. The brake controls have notch 0
        // too, so a train that gathers speed past the limit downhill while coasting or braking is
        // refused here.
        if (k.notch == 0 || v >= nextLimit || a <= 0 ||
            !holdingForce(train, nextLimit, gradient, force))
            return false;
        // Distance to reach the limit. From 38 to 40 mph at 0.4 mph/s it is 156 / 2880, about
        // 0.054 mile; of a 0.1 mile step the other 0.046 is held at 40.
        const double d1 = (nextLimit * nextLimit - v * v) / (milesToVSquared * a);
        move.v1 = nextLimit;
        move.seconds = 7200.0 * d1 / (v + move.v1) + 3600.0 * (dx - d1) / move.v1;
        move.kwh = (f * d1 + std::max(force, 0.0) * (dx - d1)) * kwhPerKlbfMile;
        return true;
    }
    // Distance over the mean of the two speeds, which is exact while the acceleration is constant.
    move.seconds = 7200.0 * dx / (v + move.v1);
    move.kwh = f * dx * kwhPerKlbfMile;
    return true;
}

// Levels from 0 to at least one above the highest speed needed, so interpolation there has an
// upper neighbour: a top of 58 with 1 mph levels gives 60, from 0 to 59. The present speed counts
// too, as it may be over every limit.
int Planner::levelsFor(const Track& track, double v0) const {
    float top = 0;
    for (float l : track.limit)
        top = std::max(top, l);
    return static_cast<int>(std::floor(std::max<double>(top, v0) / grid_.speedStep)) + 2;
}

void Planner::reserve(const Track& track, double v0) {
    const int levels = levelsFor(track, v0);
    const std::size_t cells =
        static_cast<std::size_t>(track.steps + 1) * static_cast<std::size_t>(levels);
    // The tables grow and never shrink. Rows are laid out by the levels of the current solve, so
    // spare room at the end does no harm.
    if (cost_.size() < cells) {
        cost_.resize(cells);
        policy_.resize(cells);
    }
    if (levelTable_.size() < static_cast<std::size_t>(levels) * 18)
        levelTable_.resize(static_cast<std::size_t>(levels) * 18);
    // The pass's own copy of the track.
    track_.limit.reserve(track.limit.size());
    track_.gradient.reserve(track.gradient.size());
}

// Sets up one solve at price lambda, in kWh a second; stepSolve() then does the work. This
// overwrites the tables of the solve before.
void Planner::beginSolve(const TrainModel& train, const Track& track, double v0, double lambda) {
    ++solves_;
    track_ = track;
    // Only the pointer is kept, and advise() uses it long after the solve, so the model must
    // outlive both.
    train_ = &train;
    nodes_ = track.steps + 1;
    lambda_ = lambda;
    solveV0_ = v0;
    levels_ = levelsFor(track, v0);
    reserve(track, v0); // done at begin() for a plan: nothing grows between its steps
    const int last = track.steps;
    // The stop: standing there costs nothing more.
    for (int j = 0; j < levels_; ++j) {
        const std::size_t c = static_cast<std::size_t>(last * levels_ + j);
        cost_[c] = j == 0 ? 0.0f : infinite;
        policy_[c] = noControl;
    }
    // Per speed level, what each control does on the level (the gradient is
    // added per node): the same arithmetic as transition(), hoisted.
    for (int j = 0; j < levels_; ++j) {
        const double v = j * grid_.speedStep;
        // The 18 numbers of a level: accelerations on the level by control, then at 9 the
        // resistance, at 10 full power, at 11 the most brake a hold may use, and from 12 the
        // tractive force of notches 0 to 5.
        double* row = &levelTable_[static_cast<std::size_t>(j) * 18];
        for (int u = 0; u < holdControl; ++u) {
            const Control k = controlOf(u);
            row[u] = train.acceleration(k.notch, k.brake, v, 0);
        }
        const std::size_t w = static_cast<std::size_t>(
            std::clamp(static_cast<int>(v + 0.5), 0, TrainModel::maxSpeed));
        row[9] = train.resistance[w];
        row[10] = train.tractiveForce(5, v);
        row[11] = holdBrakeSteps * train.fullBrake[w] / 5 * train.mass / mphPerSecondPerKlbfTonne;
        for (int n = 0; n < 6; ++n)
            row[12 + n] = train.tractiveForce(n, v);
    }
    // Rows are filled from the stop backwards, because each one reads the costs of the row after
    // it.
    row_ = last - 1;
    solving_ = true;
}

// Carries the solve on until it ends (true) or the budget of cells runs out (false). The budget is
// looked at before a row, not within it, so it may end below zero: 2000 cells with 60 levels do 34
// rows.
bool Planner::stepSolve() {
    // A row at least a step, so a plan always moves on.
    while (row_ >= 0) {
        if (budget_ <= 0) return false;
        solveRow(row_--);
        budget_ -= levels_;
    }
    // What following it from v0 gives, node to node.
    Result r = follow(*train_, solveV0_, 1);
    // The forward run is not cut into slices; it is charged as a cell a node.
    budget_ -= nodes_;
    r.lambda = lambda_;
    // follow() can still reach the stop from such a start by braking off the plan, but that is not
    // a plan the program found.
    if (std::isinf(interpolate(cost_, 0, solveV0_))) r.feasible = false;
    solved_ = r;
    solving_ = false;
    return true;
}

// Fills one row: for each speed at node i, the control with the least cost to the next node and on
// from there. The row for node i + 1 must be done already. bestControl() later weighs
// transition()'s moves against these costs, so both must reckon a move alike.
void Planner::solveRow(int i) {
    const TrainModel& train = *train_;
    const Track& track = track_;
    const double lambda = lambda_;
    const double v0 = solveV0_;
    const int last = track.steps;
    const double dx = track.step;
    const double invDv = 1.0 / grid_.speedStep;
    const double gravityForcePerAcc = train.mass / mphPerSecondPerKlbfTonne;
    const double limit = track.limit[static_cast<std::size_t>(i)];
    const double nextLimit =
        i + 1 < last
            ? std::min(limit, static_cast<double>(track.limit[static_cast<std::size_t>(i + 1)]))
            : 0;
    const double g = gravityAcceleration(track.gradient[static_cast<std::size_t>(i)]);
    const float* next = &cost_[static_cast<std::size_t>((i + 1) * levels_)];
    // Cost to go at speed w at the next node, as interpolate() gives it.
    auto togoAt = [&](double w) -> double {
        // The cast does for floor here, as no speed passed in is negative.
        const double p = w * invDv;
        const int j0 = static_cast<int>(p);
        if (j0 >= levels_ - 1) return j0 == levels_ - 1 && p - j0 < 1e-9 ? next[j0] : infinite;
        const float a = next[j0];
        const float b = next[j0 + 1];
        const double f = p - j0;
        if (std::isinf(a) || std::isinf(b)) {
            if (!std::isinf(a) && f <= 0.5) return a;
            if (!std::isinf(b) && f > 0.5) return b;
            return infinite;
        }
        return a + f * (b - a);
    };
    for (int j = 0; j < levels_; ++j) {
        const std::size_t c = static_cast<std::size_t>(i * levels_ + j);
        const double v = j * grid_.speedStep;
        // Cells skipped below stay infinite. At node 0 the speeds go one level past the present
        // one, so a start at 43.4 under a limit of 38 has both 43 and 44 to interpolate between.
        cost_[c] = infinite;
        policy_[c] = noControl;
        // No stand but at the start, and no speed over the limit but the
        // one the train has now.
        if (i > 0 ? (v > limit + 1e-9 || v < 1e-9) : v > std::max(limit, v0) + grid_.speedStep)
            continue;
        const double* row = &levelTable_[static_cast<std::size_t>(j) * 18];
        double best = infinite;
        int bestU = -1;
        for (int u = 0; u < holdControl; ++u) {
            // The gradient is one for the whole row, so adding it here saves a call to the train
            // model for every cell.
            const double a = row[u] + g;
            const double v2 = v * v + milesToVSquared * dx * a;
            const double f = u < 6 ? row[12 + u] : 0.0;
            double seconds, kwh, togo;
            if (i + 1 == last) {
                if (v2 > 0.25 || a >= 0) continue;
                seconds = v / -a;
                kwh = f * (v * v / (milesToVSquared * -a)) * kwhPerKlbfMile;
                togo = 0;
            } else {
                if (v2 <= 0) continue;
                double v1 = std::sqrt(v2);
                if (v1 > nextLimit + 1e-9) {
                    // The same refusals as in transition(): index 0 and those from 6 up are the
                    // controls without power.
                    if (u == 0 || u >= 6 || v >= nextLimit || a <= 0) continue;
                    const std::size_t w = static_cast<std::size_t>(
                        std::clamp(static_cast<int>(nextLimit + 0.5), 0, TrainModel::maxSpeed));
                    // The limit need not fall on a speed level, so its holding force is worked out
                    // here and not read from a level's row.
                    const double force = train.resistance[w] - g * gravityForcePerAcc;
                    if (force > train.tractiveForce(5, nextLimit)) continue;
                    if (force < 0 &&
                        -force > holdBrakeSteps * train.fullBrake[w] / 5 * gravityForcePerAcc)
                        continue;
                    const double d1 = (nextLimit * nextLimit - v * v) / (milesToVSquared * a);
                    v1 = nextLimit;
                    seconds = 7200.0 * d1 / (v + v1) + 3600.0 * (dx - d1) / v1;
                    kwh = (f * d1 + std::max(force, 0.0) * (dx - d1)) * kwhPerKlbfMile;
                } else {
                    seconds = 7200.0 * dx / (v + v1);
                    kwh = f * dx * kwhPerKlbfMile;
                }
                togo = togoAt(v1);
                if (std::isinf(togo)) continue;
            }
            // Lambda turns seconds into kWh: at 0.1, saving ten seconds is worth one kWh. A higher
            // price buys a faster run.
            const double total = kwh + lambda * seconds + togo;
            // On a tie the earlier control stays, so the hold, tried last, has to be strictly
            // cheaper.
            if (total < best) {
                best = total;
                bestU = u;
            }
        }
        // Hold the speed.
        if (i + 1 < last && v >= 1 && v <= nextLimit + 1e-9) {
            const double force = row[9] - g * gravityForcePerAcc;
            if (force <= row[10] && !(force < 0 && -force > row[11])) {
                const double togo = togoAt(v);
                const double total =
                    std::max(force, 0.0) * dx * kwhPerKlbfMile + lambda * 3600.0 * dx / v + togo;
                if (total < best) {
                    best = total;
                    bestU = holdControl;
                }
            }
        }
        // With no control found the cell stays infinite, and that carries back to earlier rows:
        // whatever leads only here is closed as well.
        if (bestU >= 0) {
            cost_[c] = static_cast<float>(best);
            policy_[c] = static_cast<std::uint8_t>(bestU);
        }
    }
}

// One solve in a single call; with a budget this large stepSolve() does not stop part way.
Planner::Result Planner::solve(const TrainModel& train, const Track& track, double v0,
                               double lambda) {
    beginSolve(train, track, v0, lambda);
    budget_ = std::numeric_limits<long>::max();
    stepSolve();
    return solved_;
}

Planner::~Planner() = default;

Grid gridFor(double miles) {
    // Longer sections take steps twice as long to keep the tables down: 60 miles is 1200 steps, 61
    // miles is 610.
    return miles > 60 ? Grid{0.1, 1.0} : Grid{0.05, 1.0};
}

// Merges fine steps for the rough search. The count is rounded up and the step stretched to keep
// the length: 161 steps by 4 become 41, the first made of fine steps 0 to 2 and the second of 3 to
// 6.
Track coarseTrackOf(const Track& fine, int factor) {
    Track t;
    t.from = fine.from;
    t.steps = (fine.steps + factor - 1) / factor;
    t.step = fine.step * fine.steps / t.steps;
    t.limit.assign(static_cast<std::size_t>(t.steps), 0.0f);
    t.gradient.assign(static_cast<std::size_t>(t.steps), 0);
    for (int i = 0; i < t.steps; ++i) {
        float lowest = 1e9f;
        double fall = 0; // mean of 1/N: the gradient's pull, averaged
        int n = 0;
        const int first = i * fine.steps / t.steps;
        const int end = std::max(first + 1, (i + 1) * fine.steps / t.steps);
        for (int k = first; k < end && k < fine.steps; ++k, ++n) {
            lowest = std::min(lowest, fine.limit[static_cast<std::size_t>(k)]);
            const int g = fine.gradient[static_cast<std::size_t>(k)];
            // Gradients are kept as the N of 1 in N, with 0 for level, so the Ns themselves cannot
            // be averaged. One step of 1 in 100 with three level ones has a mean of 0.0025, which
            // is 1 in 400.
            fall += g == 0 ? 0.0 : 1.0 / g;
        }
        if (i + 1 < t.steps) {
            // The next coarse step's first fine limit holds at its node too.
            lowest = std::min(lowest,
                              fine.limit[static_cast<std::size_t>(std::min(end, fine.steps - 1))]);
        }
        t.limit[static_cast<std::size_t>(i)] = lowest;
        // Opposite slopes can cancel out; anything flatter than 1 in 100,000 becomes level, which
        // also avoids dividing by zero below.
        fall = n > 0 ? fall / n : 0;
        t.gradient[static_cast<std::size_t>(i)] =
            std::fabs(fall) < 1e-5 ? 0 : static_cast<int>(std::lround(1.0 / fall));
    }
    return t;
}

// Sets up the hunt for the price; lo and hi are logarithms of lambda. A result given for an end
// saves its solve, but the one at lo must be late or not feasible, since stepSearch() does not
// test it. The track is kept by pointer and must stay in place until the search ends.
void Planner::beginSearch(const Track& track, double v0, double seconds, double lo, double hi,
                          int rounds, const Result* atLo, const Result* atHi, double closeEnough) {
    Search& s = search_;
    // The given results are copied after this reset, so they must not point into the search
    // itself.
    s = Search{};
    s.track = &track;
    s.v0 = v0;
    s.seconds = seconds;
    s.lo = lo;
    s.hi = hi;
    s.rounds = rounds;
    s.closeEnough = closeEnough;
    s.haveLo = atLo != nullptr;
    s.haveHi = atHi != nullptr;
    if (atLo) s.slow = *atLo;
    if (atHi) s.fast = *atHi;
}

// Carries the search on, true when it is done. Its place is kept in s.at: 0 and 2 start solves at
// the two ends, 5 picks the next price and 7 solves the best again, while 1, 3, 6 and 8 take up
// the finished solve.
bool Planner::stepSearch() {
    Search& s = search_;
    const TrainModel& train = *request_.train;
    for (;;) {
        // A solve under way must end before the state below reads solved_; when the budget runs
        // out, the next call comes back to this same solve.
        if (solving_ && !stepSolve()) return false;
        switch (s.at) {
        case 0:
            s.at = 2;
            if (!s.haveLo) {
                beginSolve(train, *s.track, s.v0, std::exp(s.lo));
                s.at = 1;
            }
            continue;
        case 1:
            s.slow = solved_;
            // Even the lowest price arrives in time, so there is nothing to gain from a higher
            // one.
            if (s.slow.feasible && s.slow.seconds <= s.seconds) {
                s.slow.onTime = true;
                s.best = s.slow;
                return true;
            }
            s.at = 2;
            continue;
        case 2:
            s.at = 4;
            if (!s.haveHi) {
                beginSolve(train, *s.track, s.v0, std::exp(s.hi));
                s.at = 3;
            }
            continue;
        case 3:
            s.fast = solved_;
            s.at = 4;
            continue;
        case 4:
            // Not even the highest price keeps to the time: the fastest run is the answer, marked
            // late.
            if (!s.fast.feasible || s.fast.seconds > s.seconds) {
                s.fast.onTime = false;
                s.best = s.fast;
                return true;
            }
            // The arrival time falls as the price on time rises, so a bracket
            // on log lambda closes on the least price that keeps to the time:
            // false position, with halving as the fallback.
            s.tLo = s.slow.feasible ? s.slow.seconds : 1e9;
            s.tHi = s.fast.seconds;
            s.best = s.fast;
            s.k = 0;
            s.at = 5;
            continue;
        case 5:
            // Ends after the allowed rounds, when the bracket is within about 0.1% in price, or
            // when the best arrives less than closeEnough seconds early.
            if (s.k < s.rounds && s.hi - s.lo > 1e-3 &&
                s.seconds - s.best.seconds >= s.closeEnough) {
                // With lo at -2 taking 700 s, hi at 0 taking 600 s and 640 s allowed, this tries
                // -0.8. An end that is not feasible counts as 1e9 seconds, which puts the guess
                // next to hi, and the test below then halves instead.
                double mid = s.lo + (s.hi - s.lo) * (s.tLo - s.seconds) / (s.tLo - s.tHi);
                // Every third round halves whatever the guess, and so does a guess within 5% of an
                // end, so the bracket keeps shrinking when the times curve strongly.
                if (s.k % 3 == 2 || !(mid > s.lo + 0.05 * (s.hi - s.lo)) ||
                    !(mid < s.hi - 0.05 * (s.hi - s.lo)))
                    mid = 0.5 * (s.lo + s.hi);
                s.mid = mid;
                beginSolve(train, *s.track, s.v0, std::exp(mid));
                s.at = 6;
            } else {
                s.at = 7;
            }
            continue;
        case 6: {
            const Result r = solved_;
            if (r.feasible && r.seconds <= s.seconds) {
                // hi is always a price that keeps to the time, so the last one accepted is the
                // lowest found and the best.
                s.best = r;
                s.hi = s.mid;
                s.tHi = r.seconds;
            } else {
                s.lo = s.mid;
                s.tLo = r.feasible ? r.seconds : 1e9;
            }
            ++s.k;
            s.at = 5;
            continue;
        }
        case 7:
            s.at = 9;
            // The tables end as the best's.
            if (s.best.lambda != lambda_) {
                // advise() and trajectory() use the tables together with lambda_, so when the last
                // try was not the best, the best is solved over again.
                beginSolve(train, *s.track, s.v0, s.best.lambda);
                s.at = 8;
            }
            continue;
        case 8:
            s.best = solved_;
            s.at = 9;
            continue;
        default:
            s.best.onTime = true;
            return true;
        }
    }
}

namespace {
// The fastest the train can go: a large price on time.
const double fastest = std::log(20.0);
// The search runs on the logarithm, from about -9.2 to 3.0, since the prices span more than five
// powers of ten.
const double cheapest = std::log(1e-4);
// Within a few seconds of the time is as good on a long section: a second
// solve costs more than the energy of arriving that much early.
constexpr double closeEnoughLong = 8.0;
} // namespace

void Planner::begin(const Request& request) {
    begin(*request.train, request.track, request.v0, request.seconds);
}

// Starts a plan and picks its way: as early as possible, a direct search, or a coarse search
// first. No solving is done here; that is left to step(). The train model must outlive the plan.
void Planner::begin(const TrainModel& trainModel, const Track& fromHere, double v0,
                    double seconds) {
    // Copied into tables kept from plan to plan: nothing allocated once sized.
    request_.train = &trainModel;
    request_.track = fromHere;
    request_.v0 = v0;
    request_.seconds = seconds;
    // Drops a solve left half done by an earlier plan, which stepSearch() would otherwise carry on
    // with.
    solving_ = false;
    result_ = Result{};
    const Track& track = request_.track;
    const TrainModel& train = *request_.train;
    reserve(track, v0);
    // A time that is zero, negative, infinite or not a number gives no target to search for. The
    // negated test is what catches not a number.
    const bool asEarly = !(seconds > 0) || !std::isfinite(seconds);
    if (asEarly) {
        beginSolve(train, track, v0, std::exp(fastest));
        stage_ = Stage::AsEarly;
    } else if (track.steps < 160) {
        // Under 160 steps, which is 8 miles at 0.05, full solves are cheap enough to search the
        // whole range of prices directly.
        beginSearch(track, v0, seconds, cheapest, fastest, 12);
        stage_ = Stage::Short;
    } else {
        // A long section: the price found on a coarse grid first, then closed
        // on near it on the fine one.
        if (!coarse_)
            coarse_ = std::make_unique<Planner>(Grid{grid_.step * 4, grid_.speedStep * 2});
        // Four times the step and twice the speed step leave about an eighth of the cells to a
        // solve.
        coarseTrack_ = coarseTrackOf(track, 4);
        coarse_->reserve(coarseTrack_, v0);
        // The coarse planner is driven through its search alone and never through begin(), so what
        // stepSearch() needs is set by hand here.
        coarse_->request_.train = &train;
        coarse_->solving_ = false;
        // Fewer rounds and a wide 12 seconds will do, as only the price is wanted from it.
        coarse_->beginSearch(coarseTrack_, v0, seconds, cheapest, fastest, 8, nullptr, nullptr,
                             12.0);
        stage_ = Stage::Coarse;
    }
}

// Does about this many cells of work and returns true once the plan is finished; with no plan
// under way it returns true at once. The budget is at least 1, so a call always gets something
// done.
bool Planner::step(long cells) {
    if (stage_ == Stage::Idle) return true;
    budget_ = std::max(cells, 1L);
    if (!stepPlan()) return false;
    stage_ = Stage::Idle;
    return true;
}

// Goes through the stages until the plan is done or the budget is spent. A stage that runs out
// returns false without changing stage_, so the next call enters it again.
bool Planner::stepPlan() {
    const Track& track = request_.track;
    const TrainModel& train = *request_.train;
    const double seconds = request_.seconds;
    const double v0 = request_.v0;
    for (;;) {
        switch (stage_) {
        case Stage::Idle:
            return true;
        case Stage::AsEarly:
            if (!stepSolve()) return false;
            result_ = solved_;
            result_.onTime = false;
            return true;
        case Stage::Short:
        case Stage::Final:
            if (!stepSearch()) return false;
            result_ = search_.best;
            return true;
        case Stage::Coarse: {
            // Both planners draw on the one budget: it is lent to the coarse one, and what is left
            // comes back.
            coarse_->budget_ = budget_;
            const bool done = coarse_->stepSearch();
            budget_ = coarse_->budget_;
            if (!done) return false;
            rough_ = coarse_->search_.best;
            // The coarse grid found no way through, so it gives no price to start from; the fine
            // grid is solved once at the highest price.
            if (!rough_.feasible) {
                beginSolve(train, track, v0, std::exp(fastest));
                stage_ = Stage::Fallback;
                continue;
            }
            centre_ = std::log(std::max(rough_.lambda, 1e-4));
            // Near the coarse price: a try there, then one beside it on the
            // side the time asks for, and the bracket they make.
            beginSolve(train, track, v0, std::exp(centre_));
            stage_ = Stage::Centre;
            continue;
        }
        case Stage::Fallback:
            if (!stepSolve()) return false;
            result_ = solved_;
            return true;
        case Stage::Centre: {
            if (!stepSolve()) return false;
            Result r = solved_;
            // On time and less than 8 seconds early is taken as it is, and the tables are already
            // this try's.
            if (r.feasible && r.seconds <= seconds && seconds - r.seconds < closeEnoughLong) {
                r.onTime = true;
                result_ = r;
                return true;
            }
            centreTry_ = r;
            early_ = r.feasible && r.seconds <= seconds;
            // Too early asks for a lower price and too late for a higher one; 0.4 in the logarithm
            // is a factor of about 1.5.
            other_ = early_ ? std::max(cheapest, centre_ - 0.4) : std::min(fastest, centre_ + 0.4);
            beginSolve(train, track, v0, std::exp(other_));
            stage_ = Stage::Other;
            continue;
        }
        case Stage::Other: {
            if (!stepSolve()) return false;
            const Result s = solved_;
            const bool otherOnTime = s.feasible && s.seconds <= seconds;
            // One try on time and one not means the price lies between them. The late one is
            // passed as lo and the other as hi, as stepSearch() expects.
            if (early_ != otherOnTime) {
                // Bracketed: close in between (the tables end as the best's).
                if (early_)
                    beginSearch(track, v0, seconds, other_, centre_, 4, &s, &centreTry_);
                else
                    beginSearch(track, v0, seconds, centre_, other_, 4, &centreTry_, &s);
            } else {
                // Both tries fell on the same side, so the price is outside the pair and the
                // search starts afresh over the whole range.
                beginSearch(track, v0, seconds, cheapest, fastest, 12);
            }
            stage_ = Stage::Final;
            continue;
        }
        }
    }
}

Planner::Result Planner::plan(const TrainModel& train, const Track& track, double v0,
                              double seconds) {
    begin(train, track, v0, seconds);
    while (!step(std::numeric_limits<long>::max())) {}
    return result_;
}

// Writes the speed, the energy so far and the control taken at each node from the track's start,
// and returns how many entries were filled. The three arrays must each hold capacity entries. It
// reads the tables of the last solve.
int Planner::trajectory(const TrainModel& train, double v0, float* speeds, float* kwh,
                        Control* controls, int capacity) const {
    double v = v0;
    double energy = 0;
    int n = 0;
    for (int i = 0; i < nodes_ && n < capacity; ++i, ++n) {
        speeds[n] = static_cast<float>(v);
        kwh[n] = static_cast<float>(energy);
        controls[n] = Control{};
        if (i + 1 >= nodes_) break;
        const int u = bestControl(train, i, v, track_.step);
        Move m;
        if (u < 0 || !transition(train, i, v, track_.step, u, m)) {
            // Off the tables (over a limit the grid cannot hold): the brake
            // or a creep on, integrated plainly, and the plan again after.
            const Control c = fallback(i, v);
            controls[n] = c;
            const double a = train.acceleration(c.notch, c.brake, v,
                                                track_.gradient[static_cast<std::size_t>(i)]);
            const double v2 = v * v + milesToVSquared * track_.step * a;
            if (v2 <= 0) {
                // The entry is already written, and the break skips the loop's own count.
                ++n;
                break;
            }
            energy += train.tractiveForce(c.notch, v) * track_.step * kwhPerKlbfMile;
            v = std::sqrt(v2);
            continue;
        }
        controls[n] = controlOf(u);
        energy += m.kwh;
        v = m.v1;
        // The stand at the stop gets an entry of its own, if there is room, with no control set.
        if (m.stops) {
            ++n;
            if (n < capacity) {
                speeds[n] = 0;
                kwh[n] = static_cast<float>(energy);
                controls[n] = Control{};
                ++n;
            }
            break;
        }
    }
    return n;
}

// Chooses afresh for the exact speed and the distance left to the next node, rather than reading
// the control stored for the nearest level. Returns -1 when no control has a way on.
int Planner::bestControl(const TrainModel& train, int i, double v, double toNode) const {
    int best = -1;
    double bestCost = infinite;
    // Over no distance the controls would leave the speed alike and could not be told apart.
    const double dx = std::max(toNode, 1e-4);
    for (int u = 0; u < controlCount; ++u) {
        Move m;
        if (!transition(train, i, v, dx, u, m)) continue;
        const double togo = m.stops ? 0.0 : interpolate(cost_, i + 1, m.v1);
        const double total = m.kwh + lambda_ * m.seconds + togo;
        if (total < bestCost) {
            bestCost = total;
            best = u;
        }
    }
    return best;
}

Control Planner::fallback(int i, double v) const {
    // No way on within the plan (over a limit ahead, or short of the stop):
    // the brake, or power when the train is all but standing short.
    Control c;
    // In the last step it always brakes, however slow the train, since power there could carry it
    // past the stop.
    if (v < 3 && i + 2 < nodes_)
        c.notch = 1;
    else
        c.brake = 3;
    return c;
}

// The control for a train at this mile and speed, which need not be on the plan. Before any solve
// it returns a default Control.
Control Planner::advise(double mile, double v) const {
    if (nodes_ <= 1 || train_ == nullptr) return {};
    const double offset = (mile - track_.from) / track_.step;
    // On a track from mile 10 in steps of 0.05, mile 10.12 is offset 2.4: step 2, with 0.03 mile
    // left to its end. Places before the track or past the stop count as its first or last step.
    const int i = std::clamp(static_cast<int>(std::floor(offset)), 0, nodes_ - 2);
    v = std::max(v, 0.0);
    // One step of the program from where the train is: the control that
    // costs least to the next node and on by the table.
    const int u = bestControl(*train_, i, v, (i + 1 - offset) * track_.step);
    return u >= 0 ? controlOf(u) : fallback(i, v);
}

std::size_t Planner::tableBytes() const {
    return cost_.capacity() * sizeof(float) + policy_.capacity();
}

// Drives the plan forward from v0 and adds up time and energy. With substeps of 1 the control is
// chosen once a step, as the solve reckons; more substeps choose it again within the step.
Planner::Result Planner::follow(const TrainModel& train, double v0, int substeps) const {
    Result r;
    if (nodes_ <= 1) return r;
    const double h = track_.step / std::max(substeps, 1);
    double x = track_.from;
    double v = v0;
    const double end = track_.to();
    const int last = nodes_ - 1;
    // The guard bounds the loop should rounding keep the train from getting ahead.
    for (int guard = 0; x < end - 1e-9 && guard < 4 * substeps * nodes_ + 16; ++guard) {
        const double offset = (x - track_.from) / track_.step;
        const int i = std::clamp(static_cast<int>(std::floor(offset + 1e-9)), 0, last - 1);
        const double toNode = std::max((i + 1 - offset) * track_.step, 0.0);
        // The last step is taken whole: the program's move there is the stop.
        const double dx = i + 1 == last ? toNode : std::min(h, toNode);
        // Within rounding of a node, x is set on the node itself; moving by so little might never
        // cross it.
        if (dx < 1e-9) {
            x = track_.from + (i + 1) * track_.step;
            continue;
        }
        // The control is chosen for the whole way to the node, then applied over dx only.
        const int u = bestControl(train, i, v, toNode);
        Move m;
        if (u >= 0 && transition(train, i, v, dx, u, m)) {
            r.seconds += m.seconds;
            r.energyKwh += m.kwh;
            if (m.stops) {
                x = end;
                v = 0;
                break;
            }
            x += dx;
            v = m.v1;
            continue;
        }
        // Off the plan: brake (or creep on), integrated plainly.
        const Control c = u >= 0 ? controlOf(u) : fallback(i, v);
        const int gradient = track_.gradient[static_cast<std::size_t>(i)];
        const double a = c.hold ? 0.0 : train.acceleration(c.notch, c.brake, v, gradient);
        const double v2 = v * v + milesToVSquared * dx * a;
        if (v2 <= 0) {
            // Braking to a stand: the time and distance up to that point still count, and the test
            // at the end decides whether it is near enough.
            if (a < 0) {
                const double d = v * v / (milesToVSquared * -a);
                r.seconds += v / -a;
                x += d;
            }
            break; // stands short of the stop
        }
        const double v1 = std::sqrt(v2);
        r.seconds += 7200.0 * dx / (v + v1);
        r.energyKwh += train.tractiveForce(c.notch, v) * dx * kwhPerKlbfMile;
        x += dx;
        v = v1;
    }
    // Within 0.03 mile of the stop, about 48 m, counts as reaching it.
    r.feasible = end - x < 0.03;
    return r;
}
} // namespace vk::coach
