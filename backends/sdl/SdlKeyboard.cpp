// The PC keyboard's buffer and typematic as SDL feeds them, and scripted keys
// waiting for room in the buffer.
#include "backends/sdl/SdlImpl.h"

namespace vk {

using namespace sdl;

bool SdlPlatform::Impl::pushKey(int key) {
    if (!keyboard.push(key)) return false; // a full buffer drops the key
    ++inputSerial;
    return true;
}

int SdlPlatform::Impl::popKey() {
    return keyboard.pop();
}

void SdlPlatform::Impl::holdKey(SDL_Scancode scancode, int key) {
    heldScancode = scancode;
    keyboard.hold(key, static_cast<double>(nowMs()));
}

void SdlPlatform::Impl::releaseHeld() {
    heldScancode = SDL_SCANCODE_UNKNOWN;
    keyboard.release();
}

void SdlPlatform::Impl::typematic() {
    if (keyboard.typematic(static_cast<double>(nowMs()))) ++inputSerial;
}

void SdlPlatform::Impl::drainInjected() {
    while (!injectedKeys.empty() && !keyboard.full()) {
        pushKey(injectedKeys.front());
        injectedKeys.pop_front();
    }
}

} // namespace vk
