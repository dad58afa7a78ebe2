#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "coach/TrainModel.h"
#include "core/SimState.h"

namespace vk::coach {

// A control the planner may choose: a notch (brake off) or a brake step
// (power off), or holding the speed. Brake steps stop at 3, the braking a driver plans on; the
// heavier steps are for what the plan does not know (a signal).
struct Control {
    std::uint8_t notch = 0;
    std::uint8_t brake = 0;
    bool hold = false; // keep the speed: the notch or brake the line asks for
};
inline constexpr int controlCount = 10; // notches 0-5, brake steps 1-3, hold
inline constexpr int holdControl = 9;
Control controlOf(int index);

// The line from here to the next stop as the planner sees it, in equal
// steps: the most it may do over each step (limits, slacks, the
// locomotive's top speed, less a margin) and the gradient there.
struct Track {
    double from = 0;           // miles
    double step = 0;           // miles
    int steps = 0;             // nodes 0..steps; the stop at node `steps`
    std::vector<float> limit;  // per step, mph
    std::vector<int> gradient; // per step
    double to() const { return from + step * steps; }
};

// The track from `from` to the stop at `to` from the route tables.
Track trackOf(const SimState& state, double from, double to, double step);

// Grid sizes for the dynamic program.
struct Grid {
    double step = 0.05;     // miles between nodes
    double speedStep = 1.0; // mph between speed levels
};

// The grid for a section of this length: a long run between stops plans in
// steps twice as long, which costs it less than half a percent of energy
// and keeps the plan of the longest section within a frame or three.
Grid gridFor(double miles);

// The least-energy plan to the stop: a dynamic program over distance and
// speed that minimises traction energy plus lambda x time, with lambda
// searched so the stop is reached no later than the time allowed (or, where
// it cannot be, as early as the train can). Its tables are sized once; a
// plan allocates nothing once the planner has planned a section as long.
class Planner {
public:
    // Cost-to-go, time-to-go and the control at a node and speed level.
    struct Result {
        bool feasible = false; // a way to the stop exists at all
        bool onTime = false;   // within the time allowed
        double lambda = 0;     // kWh a second
        double energyKwh = 0;  // of the plan from the start state
        double seconds = 0;    // of the plan from the start state
    };

    explicit Planner(Grid grid = {}) : grid_(grid) {}
    // A new grid for the plans to come (the coarse search keeps its ratio).
    void setGrid(Grid grid) {
        grid_ = grid;
        coarse_.reset();
    }
    ~Planner();

    // What to plan: from speed v0 at the track's start, with `seconds`
    // allowed (<= 0 or infinite: as early as possible). The train is kept by
    // reference for advice: it must outlive the plan.
    struct Request {
        const TrainModel* train = nullptr;
        Track track;
        double v0 = 0;
        double seconds = 0;
    };

    // A plan in slices: begin() takes the request (copied, and the tables
    // sized for it here, so nothing grows between steps), each step() does about `cells` cells of
    // the program (node x speed level; whole rows, at least one) and says whether the plan is done;
    // result() is the plan's once it is. The slices give the same plan, bit for bit, as one call.
    // While a plan is under way the tables are half made: advise() and trajectory() wait for it to
    // be done.
    void begin(const Request& request);
    void begin(const TrainModel& train, const Track& track, double v0, double seconds);
    bool step(long cells);
    bool planning() const { return stage_ != Stage::Idle; }
    const Result& result() const { return result_; }

    // The plan in one call: begin, then step until done.
    Result plan(const TrainModel& train, const Track& track, double v0, double seconds);
    // One pass of the program at a given lambda; the result from v0 (not
    // while a plan in slices is under way: it would take its tables).
    Result solve(const TrainModel& train, const Track& track, double v0, double lambda);

    // The plan's control at a mile and speed (the nearest node and level).
    Control advise(double mile, double v) const;
    // The speed the plan has at a mile, from its start state.
    bool planned() const { return nodes_ > 0; }
    const Track& track() const { return track_; }
    const Grid& grid() const { return grid_; }
    std::size_t tableBytes() const;
    // Passes of the program so far, the coarse ones of a long section included.
    int finePasses() const { return solves_; }
    int solves() const { return solves_ + (coarse_ ? coarse_->solves() : 0); }

    // The plan node by node from v0 at its start: at each node the speed,
    // the traction energy so far and the control it leaves the node with.
    // Returns the nodes written (at most capacity).
    int trajectory(const TrainModel& train, double v0, float* speeds, float* kwh, Control* controls,
                   int capacity) const;

    // The plan driven from its start in fine steps (substeps a step): the
    // energy and time the continuous model gives for following it.
    Result follow(const TrainModel& train, double v0, int substeps) const;

private:
    // One step of the program: from speed v at node i over dx miles with
    // control u. False where it cannot be done within the limits.
    struct Move {
        double v1 = 0;
        double seconds = 0;
        double kwh = 0;
        bool stops = false; // comes to a stand at the stop within the step
    };
    bool transition(const TrainModel& train, int i, double v, double dx, int u, Move& move) const;

    // The search for the least price on time that keeps to the time allowed,
    // as a machine that stops wherever a pass of the program is not done.
    struct Search {
        int at = 0; // where it goes on
        const Track* track = nullptr;
        double v0 = 0, seconds = 0, lo = 0, hi = 0, closeEnough = 3.0;
        int rounds = 0, k = 0;
        bool haveLo = false, haveHi = false;
        Result slow, fast, best;
        double tLo = 0, tHi = 0, mid = 0;
    };
    void beginSearch(const Track& track, double v0, double seconds, double logLo, double logHi,
                     int rounds, const Result* atLo = nullptr, const Result* atHi = nullptr,
                     double closeEnough = 3.0);
    bool stepSearch(); // true: search_.best is its answer
    // One pass: begun (the stop's row and the per-level table), then row by
    // row from the stop back to the start, then followed from v0.
    void beginSolve(const TrainModel& train, const Track& track, double v0, double lambda);
    bool stepSolve(); // true: solved_ holds the pass's result
    int levelsFor(const Track& track, double v0) const;
    void reserve(const Track& track, double v0); // the tables for a pass over the track
    void solveRow(int i);

    enum class Stage { Idle, AsEarly, Short, Coarse, Fallback, Centre, Other, Final };
    bool stepPlan();
    int bestControl(const TrainModel& train, int i, double v, double toNode) const;
    Control fallback(int i, double v) const;
    int level(double v) const;
    float interpolate(const std::vector<float>& table, int node, double v) const;

    Grid grid_;
    Track track_;
    int nodes_ = 0;
    double lambda_ = -1; // of the tables as they stand
    int solves_ = 0;
    const TrainModel* train_ = nullptr;
    std::unique_ptr<Planner> coarse_; // the price search of a long section
    int levels_ = 0;
    std::vector<float> cost_; // (nodes_) x levels_: energy + lambda x time to go
    std::vector<std::uint8_t> policy_;
    std::vector<double> levelTable_; // per speed level: the controls' accelerations and more

    // The plan under way.
    Request request_;
    Track coarseTrack_;
    Stage stage_ = Stage::Idle;
    Result result_;
    Search search_;
    Result rough_, centreTry_;
    double centre_ = 0, other_ = 0;
    bool early_ = false;
    long budget_ = 0; // cells left in this step
    // The pass under way.
    bool solving_ = false;
    int row_ = -1;
    double solveV0_ = 0;
    Result solved_;
};

} // namespace vk::coach
