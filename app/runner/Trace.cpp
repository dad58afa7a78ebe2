/*
 * Writes the CSV trace. open() starts a file with its header, afterDrivingChecks() appends a line
 * per tick, and close() reports whether any write failed. Failures are gathered in failed_ rather
 * than stopping the run.
 */
#include "app/runner/Trace.h"

#include <utility>

namespace vk::run {

TraceWriter::TraceWriter(std::function<double()> wallSeconds)
    : wallSeconds_(std::move(wallSeconds)) {}

TraceWriter::~TraceWriter() {
    close();
}

bool TraceWriter::open(const std::string& path, std::string& error) {
    close();
    file_ = std::fopen(path.c_str(), "w");
    if (file_ == nullptr) {
        error = "cannot create trace file " + path;
        return false;
    }
    failed_ = std::fprintf(file_, "%s%s\n", TraceHeader, energy_ ? TraceEnergyHeader : "") < 0;
    // The count is raised before a line is written, so the first line of the file is tick 1.
    tick_ = 0;
    return true;
}

bool TraceWriter::close() {
    if (file_ == nullptr) return !failed_;
    // Buffered lines may reach the disk only here, so a full disk can show up first as a failed
    // close.
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

int TraceWriter::formatLine(char* buffer, std::size_t size, std::int64_t tick, double wallTime,
                            const SimState& s) {
    return std::snprintf(
        buffer, size, "%lld,%.6f,%.6f,%.6f,%.6f,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%.6f,%d",
        static_cast<long long>(tick), wallTime, s.simClock, s.trainPosition, s.trainSpeed,
        s.speedMphInt, s.powerNotch, s.brakeStep, s.effectiveClockRate, s.lineSpeed,
        s.currentGradient, s.statusCode, s.displayMode, s.awsState, s.signalAspect,
        s.nextSignalIndex, s.stopKind, s.lateness, s.score);
}

void TraceWriter::afterDrivingChecks(const Game& game) {
    ++tick_;
    if (file_ == nullptr) return;
    char line[512];
    int n = formatLine(line, sizeof line, tick_, wallSeconds_(), game.state);
    // snprintf returns the length it wanted, so n may exceed the buffer; the check keeps the
    // remaining size below from wrapping round. A negative m is carried into n and counts as a
    // failure.
    if (n >= 0 && energy_ != nullptr && static_cast<std::size_t>(n) < sizeof line) {
        const int m =
            std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), ",%.3f,%.6f",
                          energy_->tractionKw(), energy_->run().tractionKwh);
        n = m < 0 ? m : n + m;
    }
    if (n < 0 || std::fprintf(file_, "%s\n", line) < 0) failed_ = true;
}

} // namespace vk::run
