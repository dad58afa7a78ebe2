/*
 * Plays a whole program run on the headless platform and records it tick by tick. The constructor
 * registers the story as both the platform's input source and an observer of the game, so input is
 * asked for through poll() and active() while afterDrivingChecks() collects the rows. Input has a
 * fixed precedence: hands-off silences everything, then come the hook, a script and the autopilot.
 * Script, hook and driving flag must be set before run() to affect it from the start.
 */
#include "stories/Story.h"

#include <gtest/gtest.h>

#include "game/MainProgram.h"

namespace vk::test {

Story::Story(TimeOfDay start, run::AutopilotPlan plan)
    : tg_(std::make_unique<TestGame>(start)), autopilot_(run::makeAutopilot(plan)) {
    tg_->platform.setInputSource(this);
    tg_->game.hub.add(this);
}

void Story::setScript(const std::string& text) {
    run::Script script;
    run::ScriptError error;
    if (!run::parseScript(text, script, error)) {
        ADD_FAILURE() << "bad story script line " << error.lineNumber << ": " << error.message;
        return;
    }
    // The player holds a bare pointer to the autopilot; autopilot_ is declared before player_, so
    // it is destroyed after it.
    player_.emplace(std::move(script), std::string(), autopilot_.get(), false);
}

void Story::key(int k) {
    if (!keyFilter || keyFilter(k)) tg_->platform.pushKey(k);
}

void Story::poll(HeadlessPlatform&) {
    if (handsOff_) return;
    if (hook && hook(*this)) return;
    // With a script loaded, driving_ is not consulted: the autopilot acts only through the player.
    if (player_) {
        player_->poll(*this);
    } else if (driving_ && autopilot_) {
        autopilot_->poll(*this);
    }
}

bool Story::active() const {
    if (handsOff_) return false;
    // An installed hook counts as active even when it declines every poll, until handsOff().
    if (hook) return true;
    if (player_) return player_->active();
    return driving_;
}

void Story::afterDrivingChecks(const Game& game) {
    const SimState& s = game.state;
    TickRow row;
    row.wall = tg_->platform.wallSeconds();
    row.clock = s.simClock;
    row.position = s.trainPosition;
    row.speed = s.trainSpeed;
    row.lineSpeed = s.lineSpeed;
    row.locoMaxSpeed = s.locoMaxSpeed;
    row.power = s.powerNotch;
    row.brake = s.brakeStep;
    row.status = s.statusCode;
    row.displayMode = s.displayMode;
    row.aws = s.awsState;
    row.aspect = s.signalAspect;
    row.score = s.score;
    ticks_.push_back(row);
}

run::Outcome Story::run() {
    ticks_.reserve(4000);
    TestGame::RunResult result = tg_->runMainProgram();
    // front() on an empty list is undefined, so no output becomes an empty line.
    std::string firstLine =
        tg_->platform.textLines().empty() ? std::string() : tg_->platform.textLines().front();
    run::Outcome outcome =
        run::classify(tg_->game.state, result.code, result.end == TestGame::RunResult::End::Exited,
                      result.end == TestGame::RunResult::End::NoInput, firstLine);
    summary_ = run::summaryLine(outcome, tg_->game.state);
    return outcome;
}

WholeRun runWithAutopilot(int service, int power, TimeOfDay start, int clockRate) {
    Story story(start, run::AutopilotPlan{service, power, clockRate});
    story.autopilotFromStart();
    WholeRun result;
    result.outcome = story.run();
    result.summary = story.summary();
    result.ticks = story.ticks();
    return result;
}

} // namespace vk::test
