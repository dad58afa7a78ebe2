#pragma once

#include <filesystem>
#include <ostream>

#include "backends/sdl/SdlPlatform.h"
#include "core/Game.h"

namespace vk::app {

// What the player chose after a run had ended.
enum class AfterRun { Again, Menu, Quit };

// The service and power a run was started with, for "the same again".
class RunChoiceWatch : public RunObserver {
public:
    void runStarted(const Game& game) override;
    bool started = false; // the cab was reached: a run to keep and offer again
    int service = 0;      // 1-4; 0 unknown
    int power = 1;        // 1 Class 47, 2 HST
};

// Once a run has ended and its own screens are done: the band offers the
// debrief (opened in the desktop's browser, the offer staying), the same
// service again and the service menu, and waits for the player's key while no
// run is live. A close of the window, Q or Escape is the end.
AfterRun offerAfterRun(SdlPlatform& platform, const std::filesystem::path& page, std::ostream& err);

// The page in the desktop's browser: xdg-open started directly (no shell),
// not waited for. False when it could not be started.
bool openInBrowser(const std::filesystem::path& page);

} // namespace vk::app
