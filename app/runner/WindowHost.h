#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/SoundCues.h"

namespace vk::run {

// The real window as the runner drives it: the SDL platform's calls the
// runner makes (a new one used by the runner is added here and in the module). It lives in a module
// of its own (velkrane-run-window.so) that is loaded only for --window, so that a headless run
// never loads the window system's libraries.
class WindowHost : public Platform {
public:
    virtual void setStartTime(TimeOfDay start) = 0;
    virtual void setMousePresent(bool present) = 0;
    virtual void setExitThrows(bool on) = 0;
    // Asked on every poll; returns when it next wants to be asked (wall seconds).
    virtual void setPollHook(std::function<double()> hook) = 0;
    virtual void injectKey(int key) = 0;
    virtual void injectClick(int x, int y) = 0;
    virtual double wallSeconds() const = 0;
    virtual const std::vector<std::string>& textLines() const = 0;
    virtual void setShowSounds(const SoundCuePlacement& placement) = 0;
};

// The module's one entry point.
using MakeWindowHost = WindowHost* (*)();
inline constexpr const char* WindowModuleName = "velkrane-run-window.so";
inline constexpr const char* WindowModuleEntry = "velkraneMakeWindowHost";

// Loads the module from beside the program (or ../lib/velkrane from it) and
// makes the window; null with a message when it cannot.
std::unique_ptr<WindowHost> loadWindowHost(std::string& error);

} // namespace vk::run
