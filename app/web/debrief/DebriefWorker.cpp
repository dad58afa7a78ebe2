#include <emscripten.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "app/desktop/DebriefCommand.h"
#include "image/PngImage.h"

// The page's debrief maker, run in a worker of its own: the desktop's
// `velkrane --debrief REC FILE.html`, the same replay and the same page, over
// the worker's memory files (velkrane-debrief-worker.js puts the recording
// in and takes the page out).
namespace {
std::string lastMessage;
}

extern "C" {

// 0 when the page was written; otherwise the desktop's exit status, with
// its message in vk_debrief_message().
EMSCRIPTEN_KEEPALIVE int vk_debrief_write(const char* recording, const char* output) {
    std::ostringstream out;
    std::ostringstream err;
    const int code = vk::app::writeDebriefOfRecording(recording, output, out, err);
    lastMessage = err.str();
    return code;
}

EMSCRIPTEN_KEEPALIVE const char* vk_debrief_message() {
    return lastMessage.c_str();
}
}

// The page draws its chart as SVG; the desktop's PNG writer is not part of it.
namespace vk {
bool writeRgbPng(int, int, const std::vector<std::uint8_t>&, const std::string&) {
    return false;
}
} // namespace vk
