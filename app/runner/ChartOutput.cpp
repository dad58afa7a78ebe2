/*
 * Passes the log gathered during the run, with its score and plans, to the chart writer.
 */
#include "app/runner/ChartOutput.h"

#include "chart/Chart.h"

namespace vk::run {

bool ChartOutput::write(const Game& game, const Options& options, std::string& error) {
    // Read at this call, so write after the run.
    log_.score = game.state.score;
    log_.plan = plans_.trace();
    chart::Range range;
    range.set = options.chartRangeSet;
    range.from = options.chartFrom;
    range.to = options.chartTo;
    return chart::writeChart(log_, range, options.chartPath, error);
}

} // namespace vk::run
