// The 16-key buffer with typematic repeat, and scripted keys waiting for room in it.
#include "backends/sdl/SdlImpl.h"

namespace vk {

using namespace sdl;

bool SdlPlatform::Impl::pushKey(int key) {
    if (keyCount >= KeyBufferSize) return false; // a full buffer drops the key
    keyBuf[(keyHead + keyCount) % KeyBufferSize] = key;
    ++keyCount;
    ++inputSerial;
    return true;
}

int SdlPlatform::Impl::popKey() {
    int key = keyBuf[keyHead];
    keyHead = (keyHead + 1) % KeyBufferSize;
    --keyCount;
    return key;
}

void SdlPlatform::Impl::holdKey(SDL_Scancode scancode, int key) {
    heldScancode = scancode;
    heldKey = key;
    nextRepeatMs = nowMs() + RepeatDelayMs;
}

void SdlPlatform::Impl::releaseHeld() {
    heldScancode = SDL_SCANCODE_UNKNOWN;
    heldKey = 0;
}

void SdlPlatform::Impl::typematic() {
    if (heldKey == 0) return;
    std::int64_t now = nowMs();
    if (now < nextRepeatMs) return;
    pushKey(heldKey);
    nextRepeatMs += RepeatPeriodMs;
    if (nextRepeatMs <= now) nextRepeatMs = now + RepeatPeriodMs; // no burst after a stall
}

void SdlPlatform::Impl::drainInjected() {
    while (!injectedKeys.empty() && keyCount < KeyBufferSize) {
        pushKey(injectedKeys.front());
        injectedKeys.pop_front();
    }
}

} // namespace vk
