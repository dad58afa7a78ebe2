// Game controllers and the help overlay: buttons and axes through the translator to the keys the
// game reads.
#include "backends/sdl/SdlImpl.h"

namespace vk {

using namespace sdl;

void SdlPlatform::Impl::act(const controls::Action& a) {
    if (a.kind == controls::Action::Kind::Key) pushKey(a.key);
    if (a.kind == controls::Action::Kind::Help) helpWanted = true;
    if (a.kind == controls::Action::Kind::Addition) runAddition(a.command);
}

void SdlPlatform::Impl::runAddition(controls::Command c) {
    if (c == controls::Command::ShowSounds) {
        cues.setEnabled(!cues.enabled());
        // A notice says which way it went (nothing said before a placement).
        if (bandOn && cues.placed())
            bandText.show(BandSource::Notice,
                          cues.enabled() ? "Show sounds: on" : "Show sounds: off", Band::NoticeMs,
                          nowMs());
        return;
    }
    if (additions != nullptr) additions->onCommand(c);
}

void SdlPlatform::Impl::remember(Pad& pad, int axis) {
    pad.held[axis] = pad.axes.plus[axis].pressed() || pad.axes.minus[axis].pressed();
}

Pad* SdlPlatform::Impl::findPad(SDL_JoystickID id) {
    for (Pad& p : pads) {
        if (p.id == id) return &p;
    }
    return nullptr;
}

void SdlPlatform::Impl::startPads() {
    if (padsUp) return;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return; // keyboard and mouse only
    padsUp = true;
    if (!mappingsFile.empty() && SDL_GameControllerAddMappingsFromFile(mappingsFile.c_str()) < 0)
        std::fprintf(stderr, "velkrane: %s: %s\n", mappingsFile.c_str(), SDL_GetError());
    // Those already plugged in: a mapping just read may have made one a
    // controller without any event saying so. Device-added events for
    // them may follow; a controller is only opened once.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        openPad(i);
}

void SdlPlatform::Impl::openPad(int deviceIndex) {
    if (!padsUp || !SDL_IsGameController(deviceIndex)) return;
    if (findPad(SDL_JoystickGetDeviceInstanceID(deviceIndex)) != nullptr) return;
    SDL_GameController* gc = SDL_GameControllerOpen(deviceIndex);
    if (gc == nullptr) return;
    Pad pad;
    pad.controller = gc;
    pad.id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
    pads.push_back(pad);
}

void SdlPlatform::Impl::closePad(SDL_JoystickID id) {
    for (auto it = pads.begin(); it != pads.end(); ++it) {
        if (it->id != id) continue;
        SDL_GameControllerClose(it->controller);
        pads.erase(it);
        return;
    }
}

void SdlPlatform::Impl::stopPads() {
    for (Pad& p : pads)
        SDL_GameControllerClose(p.controller);
    pads.clear();
    if (padsUp) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    padsUp = false;
}

void SdlPlatform::Impl::runHelp() {
    helpWanted = false;
    if (inHelp || !canPresent()) return;
    inHelp = true;
    helpDismissed = false;
    releaseHeld();
    ++helpOpenings;
    help.open(*surface, translator.layout(), owner->prompt(), mousePresent, cues.enabled());
    presentNow();
    while (!helpDismissed && canPresent()) {
        waitEvents(100);
        if (!helpDismissed) autoPresent();
        settleAudio();
    }
    help.close(*surface);
    inHelp = false;
    forceRedraw = true;
    if (canPresent()) presentNow();
}

} // namespace vk
