#pragma once

#include <array>
#include <limits>
#include <memory>
#include <vector>

#include "coach/EnergyMeter.h"
#include "coach/Planner.h"
#include "core/SimState.h"

namespace vk::coach {

// What the coach tells the driver now.
struct Advice {
    bool valid = false;    // a plan stands (a section under way)
    bool deferred = false; // a signal shows caution or danger: coast to it
    int notch = 0;         // the controller positions the plan asks for now
    int brake = 0;
    bool braking = false;        // the plan brakes here (not to hold the speed)
    std::array<char, 96> text{}; // "Power to 85 until mile 14.2, then coast"
    double forecastSeconds = 0;  // at the next stop if followed: + late, - early
    double kwhSoFar = 0;         // this section's traction energy so far
    double kwhPlanned = 0;       // what the plan expected by here
    bool onTime = true;          // false: "as early as possible"
    const char* textView() const { return text.data(); }
};

// The driver's coach: plans each section to the next stop with the least
// traction energy that keeps the booked time (less a margin), re-plans when
// the run leaves the plan, and gives the advice for each tick. It reads the
// state and writes nothing to it; its forward runs use neutral outcomes.
class Coach {
public:
    // Seconds the plan keeps in hand before the booked arrival.
    static constexpr double marginSeconds = 75;
    // The plain driver's time is stretched by this much: it is a little
    // quicker than the plain autopilot it stands for (notches ramp, signals).
    static constexpr double plainPaceFactor = 1.0;

    // Plan to arrive when a plain driver would (plainDriverSeconds) where that
    // is later than the booked time less the margin: the eco autopilot's
    // pace, which must only be no later than the plain autopilot's.
    void setPlainDriverPace(bool on) { plainPace_ = on; }

    Coach();
    ~Coach();
    static constexpr long wholeTick = std::numeric_limits<long>::max();

    // The tick just done (after its driving checks). A plan the tick asks for
    // is worked on for about `cells` cells of the planner (Planner::step);
    // when that does not finish it, observe() returns false and the tick is
    // finished by finish(state, cells) with the same state, called until it
    // returns true, before the next tick is observed. Whatever the slices,
    // the coach says the same as with the whole tick at once (the default).
    bool observe(const SimState& state, long cells = wholeTick);
    bool finish(const SimState& state, long cells);
    // A tick's plan is under way (finish() has more to do).
    bool busy() const { return pending_; }
    const Advice& advice() const { return advice_; }
    // The advice's text or forecast moved on this tick.
    bool changed() const { return changed_; }
    int plans() const { return plans_; }
    const EnergyMeter& meter() const { return meter_; }
    const Planner& planner() const { return planner_; }

private:
    struct Phase {
        double from = 0, to = 0; // miles
        char kind = 'C';         // P power, H hold, C coast, B brake
        int notch = 0;
        double speedAtEnd = 0;
    };
    static constexpr int maxPhases = 256;

    bool wantsPlan(const SimState& s) const;
    void beginPlan(const SimState& s);
    void endPlan(const SimState& s);
    void afterPlan(const SimState& s);
    void describe(const SimState& s);

    Planner planner_;
    TrainModel train_;
    EnergyMeter meter_;
    Advice advice_;
    bool changed_ = false;
    int plans_ = 0;

    bool plainPace_ = false;
    int plainStopIndex_ = 0;
    double plainBooked_ = 0;
    double plainArrival_ = 0;
    std::vector<double> curve_;
    std::array<double, 320> signals_{};
    bool planned_ = false;
    double planTo_ = 0;   // the stop's mile
    double bookedAt_ = 0; // the booked arrival the plan keeps to
    double planStartClock_ = 0;
    double planSeconds_ = 0;
    int planClockRate_ = 0;
    int planStopIndex_ = 0;
    double sectionKwhAtPlan_ = 0;
    std::array<float, 2048> nominalSpeed_{}; // per node of the plan's track
    std::array<float, 2048> nominalKwh_{};
    int nominalNodes_ = 0;
    std::array<Phase, maxPhases> phases_{};
    int phaseCount_ = 0;
    int phase_ = -1;
    double lastSpeed_ = 0;
    int offPlanTicks_ = 0;
    int ticksSincePlan_ = 1 << 20;
    // The plan under way (sliced ticks).
    bool pending_ = false;
    double pendingFrom_ = 0, pendingTo_ = 0, pendingStep_ = 0, pendingV0_ = 0;
};

// Seconds a plain driver takes from v0 at the track's start to stand at its
// end, driving as the plain autopilot does: one decision a tick of the
// game's clock (a second under 25 mph, two on the approach to a stop or a
// lower limit, else `clockRate`), full power when far under the limit (the
// track's, already under the boards), a notch a tick when close, off when
// over; braking at 60% of the full rate for what is lower ahead, seen a
// tick's run ahead; and no faster than arrives a minute before `booked` (a
// clock time; <= 0 none) while more than a mile is left. Green beyond sight.
// It plans to stop two signals beyond the next one (`signals`: miles from the
// track's start, in order), so it is held back where signals are close.
// `curve` is scratch (kept by the caller so a plan allocates nothing once sized).
double plainDriverSeconds(const TrainModel& train, const Track& track, double v0, double clock,
                          double booked, std::vector<double>& curve, const double* signals,
                          int signalCount, int clockRate = 1);

// The forecast at the next stop in the coach's words, the same in the band
// and the runner's log: "35 s early", "12 s late, as early as possible".
void forecastTextOf(const Advice& advice, char* out, std::size_t size);

// The advice as one line of the band (at most `size` - 1 characters):
// "Power to 85 until mile 14.2, then coast  35 s early  120/118 kWh".
void bandTextOf(const Advice& advice, char* out, std::size_t size);

// The game's controller positions for a control at speed v on a gradient:
// holding picks the notch (or brake step) nearest to no acceleration.
void gameControlsFor(const Control& c, const TrainModel& train, double v, int gradient, int& notch,
                     int& brake);

} // namespace vk::coach
