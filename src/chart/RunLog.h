#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "chart/PlanTrace.h"
#include "core/Game.h"

// What the train's data recorder keeps of a run for its chart: the speed at
// every tick, what the driver saw and did, and where points were lost. It only
// watches the ticks; it changes nothing.
namespace vk::chart {

struct Sample {
    double position = 0; // miles
    double speed = 0;    // mph
    double clock = 0;    // seconds since midnight
};

struct LimitStep {
    double position = 0; // the limit holds from here on
    int speed = 0;
};

struct Slack {
    double position = 0;
    double length = 0;
    int speed = 0;
};

struct SignalSight {
    double position = 0;
    int aspect = 0;    // as sighted: 0 clear, 1 double yellow, 2 single yellow, 3 danger
    bool held = false; // the driver stood at it at danger
    bool sighted = false;
};

struct AwsEvent {
    enum class Kind { Warning, Acknowledged, BrakesApplied };
    double position = 0;
    Kind kind = Kind::Warning;
};

struct PointChange {
    double position = 0;
    int points = 0; // negative for a loss
    std::string reason;
};

struct StationCall {
    std::string name;
    double position = 0;
    double booked = 0;  // seconds since midnight
    double actual = -1; // -1 = not reached
    bool stop = false;
    bool departure = false; // the run starts here: booked and actual are departures
    int dwell = 0;          // seconds
};

class RunLog : public RunObserver {
public:
    void afterDrivingChecks(const Game& game) override;
    void pointsChanged(const Game& game, int signedPoints, std::string_view reason) override;

    std::vector<Sample> samples;
    std::vector<LimitStep> limits;
    std::vector<Slack> slacks;
    std::vector<SignalSight> signals;
    std::vector<AwsEvent> aws;
    std::vector<PointChange> points;
    std::vector<StationCall> stations;
    PlanTrace plan; // the coach's plans and the sections' energy, when kept

    // The title.
    std::string service;
    std::string locomotive;
    std::string year;
    int score = 0;
    double routeEnd = 0;

private:
    void takeRoute(const SimState& s);

    bool started_ = false;
    int lastAws_ = 0;
    double lastPosition_ = 0;
    std::vector<int> signalOfIndex_; // signal table index -> signals[] + 1
};

} // namespace vk::chart
