#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "app/runner/Autopilot.h"
#include "app/runner/InputPort.h"
#include "app/runner/Script.h"

namespace vk::run {

// Plays a script against the clock of the platform it feeds, and hands the
// controls to the autopilot when the script (or --autopilot) says so.
class ScriptPlayer {
public:
    // shotsDir: where "shot" lines write (empty: the current directory).
    ScriptPlayer(Script script, std::string shotsDir, Autopilot* autopilot,
                 bool autopilotFromStart);

    // Runs every line whose time has come, then lets the autopilot act.
    void poll(InputPort& port);
    // True while lines remain or the autopilot has the controls.
    bool active() const;

    bool autopilotOn() const { return autopilotOn_; }
    // Where "ask" lines go (the question's name); unset, they are passed over.
    void setAsk(std::function<void(std::string_view)> ask) { ask_ = std::move(ask); }
    // Wall-clock second at which the next line is due (meaningful while lines remain).
    double nextLineTime() const { return lineTime_; }
    // The file line number of the next line to run, 0 once all have run.
    int nextLineNumber() const {
        return next_ < script_.lines.size() ? script_.lines[next_].lineNumber : 0;
    }
    int shotsWritten() const { return shotsWritten_; }
    int shotsFailed() const { return shotsFailed_; }

private:
    void runLine(const ScriptLine& line, InputPort& port);

    Script script_;
    std::string shotsDir_;
    Autopilot* autopilot_ = nullptr;
    std::function<void(std::string_view)> ask_;
    bool autopilotOn_ = false;
    // The script's length, kept: asked on every input poll, and a vector's
    // size is a division by the line's size.
    std::size_t lineCount_ = 0;
    std::size_t next_ = 0;
    std::size_t inputLinesEnd_ = 0; // one past the last key, text or click line
    double lineTime_ = 0;           // wall-clock second at which the next line runs
    int shotsWritten_ = 0;
    int shotsFailed_ = 0;
};

} // namespace vk::run
