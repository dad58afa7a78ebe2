#pragma once

#include <string>

#include "app/runner/Runner.h"
#include "chart/PlanLog.h"
#include "chart/RunLog.h"

namespace vk::run {

// The runner's --chart: watches the ticks and the points, and the coach's
// plan of each section, then writes the chart.
class ChartOutput {
public:
    RunObserver& observer() { return watch_; }
    bool write(const Game& game, const Options& options, std::string& error);

private:
    // One place in the hub for both: the run's log hears every event, the
    // plans the ticks.
    class Watch : public RunObserver {
    public:
        Watch(chart::RunLog& log, chart::PlanLog& plans) : log_(log), plans_(plans) {}
        void afterDrivingChecks(const Game& g) override {
            log_.afterDrivingChecks(g);
            plans_.afterDrivingChecks(g);
        }
        void pointsChanged(const Game& g, int p, std::string_view r) override {
            log_.pointsChanged(g, p, r);
        }
        void promptChanged(const Game& g, Prompt p) override { log_.promptChanged(g, p); }
        void textShown(const Game& g, std::string_view t, Point at, int colour) override {
            log_.textShown(g, t, at, colour);
        }
        void pageCleared(const Game& g) override { log_.pageCleared(g); }
        void breach(const Game& g, std::string_view r) override { log_.breach(g, r); }
        void stopReached(const Game& g, int i) override { log_.stopReached(g, i); }
        void stopLeft(const Game& g, int i) override { log_.stopLeft(g, i); }
        void runStarted(const Game& g) override { log_.runStarted(g); }
        void runEnded(const Game& g) override { log_.runEnded(g); }

    private:
        chart::RunLog& log_;
        chart::PlanLog& plans_;
    };

    chart::RunLog log_;
    chart::PlanLog plans_;
    Watch watch_{log_, plans_};
};

} // namespace vk::run
