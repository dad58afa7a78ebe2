// The key-to-screen latency log, when the environment asks for it.
#include "backends/sdl/SdlImpl.h"

namespace vk {

using namespace sdl;

void SdlPlatform::Impl::openLatencyLog() {
    const char* path = std::getenv("VELKRANE_LATENCY_LOG");
    // An unset or empty variable leaves logging off. A log already open is kept, so a second call
    // neither truncates the file nor moves the watched area.
    if (path == nullptr || path[0] == '\0' || latencyLog != nullptr) return;
    latencyLog = std::fopen(path, "w");
    if (latencyLog == nullptr) {
        std::fprintf(stderr, "velkrane: %s: cannot write the latency log\n", path);
        return;
    }
    int x = 0, y = 0, w = 0, h = 0;
    const char* area = std::getenv("VELKRANE_LATENCY_AREA");
    // All four numbers must parse and both sizes be positive, otherwise the watch bounds stay as
    // they were.
    if (area != nullptr && std::sscanf(area, "%d,%d,%d,%d", &x, &y, &w, &h) == 4 && w > 0 &&
        h > 0) {
        watchLeft = std::clamp(x, 0, Surface::MaxX);
        watchTop = std::clamp(y, 0, Surface::MaxY);
        // The right and bottom edges are inclusive, so x=10 with w=5 watches columns 10 to 14.
        watchRight = std::clamp(x + w - 1, 0, Surface::MaxX);
        watchBottom = std::clamp(y + h - 1, 0, Surface::MaxY);
    }
}

void SdlPlatform::Impl::closeLatencyLog() {
    if (latencyLog == nullptr) return;
    // Presses still waiting are written as unseen before the file closes, because logPress writes
    // to latencyLog without checking it.
    for (int i = 0; i < pressesWaitingCount; ++i)
        logPress(pressesWaiting[static_cast<std::size_t>(i)], 0, false);
    pressesWaitingCount = 0;
    std::fclose(latencyLog);
    latencyLog = nullptr;
}

void SdlPlatform::Impl::notePress(Uint32 atMs, SDL_Keycode sym) {
    if (pressesWaitingCount == static_cast<int>(pressesWaiting.size())) {
        logPress(pressesWaiting[0], 0, false); // never shown while sixteen more came
        // Shifting down by one keeps the list oldest first and frees the last slot for the new
        // press.
        std::copy(pressesWaiting.begin() + 1, pressesWaiting.end(), pressesWaiting.begin());
        --pressesWaitingCount;
    }
    pressesWaiting[static_cast<std::size_t>(pressesWaitingCount++)] = {atMs, sym};
}

void SdlPlatform::Impl::logPress(const Press& p, Uint32 shownMs, bool shown) {
    const char* name = SDL_GetKeyName(p.sym);
    if (name == nullptr || name[0] == '\0') name = "?";
    std::fprintf(latencyLog, "key=");
    // Whitespace becomes an underscore so the name stays one field, "Left Shift" giving
    // Left_Shift. The cast matters because isspace is undefined for negative values.
    for (const char* c = name; *c != '\0'; ++c)
        std::fputc(std::isspace(static_cast<unsigned char>(*c)) ? '_' : *c, latencyLog);
    if (shown)
        std::fprintf(latencyLog, " event_ms=%u shown_ms=%u latency_ms=%u\n", p.atMs, shownMs,
                     shownMs - p.atMs);
    else
        std::fprintf(latencyLog, " event_ms=%u latency_ms=unseen\n", p.atMs);
    // Flushing each line keeps it in the file even if the process ends abruptly.
    std::fflush(latencyLog);
}

void SdlPlatform::Impl::notePresented(bool changedArea) {
    if (latencyLog == nullptr || pressesWaitingCount == 0) return;
    const Uint32 now = SDL_GetTicks();
    int kept = 0;
    for (int i = 0; i < pressesWaitingCount; ++i) {
        const Press p = pressesWaiting[static_cast<std::size_t>(i)];
        // A change in the watched area answers every waiting press at once. Otherwise a press 2001
        // ms old is given up as unseen, while one of 2000 ms is moved down to stay waiting. The
        // unsigned subtraction holds even when the tick counter wraps.
        if (changedArea)
            logPress(p, now, true);
        else if (now - p.atMs > 2000)
            logPress(p, 0, false);
        else
            pressesWaiting[static_cast<std::size_t>(kept++)] = p;
    }
    pressesWaitingCount = kept;
}

} // namespace vk
