#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "core/Game.h"
#include "platform/Band.h"

namespace vk::run {

// The runner's band: every line an addition shows or clears goes to that
// source's log (DIR/coach.log, points.log...) with the run's virtual time and
// the train's mile, so a scripted run can be checked line by line. The logs
// are kept in memory and written whole at the end.
class BandLog : public Band {
public:
    // state: the run being logged (read only).
    BandLog(std::string dir, const SimState& state) : dir_(std::move(dir)), state_(state) {}

    void show(BandSource source, std::string_view text, int holdMs) override;
    void clear(BandSource source) override;

    // "HH:MM:SS.hh mile=M.MM text": what one call writes.
    static std::string formatLine(const SimState& s, std::string_view text);

    // Writes each source's log that has a line (temporary name, then rename);
    // false with a message naming the file on a failure.
    bool write(std::string& error) const;

private:
    std::string dir_;
    const SimState& state_;
    std::array<std::string, static_cast<std::size_t>(BandSource::Count)> logs_{};
    std::array<bool, static_cast<std::size_t>(BandSource::Count)> used_{};
};

} // namespace vk::run
