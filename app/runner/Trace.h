#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "coach/EnergyMeter.h"
#include "core/Game.h"

namespace vk::run {

inline constexpr const char* TraceHeader =
    "tick,wallTime,simClock,trainPosition,trainSpeed,speedMphInt,powerNotch,brakeStep,"
    "effectiveClockRate,lineSpeed,currentGradient,statusCode,displayMode,awsState,signalAspect,"
    "nextSignalIndex,stopKind,lateness,score";
// The columns --energy adds at the end of each line.
inline constexpr const char* TraceEnergyHeader = ",tractionKw,tractionKwh";

// One CSV line per tick, written right after the tick's driving checks.
class TraceWriter : public RunObserver {
public:
    // wallSeconds: the platform's seconds since the program started.
    explicit TraceWriter(std::function<double()> wallSeconds);
    ~TraceWriter() override;
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    // With a meter, each line ends with its traction power and energy so far
    // (the meter observes the tick before the trace does). Set before open.
    void setEnergy(const coach::EnergyMeter* meter) { energy_ = meter; }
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
    const coach::EnergyMeter* energy_ = nullptr;
};

} // namespace vk::run
