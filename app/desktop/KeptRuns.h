#pragma once

#include <ctime>
#include <filesystem>
#include <ostream>
#include <string>

namespace vk::app {

// How many runs the game keeps in runs/ beside the saved games.
inline constexpr int KeptRunCount = 10;

// Keeps a copy of the run just recorded as <folder>/runs/<date>-<time>.rec (the
// time it ended, local) with its debrief beside it as .html, and deletes the
// oldest runs beyond KeptRunCount with their pages. The recording itself
// (VLRP.REC) is left as it is. Returns the debrief's path, or empty when none
// could be made (said on err); a failure never touches the recording.
std::filesystem::path keepRun(const std::filesystem::path& recording,
                              const std::filesystem::path& folder, const std::tm& when,
                              std::ostream& err);

} // namespace vk::app
