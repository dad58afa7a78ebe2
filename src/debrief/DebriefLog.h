#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chart/RunLog.h"
#include "coach/Coach.h"
#include "core/Game.h"

// What a debrief keeps of a run, watched through the hub: every change of
// points with where and why, the stops and their judgements, the AWS
// warnings and how fast they were answered, and the speeds over each limit.
// It reads the state and changes nothing.
namespace vk::debrief {

struct PointEntry {
    double clock = 0; // seconds since midnight, game clock
    double mile = 0;
    std::string where;     // station or stretch, the limit in force
    int points = 0;        // signed
    int scoreAfter = 0;    // the score the state holds after it
    std::string reason;    // as the score log writes it
    std::string shown;     // the message or status the cab showed at that tick
    bool atReport = false; // an award of the inspector's report
};

struct StopEntry {
    std::string name;
    double mile = 0;
    double bookedArrival = -1;   // seconds since midnight; -1 none (the start)
    double bookedDeparture = -1; // -1 none (the last stop)
    double arrived = -1;
    double departed = -1;
    double lateness = 0; // minutes, as the game reckoned it at the stop (+ late)
    bool lateKnown = false;
    std::vector<std::string> judgement; // the report's awards, "+2 recovering..."
    bool judged = false;                // a report was given here
};

struct AwsEntry {
    double clock = 0;
    double mile = 0;
    double reaction = -1; // seconds from the horn to the acknowledgement; -1 none
    bool brakesApplied = false;
};

// A section between stops: the traction energy used and what the coach's
// least-energy plan for it expected.
struct EnergyEntry {
    std::string from, to; // the stations
    double fromMile = 0, toMile = 0;
    double kwh = 0;
    double fuelLitres = 0;
    double plannedKwh = -1; // -1: no plan stood for it
};

// A stretch where the run used more than the plan: the extra energy, what the
// driver did and what the plan did instead.
struct CostlyMoment {
    double clock = 0;
    double fromMile = 0, toMile = 0;
    double extraKwh = 0;
    int notch = 0, brake = 0; // the driver's, at its worst tick
    std::string planned;      // the coach's advice there
};

struct OverSpeed {
    int limit = 0;
    double fromMile = 0;
    double toMile = 0;
    double clock = 0; // when the top speed was reached
    int top = 0;      // mph
};

class DebriefLog : public RunObserver {
public:
    // The clock reaction times are measured by (seconds, the player's own
    // time); without one, the game's clock.
    void setReactionClock(std::function<double()> clock) { reactionClock_ = std::move(clock); }

    void afterDrivingChecks(const Game& game) override;
    void pointsChanged(const Game& game, int signedPoints, std::string_view reason) override;
    void breach(const Game& game, std::string_view reason) override;
    void stopReached(const Game& game, int timingIndex) override;
    void stopLeft(const Game& game, int timingIndex) override;
    void runStarted(const Game& game) override;
    void runEnded(const Game& game) override;

    // After the program has ended, with the state it left.
    void finish(const SimState& state);

    chart::RunLog chart; // the same run, for the chart

    // The run.
    bool started = false;
    std::string service;
    std::string power;
    std::string locomotive;
    std::string startStation;
    double startClock = 0;
    double endClock = 0;
    int startScore = 0;
    bool ended = false;       // the drive ended (quit or last stop)
    std::string breachReason; // a major breach ended it
    bool rated = false;       // the final report gave its rating
    std::string ratingWord;
    int scoreBeforeRating = 0;
    int finalScore = 0;

    std::vector<PointEntry> points;
    std::vector<StopEntry> stops;
    std::vector<AwsEntry> aws;
    std::vector<OverSpeed> overSpeeds;
    // Energy: the run's traction and fuel, each section against the plan, and
    // the three stretches that cost most against it.
    double tractionKwh = 0;
    double fuelLitres = 0;
    std::vector<EnergyEntry> energy;
    std::vector<CostlyMoment> costliest;

    // The awards of the report at the end when no stop's report was open.
    std::vector<std::string> endJudgement;

    DebriefLog();
    ~DebriefLog() override;
    DebriefLog(const DebriefLog&) = delete;
    DebriefLog& operator=(const DebriefLog&) = delete;

private:
    void watchEnergy(const SimState& s);
    double reactionNow(const SimState& s) const;
    std::string whereOf(const SimState& s) const;

    std::function<double()> reactionClock_;
    std::unique_ptr<coach::Coach> coach_; // the advice the run is held against
    // Each section's plan as the coach first made it, from where it first
    // planned: the energy a section is held to.
    std::unique_ptr<coach::Planner> planner_;
    int plannedSection_ = 0;
    int lastPlans_ = -1;
    double lastGap_ = 0; // kWh used beyond the plan by the last tick
    bool gapKnown_ = false;
    CostlyMoment open_; // the stretch over the plan now, extraKwh 0: none
    double openWorst_ = 0;
    std::vector<CostlyMoment> moments_;
    std::vector<double> plannedOfSection_; // by the meter's section, -1 none
    std::vector<int> stopIndex_;           // the timetable index of each of stops[]
    std::size_t awaitingShown_ = 0;        // points entries from here on take this tick's message
    int lastAws_ = 0;
    double awsStart_ = 0;
    bool overNow_ = false;
    int openStop_ = -1; // stops[] of the stop whose report is open, -1 none
    bool departedStart_ = false;
};

// "07:12:30" for seconds since midnight (wrapping at midnight).
std::string clockText(double seconds);

} // namespace vk::debrief
