#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/Game.h"

namespace vk::rec {

// How the game records or replays a run (its --record, --no-record, --replay).
struct SessionChoice {
    bool record = true;                  // on unless --no-record
    std::string recordPath = "VLRP.REC"; // beside the saved games, in the game's folder
    std::string replayPath;              // --replay FILE, made absolute
    std::string replayName;              // the same as the player typed it, for messages
    int from = -1; // --from: the replay from the first tick at this cab time (seconds of the day)
    Platform* unseen = nullptr; // with from: a platform that shows nothing, for the first pass
};

// Runs the whole program over inner, recording it or replaying a recording as
// chosen. wallSeconds is inner's clock (a replay keeps its pace). Problems of
// the recorder itself are reported on err and never stop a run
// being played. Returns the program's exit code; a replay that stopped
// before its recording's end, or parted from it at the end, gives 66.
int runSession(Platform& inner, std::function<double()> wallSeconds, const SessionChoice& choice,
               const std::string& commandLine, const std::function<int(Game&)>& program,
               std::ostream& err);

} // namespace vk::rec
