/*
 * Files a finished recording under runs/, deletes the oldest recordings beyond KeptRunCount and
 * then has the debrief page made. The page is made from the kept copy, not from the recording
 * passed in, so the copy must be in place first. A failed copy ends the work before anything old
 * is deleted, while a failed debrief still leaves the new copy kept.
 */
#include "app/desktop/KeptRuns.h"

#include <algorithm>
#include <sstream>
#include <system_error>
#include <vector>

#include "app/desktop/DebriefCommand.h"

namespace vk::app {

namespace fs = std::filesystem;

namespace {

// "2027-01-02-043512" and, for a second run in the same second, "-2"...
bool isKeptName(const std::string& stem) {
    // The stamp is 17 characters, ten for the date, a dash and six for the time. What follows is
    // not looked at, which lets the "-2" of a second run through.
    if (stem.size() < 17) return false;
    for (std::size_t i = 0; i < 17; ++i) {
        const bool dash = i == 4 || i == 7 || i == 10;
        if (dash ? stem[i] != '-' : (stem[i] < '0' || stem[i] > '9')) return false;
    }
    return true;
}

} // namespace

fs::path keepRun(const fs::path& recording, const fs::path& folder, const std::tm& when,
                 std::ostream& err) {
    std::error_code ec;
    const fs::path runs = folder / "runs";
    fs::create_directories(runs, ec);
    if (!fs::is_directory(runs, ec)) {
        err << "velkrane: cannot make the folder " << runs.string() << "; this run is not kept\n";
        return {};
    }
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &when);
    std::string stem = stamp;
    for (int n = 2; fs::exists(runs / (stem + ".rec"), ec) && n < 100; ++n)
        stem = std::string(stamp) + "-" + std::to_string(n);
    const fs::path kept = runs / (stem + ".rec");
    const fs::path temporary = runs / ("." + stem + ".rec.new");
    // Whole or not at all: a copy under a name no listing takes, then renamed.
    if (!fs::copy_file(recording, temporary, fs::copy_options::overwrite_existing, ec) ||
        (fs::rename(temporary, kept, ec), ec)) {
        fs::remove(temporary, ec);
        err << "velkrane: cannot keep the run in " << runs.string() << "; it stays in "
            << recording.string() << '\n';
        return {};
    }

    // The oldest go, with their pages: names sort by time.
    std::vector<std::string> stems;
    for (const auto& entry : fs::directory_iterator(runs, ec)) {
        const fs::path p = entry.path();
        // A recording the player has renamed, say best.rec, fails the name test, so it is neither
        // counted nor deleted.
        if (p.extension() == ".rec" && isKeptName(p.stem().string()) && entry.is_regular_file(ec))
            stems.push_back(p.stem().string());
    }
    std::sort(stems.begin(), stems.end());
    // Written as a sum because size() is unsigned: with 3 stems, 3 - 10 would wrap to a huge
    // number. With 12 stems, indexes 0 and 1 go.
    for (std::size_t i = 0; i + KeptRunCount < stems.size(); ++i) {
        fs::remove(runs / (stems[i] + ".rec"), ec);
        fs::remove(runs / (stems[i] + ".html"), ec);
    }

    const fs::path page = runs / (stem + ".html");
    std::ostringstream quiet;
    std::ostringstream why;
    // Named whole, so the page's replay commands work from any folder.
    if (writeDebriefOfRecording(fs::absolute(kept, ec).string(), page.string(), quiet, why) != 0) {
        // The reason already ends in a newline.
        err << "velkrane: no debrief of this run: " << why.str();
        return {};
    }
    return page;
}

} // namespace vk::app
