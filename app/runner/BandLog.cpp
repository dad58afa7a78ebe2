/*
 * Stamps each shown or cleared text with the state's clock and mile at that moment and appends it
 * to a string per source. The first such call marks the source as used, and write() makes no file
 * for a silent one. The state is held by reference, so it must outlive the last show or clear.
 */
#include "app/runner/BandLog.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace vk::run {

std::string BandLog::formatLine(const SimState& s, std::string_view text) {
    // A NaN or infinite clock counts as zero, because casting it to an integer would be undefined.
    const double clock = std::isfinite(s.simClock) && s.simClock > 0 ? s.simClock : 0.0;
    // Wraps at midnight: 90061.5 s leaves 366150 hundredths, printed as 01:01:01.50.
    const long long hundredths =
        static_cast<long long>(std::floor(clock * 100.0)) % (86400LL * 100);
    const double mile = std::isfinite(s.trainPosition) ? s.trainPosition : 0.0;
    char head[64];
    std::snprintf(head, sizeof head, "%02lld:%02lld:%02lld.%02lld mile=%.2f ", hundredths / 360000,
                  hundredths / 6000 % 60, hundredths / 100 % 60, hundredths % 100, mile);
    std::string line = head;
    // Without the unsigned cast, UTF-8 bytes would be negative where char is signed and become
    // spaces.
    for (char c : text)
        line += static_cast<unsigned char>(c) < ' ' ? ' ' : c; // one line per call
    line += '\n';
    return line;
}

void BandLog::show(BandSource source, std::string_view text, int /*holdMs*/) {
    const auto i = static_cast<std::size_t>(source);
    if (i >= logs_.size()) return;
    logs_[i] += formatLine(state_, text);
    used_[i] = true;
}

void BandLog::clear(BandSource source) {
    const auto i = static_cast<std::size_t>(source);
    if (i >= logs_.size()) return;
    logs_[i] += formatLine(state_, "(cleared)");
    used_[i] = true;
}

bool BandLog::write(std::string& error) const {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dir_, ec);
    if (ec) {
        error = "cannot create the band's log folder " + dir_ + ": " + ec.message();
        return false;
    }
    // The first failure ends the loop; logs already renamed stay in place.
    for (std::size_t i = 0; i < logs_.size(); ++i) {
        if (!used_[i]) continue;
        const fs::path file =
            fs::path(dir_) / (std::string(sourceName(static_cast<BandSource>(i))) + ".log");
        fs::path temporary = file;
        temporary += ".tmp";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out << logs_[i];
            // Closing flushes the buffer, so the test below also catches a late write error.
            out.close();
            if (!out) {
                fs::remove(temporary, ec);
                error = "cannot write " + file.string();
                return false;
            }
        }
        fs::rename(temporary, file, ec);
        if (ec) {
            fs::remove(temporary, ec);
            error = "cannot write " + file.string();
            return false;
        }
    }
    return true;
}

} // namespace vk::run
