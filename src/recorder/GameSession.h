#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/Game.h"

namespace vk::rec {

// How the game records or replays a run, from its command line.
struct SessionChoice {
    bool record = true;                  // on unless --no-record
    std::string recordPath = "VLRP.REC"; // beside the saved games, in the game's folder
    std::string replayPath;              // --replay FILE
};

// Takes --record FILE, --no-record and --replay FILE out of args, leaving the
// rest; false with a message for a bad or clashing use of them.
bool takeSessionArgs(std::vector<std::string>& args, SessionChoice& choice, std::string& error);

// Runs the whole program over inner, recording it or replaying a recording as
// chosen. wallSeconds is inner's clock (a replay keeps its pace). Problems of
// the recorder itself are reported on standard error and never stop a run
// being played. Returns the program's exit code.
int runSession(Platform& inner, std::function<double()> wallSeconds, const SessionChoice& choice,
               const std::string& commandLine, const std::function<int(Game&)>& program);

} // namespace vk::rec
