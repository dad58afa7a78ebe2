#pragma once

#include "app/desktop/App.h"
#include "platform/Platform.h"

namespace vk::test {

// The run over, the band's offer waits (the coach shows the band for a player
// who has not chosen): quit there. The run's game is gone by then, so the
// run's poll hook, which reads it, is replaced.
inline void quitAtTheOffer(app::AppHooks& hooks) {
    hooks.afterRun = [](SdlPlatform& p) {
        p.setPollHook([&p]() {
            if (p.waitingKeys() == 0) p.injectKey('Q');
            return p.wallSeconds() + 0.5;
        });
    };
}

} // namespace vk::test
