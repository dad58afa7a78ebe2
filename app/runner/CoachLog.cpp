#include "app/runner/CoachLog.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/Band.h"

namespace vk::run {

std::string CoachLog::line(double clock, double mile, const coach::Advice& a) {
    long long whole = std::isfinite(clock) && clock > 0 ? static_cast<long long>(clock) : 0;
    whole %= 24LL * 3600;
    char buffer[256];
    if (!a.valid) {
        std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld mile %.2f | no advice",
                      whole / 3600, whole / 60 % 60, whole % 60, mile);
    } else if (a.deferred) {
        std::snprintf(buffer, sizeof buffer,
                      "%02lld:%02lld:%02lld mile %.2f | Signal ahead: coast to it", whole / 3600,
                      whole / 60 % 60, whole % 60, mile);
    } else {
        // The band's words for the forecast, so the two never differ.
        char forecast[64];
        coach::forecastTextOf(a, forecast, sizeof forecast);
        std::snprintf(buffer, sizeof buffer,
                      "%02lld:%02lld:%02lld mile %.2f | %s | %s | %.1f kWh, plan %.1f",
                      whole / 3600, whole / 60 % 60, whole % 60, mile, a.textView(), forecast,
                      a.kwhSoFar, a.kwhPlanned);
    }
    return buffer;
}

void CoachLog::afterDrivingChecks(const Game& game) {
    coach_.observe(game.state);
    if (!coach_.changed()) return;
    // The band's first line, where there is a band: through the platform's
    // band, which the recorder neither journals nor counts.
    if (Band* band = game.platform.band()) {
        char text[Band::Columns + 1];
        coach::bandTextOf(coach_.advice(), text, sizeof text);
        if (text[0] == '\0')
            band->clear(BandSource::Coach);
        else
            band->show(BandSource::Coach, text);
    }
    const std::string l = line(game.state.simClock, game.state.trainPosition, coach_.advice());
    // The same advice again (after a caution that came to nothing) is not news.
    const std::size_t bar = l.find(" | ");
    const std::string what = bar == std::string::npos ? l : l.substr(bar);
    if (what == last_) return;
    last_ = what;
    text_ += l;
    text_ += '\n';
}

bool CoachLog::write(const std::string& path) const {
    // Whole or not at all: a temporary beside it, then renamed over it.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << text_;
        out.flush();
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(temporary, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (!ec) return true;
    std::filesystem::remove(temporary, ec);
    return false;
}

} // namespace vk::run
