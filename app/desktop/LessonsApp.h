#pragma once

#include <functional>
#include <iosfwd>
#include <string>

#include "app/desktop/App.h"
#include "backends/sdl/SdlPlatform.h"
#include "controls/Controls.h"
#include "recorder/GameSession.h"

namespace vk::app {

// velkrane --lessons: every lesson with the player's progress, on `out`.
// Damaged lesson files and a damaged progress file are said on `err`.
int listLessons(std::ostream& out, std::ostream& err);

// velkrane --lesson N: plays lesson N in the window, each try in a folder of
// its own holding a copy of its start state (recorded, or replayed, as the
// session says); the texts, hints and verdict in the band; then try again,
// the next lesson, or leave, chosen there. Progress is kept in the player's
// data folder. The window must have its band on. `around` runs each try's
// program (the desktop puts its coach and spoken announcements in there);
// the additions' commands other than the lesson's hint go to `others`.
using ProgramAround = std::function<int(Game&, const std::function<int(Game&)>&)>;
int playLessons(int first, SdlPlatform& platform, const controls::Layout& layout,
                rec::SessionChoice session, const std::string& commandLine, std::ostream& err,
                const AppHooks& hooks, const ProgramAround& around = {},
                controls::AdditionCommands* others = nullptr);

} // namespace vk::app
