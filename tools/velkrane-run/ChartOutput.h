#pragma once

#include <string>

#include "chart/RunLog.h"
#include "velkrane-run/Runner.h"

namespace vk::run {

// The runner's --chart: watches the ticks, then writes the chart with the
// reasons from the run's score log.
class ChartOutput {
public:
    TickObserver& observer() { return log_; }
    // Reads the score log from the current folder (the run's).
    bool write(const Game& game, const Options& options, std::string& error);

private:
    chart::RunLog log_;
};

} // namespace vk::run
