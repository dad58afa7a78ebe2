#pragma once

#include <string>

#include "coach/Coach.h"
#include "core/Game.h"

namespace vk::run {

// The runner's coach log: one line for each change of the advice, with the
// run's clock and mile, as the band would show it:
//   HH:MM:SS mile 12.34 | Power to 85 until mile 14.2, then coast | 35 s early | 120.3 kWh, plan
//   118.0
// Kept in memory and written whole at the end. Where the platform has a band,
// the advice goes on its first line too.
class CoachLog : public TickObserver {
public:
    CoachLog() { text_.reserve(1 << 16); }
    void afterDrivingChecks(const Game& game) override;
    bool write(const std::string& path) const;
    const std::string& text() const { return text_; }
    const coach::Coach& coach() const { return coach_; }

    // One line of the log for the advice at a clock and mile (no newline).
    static std::string line(double clock, double mile, const coach::Advice& advice);

private:
    coach::Coach coach_;
    std::string text_;
    std::string last_; // the last line written, from its advice on
};

} // namespace vk::run
