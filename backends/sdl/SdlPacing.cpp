// Time and waiting: the clock, idle napping in busy waits, the poll hook.
#include "backends/sdl/SdlImpl.h"

namespace vk {

using namespace sdl;

namespace {

std::int64_t localMsOfDay() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    return ((local.tm_hour * 60LL + local.tm_min) * 60 + local.tm_sec) * 1000 + ms;
}

} // namespace

void SdlPlatform::Impl::callHook() {
    // A hook may itself poll the platform, which comes back here through service; inHook stops it
    // from calling itself again.
    if (!hook || inHook) return;
    inHook = true;
    hookNext = hook();
    inHook = false;
    drainInjected();
}

// Does the work due at each poll. Events come first so that the hook and the game see fresh input,
// and sound is settled last. A caller about to present by itself passes false.
void SdlPlatform::Impl::service(bool mayPresent) {
    if (videoUp) {
        // Whatever comes after the help key is the help's to take.
        SDL_Event e;
        while (!helpWanted && SDL_PollEvent(&e) != 0)
            handleEvent(e);
    }
    if (helpWanted) runHelp();
    if (bandOn) bandText.expire(nowMs());
    callHook();
    // callHook drains only after running a hook, so scripted keys need this call when there is
    // none.
    drainInjected();
    typematic();
    if (mayPresent) autoPresent();
    settleAudio();
}

// Finds how long a wait may block: the nearest of the caller's limit, key repeat, due frame, band
// line expiry, hook time and audio step.
int SdlPlatform::Impl::waitBudget(std::int64_t limitMs) const {
    std::int64_t now = nowMs();
    std::int64_t until = limitMs;
    if (keyboard.heldKey() != 0)
        until = std::min(until, static_cast<std::int64_t>(keyboard.nextRepeatMs()) - now);
    if (needsPresent()) until = std::min<std::int64_t>(until, lastPresentMs + framePeriodMs - now);
    for (int line = 1; bandOn && line <= Band::Lines; ++line) {
        const std::int64_t end = bandText.line(line).untilMs;
        if (end != 0) until = std::min<std::int64_t>(until, end - now);
    }
    // The hook's time is in seconds: at 1200 ms, a hookNext of 1.25 leaves 50 ms. Rounding up
    // avoids waking just short of it, and infinity is skipped because it cannot be converted to an
    // integer.
    if (hook && std::isfinite(hookNext)) {
        double ms = (hookNext - now / 1000.0) * 1000.0;
        until =
            std::min<std::int64_t>(until, static_cast<std::int64_t>(std::ceil(std::max(ms, 0.0))));
    }
    if (audio != 0 && soundHz == 0) {
        // Fading out, then waiting to close the device.
        until =
            std::min<std::int64_t>(until, audioPlaying ? 20 : silentSinceMs + AudioHoldMs - now);
    }
    // Overdue deadlines come out zero or negative and still wait 1 ms, so loops around this never
    // spin.
    return static_cast<int>(std::clamp<std::int64_t>(until, 1, 1000));
}

void SdlPlatform::Impl::waitEvents(int ms) {
    ms = realMs(ms);
    if (!videoUp) {
        SDL_Delay(static_cast<Uint32>(std::max(ms, 1)));
        return;
    }
    SDL_Event e;
    // Handles one event at most; others stay queued for the next service call.
    if (SDL_WaitEventTimeout(&e, ms) != 0) handleEvent(e);
}

void SdlPlatform::Impl::idlePoll(int maxNapMs) {
    std::int64_t now = nowMs();
    // New input allows eight polls without a nap, spent only while a key or press is still unread,
    // so the game can take it without delay.
    if (inputSerial != idleInputSerial) {
        idleInputSerial = inputSerial;
        napFreePolls = 8;
    }
    if (napFreePolls > 0 && (keyboard.count() > 0 || mouse.pendingPresses() > 0)) {
        --napFreePolls;
        idleStreak = 0;
        lastIdlePollMs = now;
        return;
    }
    // A long gap since the last poll means the game was busy between polls, so the streak restarts
    // and this poll does not nap.
    if (now - lastIdlePollMs > IdleGapMs) {
        idleStreak = 0;
    } else {
        idleStreak = std::min(idleStreak + 1, 1000);
    }
    lastIdlePollMs = now;
    if (idleStreak == 0) return;
    // Naps lengthen with the streak: 2 ms at the first, then 3, up to maxNapMs.
    int ms = std::min(maxNapMs, 1 + idleStreak);
    waitEvents(std::min(ms, waitBudget(ms)));
    // Read again after the wait, so the nap itself does not count as a gap.
    lastIdlePollMs = nowMs();
}

TimeOfDay SdlPlatform::timeOfDay() {
    Impl& s = *impl_;
    s.service();
    s.idlePoll(MaxClockNapMs); // a busy wait on the clock naps instead of spinning
    std::int64_t ms = s.fixedStart ? (s.startMsOfDay + s.nowMs()) % MsPerDay : localMsOfDay();
    TimeOfDay t;
    // For 47107250 this gives 13 hours, 5 minutes, 7 seconds and 25 hundredths.
    t.hours = static_cast<int>(ms / 3600000);
    t.minutes = static_cast<int>(ms / 60000 % 60);
    t.seconds = static_cast<int>(ms / 1000 % 60);
    t.hundredths = static_cast<int>(ms / 10 % 100);
    return t;
}

void SdlPlatform::sleepMs(int ms) {
    Impl& s = *impl_;
    std::int64_t deadline = s.nowMs() + std::max(ms, 0);
    // Taken before the first service call, so input arriving there ends the sleep, while keys
    // already waiting do not.
    std::uint64_t serial = s.inputSerial;
    for (;;) {
        s.service();
        if (s.inputSerial != serial) return; // input wakes the sleeper at once
        std::int64_t left = deadline - s.nowMs();
        if (left <= 0) return;
        s.waitEvents(s.waitBudget(left));
    }
}

void SdlPlatform::setClockScale(double scale) {
    Impl& s = *impl_;
    // Written as a negation so that NaN is refused too.
    if (!(scale > 0) || scale > 1000) return;
    // The platform's time carries on from where it is.
    const std::int64_t now = s.nowMs();
    s.clockScale = scale;
    // At platform time 6000 and scale 3, the start is placed 2000 real milliseconds back.
    s.createdMs = steadyMs() - static_cast<std::int64_t>(now / scale);
}

void SdlPlatform::setStartTime(TimeOfDay start) {
    Impl& s = *impl_;
    std::int64_t ms =
        ((static_cast<std::int64_t>(start.hours) * 60 + start.minutes) * 60 + start.seconds) *
            1000 +
        static_cast<std::int64_t>(start.hundredths) * 10;
    // Elapsed time is taken off because timeOfDay adds it back. A start of 1000 ms set at 5000
    // gives -4000, and the second remainder wraps it into the day, as C++ keeps the sign.
    s.startMsOfDay = ((ms - s.nowMs()) % MsPerDay + MsPerDay) % MsPerDay;
    s.fixedStart = true;
}

} // namespace vk
