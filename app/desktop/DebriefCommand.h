#pragma once

#include <ostream>
#include <string>

namespace vk::app {

// velkrane --debrief REC FILE.html: replays the recording headless, as fast as
// it goes, and writes its debrief (FILE "-": the text on out). Returns the
// exit status: 0; 64 when the recording cannot be read or is not one; 66 when
// it is damaged or parts from the program before its end; 73 when the
// debrief cannot be written (checked before the replay too).
int writeDebriefOfRecording(const std::string& recording, const std::string& output,
                            std::ostream& out, std::ostream& err);

} // namespace vk::app
