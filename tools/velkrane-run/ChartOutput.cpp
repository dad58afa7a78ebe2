/*
 * Completes the log gathered during the run with the score log's text and the final score, then
 * writes the chart.
 */
#include "velkrane-run/ChartOutput.h"

#include <fstream>
#include <iterator>

#include "assessment/Ledger.h"
#include "chart/Chart.h"

namespace vk::run {

bool ChartOutput::write(const Game& game, const Options& options, std::string& error) {
    std::ifstream in(scoreLogName(game.state).c_str(), std::ios::binary);
    std::string text;
    if (in) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Above 1 MiB (1 << 20 bytes) the text is dropped whole, leaving it empty as when the file
    // cannot be opened.
    if (text.size() > (std::size_t{1} << 20)) text.clear();
    log_.takeReasons(text);
    log_.score = game.state.score;
    chart::Range range;
    range.set = options.chartRangeSet;
    range.from = options.chartFrom;
    range.to = options.chartTo;
    return chart::writeChart(log_, range, options.chartPath, error);
}

} // namespace vk::run
