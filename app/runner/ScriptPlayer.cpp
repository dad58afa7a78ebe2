/*
 * Plays a parsed script against the port's clock. The constructor measures the script once. Each
 * poll() then runs the lines that are due, in file order, through runLine(), and gives the
 * autopilot its turn last, so a line that switches it takes effect in the same poll.
 */
#include "app/runner/ScriptPlayer.h"

#include <iostream>
#include <utility>

#include "image/PngImage.h"

namespace vk::run {

ScriptPlayer::ScriptPlayer(Script script, std::string shotsDir, Autopilot* autopilot,
                           bool autopilotFromStart)
    : script_(std::move(script)), shotsDir_(std::move(shotsDir)), autopilot_(autopilot),
      autopilotOn_(autopilotFromStart && autopilot != nullptr) {
    // Read from script_, since the parameter has been moved from. For the lines Wait, Key, Shot
    // the loop below leaves inputLinesEnd_ at 2.
    lineCount_ = script_.lines.size();
    for (std::size_t i = 0; i < lineCount_; ++i) {
        ScriptLine::Kind kind = script_.lines[i].kind;
        if (kind == ScriptLine::Kind::Key || kind == ScriptLine::Kind::Text ||
            kind == ScriptLine::Kind::Click)
            inputLinesEnd_ = i + 1;
    }
}

bool ScriptPlayer::active() const {
    return next_ < lineCount_ || autopilotOn_;
}

void ScriptPlayer::poll(InputPort& port) {
    double now = port.now();
    while (next_ < lineCount_ && lineTime_ <= now) {
        const ScriptLine& line = script_.lines[next_++];
        if (line.kind == ScriptLine::Kind::Wait) {
            // With waits of 1.5 and 2, lines fall due at 1.5 and 3.5 even if the first poll comes
            // at 1.7, so late polls do not add up.
            lineTime_ += line.seconds; // waits add up from the script's own clock
            continue;
        }
        runLine(line, port);
    }
    if (autopilotOn_) {
        // Told after the loop, when next_ is already past the lines just run. autopilot_ is not
        // null here, because both places that set autopilotOn_ check it.
        autopilot_->setScriptWillAnswer(next_ < inputLinesEnd_);
        autopilot_->poll(port);
    }
}

void ScriptPlayer::runLine(const ScriptLine& line, InputPort& port) {
    switch (line.kind) {
    case ScriptLine::Kind::Wait:
        break;
    case ScriptLine::Kind::Key:
        port.key(line.key);
        break;
    case ScriptLine::Kind::Text:
        // The cast keeps bytes above 127 positive where char is signed: 0xE9 goes out as 233, not
        // -23.
        for (char c : line.text)
            port.key(static_cast<unsigned char>(c));
        break;
    case ScriptLine::Kind::Click:
        port.click(line.x, line.y);
        break;
    case ScriptLine::Kind::Shot: {
        std::string path =
            (shotsDir_.empty() ? std::string() : shotsDir_ + "/") + line.text + ".png";
        if (port.writeShown(path)) {
            ++shotsWritten_;
        } else {
            ++shotsFailed_;
            std::cerr << "velkrane-run: script line " << line.lineNumber << ": cannot write "
                      << path << '\n';
        }
        break;
    }
    case ScriptLine::Kind::Autopilot:
        autopilotOn_ = line.on && autopilot_ != nullptr;
        break;
    case ScriptLine::Kind::Ask:
        if (ask_) ask_(line.text);
        break;
    }
}

} // namespace vk::run
