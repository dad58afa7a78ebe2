#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "core/Game.h"

namespace vk::run {

inline constexpr const char* TraceHeader =
    "tick,wallTime,simClock,trainPosition,trainSpeed,speedMphInt,powerNotch,brakeStep,"
    "effectiveClockRate,lineSpeed,currentGradient,statusCode,displayMode,awsState,signalAspect,"
    "nextSignalIndex,stopKind,lateness,score";

// One CSV line per tick, written right after the tick's driving checks.
class TraceWriter : public RunObserver {
public:
    // wallSeconds: the platform's seconds since the program started.
    explicit TraceWriter(std::function<double()> wallSeconds);
    ~TraceWriter() override;
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    // Creates the file and writes the header; false with a reason on failure.
    bool open(const std::string& path, std::string& error);
    // Flushes and closes; false when anything could not be written.
    bool close();

    void afterDrivingChecks(const Game& game) override;
    std::int64_t ticks() const { return tick_; }

    // The line of one tick without its newline, as written to the file.
    static int formatLine(char* buffer, std::size_t size, std::int64_t tick, double wallTime,
                          const SimState& s);

private:
    std::function<double()> wallSeconds_;
    std::FILE* file_ = nullptr;
    std::int64_t tick_ = 0;
    bool failed_ = false;
};

} // namespace vk::run
