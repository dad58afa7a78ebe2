#include "backends/web/WebAccess.h"

#include <emscripten.h>

#include "backends/web/WebPlatform.h"

// The page side lives in velkrane-access.js as Module.vkAccess.

// clang-format off
EM_JS(void, vk_access_say, (int kind, const char* text, int length), {
    Module.vkAccess.say(kind, UTF8ToString(text, length));
});
EM_JS(void, vk_access_cancel, (), { Module.vkAccess.cancel(); });
EM_JS(void, vk_access_mirror, (int field, const char* text, int length), {
    Module.vkAccess.mirror(field, UTF8ToString(text, length));
});
EM_JS(int, vk_access_reduced_motion, (), { return Module.vkAccess.reducedMotion() ? 1 : 0; });
// clang-format on

namespace vk {

void WebSpeech::say(SpeechKind kind, std::string_view text) {
    vk_access_say(static_cast<int>(kind), text.data(), static_cast<int>(text.size()));
}

void WebSpeech::cancel() {
    vk_access_cancel();
}

void WebAccess::speak() {
    for (const announce::Announcement& a : announcer_.made()) {
        if (a.kind == SpeechKind::Prompt || a.kind == SpeechKind::Screen) asked_ = a.text.view();
        speech_.say(a.kind, a.text.view());
    }
    announcer_.clearMade();
}

// Sends the fields that changed. The page's own clock, not the game's, paces
// it, so the game's time and input are never read for it.
void WebAccess::mirror(const SimState& state, bool now) {
    const double ms = emscripten_get_now();
    if (!now && ms - lastMirrorMs_ < MirrorPeriodMs) return;
    lastMirrorMs_ = ms;
    // A player may change the setting while the page is open.
    platform_.setSteadyCues(vk_access_reduced_motion() != 0);
    const announce::Mirror m = announce::composeMirror(state, prompt_, driving_, asked_.view());
    if (everShown_ && m == shown_) return;
    const std::string_view fields[] = {m.speed, m.signal, m.stop, m.time, m.status, m.prompt};
    const std::string_view was[] = {shown_.speed, shown_.signal, shown_.stop,
                                    shown_.time,  shown_.status, shown_.prompt};
    for (int i = 0; i < 6; ++i)
        if (!everShown_ || fields[i] != was[i])
            vk_access_mirror(i, fields[i].data(), static_cast<int>(fields[i].size()));
    shown_ = m;
    everShown_ = true;
}

void WebAccess::afterDrivingChecks(const Game& game) {
    announcer_.observe(game.state);
    speak();
    mirror(game.state, false);
}

void WebAccess::pointsChanged(const Game& game, int signedPoints, std::string_view reason) {
    announcer_.pointsChanged(game.state, signedPoints, reason);
    speak();
}

void WebAccess::textShown(const Game& game, std::string_view text, Point at, int) {
    announcer_.textShown(game.state, text, at.y);
    const bool asks = !announcer_.made().empty();
    speak();
    // A question grows as its pieces are drawn; the mirror shows it whole.
    if (asks && prompt_ != Prompt::Cab) mirror(game.state, true);
}

void WebAccess::promptChanged(const Game& game, Prompt prompt) {
    asked_ = ""; // what the last prompt asked is not this one's question
    announcer_.promptChanged(game.state, prompt);
    speak();
    prompt_ = prompt;
    mirror(game.state, true);
}

void WebAccess::pageCleared(const Game&) {
    announcer_.pageCleared();
}

void WebAccess::runStarted(const Game& game) {
    announcer_.runStarted();
    driving_ = true;
    mirror(game.state, true);
}

void WebAccess::runEnded(const Game& game) {
    mirror(game.state, true);
}

void WebAccess::finish(const SimState& state) {
    announcer_.finish(state);
    speak();
}

} // namespace vk
