/*
 * Connects the coach's feed to the band line and the page. Each tick pushes the state into feed_,
 * lets it plan for a slice, then puts the current advice on the band. The coach command toggles
 * the line and, outside lessons, writes the choice to the settings file and has the page persist
 * it.
 */
#include "app/web/WebCoach.h"

#include <emscripten.h>

#include <utility>

// clang-format off
// The page keeps the last plans' timings for its tests and figures.
EM_JS(void, vk_web_coach_plan, (double ms, double longestSliceMs, int slices, double miles,
                                int passes, int dropped), {
    const vk = Module.vk;
    vk.coachPlans = vk.coachPlans || [];
    if (vk.coachPlans.length >= 100) vk.coachPlans.shift();
    vk.coachPlans.push({ ms: ms, longestSliceMs: longestSliceMs, slices: slices, miles: miles,
                         passes: passes, dropped: dropped });
});
// Touch layouts without a coach button are allowed for, so the button is looked up each time and
// skipped when absent.
EM_JS(void, vk_web_coach_shown, (int on), {
    Module.vk.coachShown = on !== 0;
    const b = document.querySelector('#touch [data-cmd="coach"]');
    if (b) b.setAttribute('aria-pressed', on !== 0 ? 'true' : 'false');
});
EM_JS(void, vk_web_coach_persist, (), { Module.vk.persist(); });
EM_JS(void, vk_web_coach_warn, (const char* text, int length), {
    console.warn(UTF8ToString(text, length));
});
// clang-format on

namespace vk {

namespace {

double browserMs() {
    return emscripten_get_now();
}

// A problem with the file goes to the browser's console as a warning, and the settings that were
// read are used all the same.
settings::DesktopSettings readSettings(const std::string& file) {
    std::string warning;
    settings::DesktopSettings s = settings::readDesktopSettings(file, warning);
    if (!warning.empty()) {
        const std::string text = "velkrane: " + warning;
        vk_web_coach_warn(text.data(), static_cast<int>(text.size()));
    }
    return s;
}

} // namespace

// The initializers rely on the members' order in the class: settingsFile_ is filled before
// settings_ is read from it, and settings_ before line_ asks it whether to show.
WebCoach::WebCoach(Platform& page, std::string settingsFile, bool inLesson)
    : page_(page), settingsFile_(std::move(settingsFile)), settings_(readSettings(settingsFile_)),
      feed_(browserMs, sliceMs, frameMs), line_(settings_.coach.show && !inLesson),
      inLesson_(inLesson) {
    vk_web_coach_shown(line_.shown() ? 1 : 0);
}

void WebCoach::work() {
    feed_.work();
    // Reports a plan once, when the count has grown. If several finished in one call, only the
    // last one's timing is sent.
    if (feed_.plansTimed() > plansShown_) {
        plansShown_ = feed_.plansTimed();
        const coach::CoachFeed::PlanTiming& t = feed_.lastPlan();
        vk_web_coach_plan(t.ms, t.longestSliceMs, t.slices, t.miles, t.passes,
                          feed_.droppedTicks());
    }
    // Without a coach, or after the feed has failed, the line gets empty words, so old advice does
    // not stay up.
    if (const coach::Coach* c = feed_.coach(); c != nullptr && !feed_.failed())
        line_.say(page_.band(), c->advice());
    else
        line_.say(page_.band(), "");
}

void WebCoach::afterDrivingChecks(const Game& game) {
    feed_.push(game.state);
    work();
}

void WebCoach::runStarted(const Game& /*game*/) {
    feed_.reset();
    line_.say(page_.band(), "");
}

void WebCoach::runEnded(const Game& /*game*/) {
    line_.clear(page_.band());
}

void WebCoach::onCommand(controls::Command c) {
    if (c != controls::Command::Coach) return;
    line_.toggle(page_.band());
    vk_web_coach_shown(line_.shown() ? 1 : 0);
    if (inLesson_) return;
    // Kept at once: a page is closed, not quit.
    settings::DesktopSettings now = settings_;
    now.coach.show = line_.shown();
    std::string error;
    // settings_ holds what was last read or written and is the base for finding changes, so it
    // moves on only after a successful write.
    if (settings::writeChangedSettings(settingsFile_, settings_, now, &error)) {
        settings_ = now;
        vk_web_coach_persist();
    } else {
        const std::string text = "velkrane: the coach's setting was not kept: " + error;
        vk_web_coach_warn(text.data(), static_cast<int>(text.size()));
    }
}

} // namespace vk
