// Feeds arbitrary bytes to the runner's script parser: it must refuse or
// accept, never crash, and what it accepts must be well formed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/runner/Script.h"
#include "platform/Surface.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    vk::run::Script script;
    vk::run::ScriptError error;
    if (vk::run::parseScript(text, script, error)) {
        int lastLine = 0;
        for (const vk::run::ScriptLine& line : script.lines) {
            if (line.lineNumber <= lastLine) std::abort();
            lastLine = line.lineNumber;
            using Kind = vk::run::ScriptLine::Kind;
            if (line.kind == Kind::Wait && !(line.seconds >= 0)) std::abort();
            if (line.kind == Kind::Click && (line.x < 0 || line.x > vk::Surface::MaxX ||
                                             line.y < 0 || line.y > vk::Surface::MaxY))
                std::abort();
            // A key is printable, or one of the named control keys.
            if (line.kind == Kind::Key && !(line.key >= 33 && line.key <= 126) && line.key != ' ' &&
                line.key != 27 && line.key != 13 && line.key != 8)
                std::abort();
            if (line.kind == Kind::Shot &&
                (line.text.empty() || line.text.find('/') != std::string::npos ||
                 line.text.front() == '.'))
                std::abort();
        }
    } else if (error.message.empty() || !script.lines.empty()) {
        std::abort();
    }
    return 0;
}
