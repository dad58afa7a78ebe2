#pragma once

#include <string>

#include "app/runner/Runner.h"
#include "chart/RunLog.h"

namespace vk::run {

// The runner's --chart: watches the ticks and the points, then writes the chart.
class ChartOutput {
public:
    RunObserver& observer() { return log_; }
    bool write(const Game& game, const Options& options, std::string& error);

private:
    chart::RunLog log_;
};

} // namespace vk::run
