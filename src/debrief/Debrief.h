#pragma once

#include <string>

#include "debrief/DebriefLog.h"

// The debrief of one run as a page: one self-contained HTML file (styles and
// the chart inline, nothing fetched, fit to print) or the same content as
// plain text.
namespace vk::debrief {

// What the run itself cannot say: the recording it was made from.
struct Source {
    std::string recording;     // the path as the player gave it; empty: not recorded
    std::string recordingDate; // its modification time, "2027-01-02 04:30:12 UTC"
};

std::string debriefHtml(const DebriefLog& log, const Source& source);
std::string debriefText(const DebriefLog& log, const Source& source);

// "YYYY-MM-DD HH:MM:SS UTC" of a file's modification time; empty when unknown.
std::string fileDate(const std::string& path);

// Whether a debrief can be written at path: not a folder, its folder there and
// writable, an existing file writable. False with the reason. "-" is
// standard output and always accepted.
bool outputAccepted(const std::string& path, std::string& error);
// Writes text whole: a temporary file beside path, then a rename over it.
bool writeWhole(const std::string& path, const std::string& text, std::string& error);

} // namespace vk::debrief
