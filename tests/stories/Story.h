#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/runner/Autopilot.h"
#include "app/runner/InputPort.h"
#include "app/runner/Runner.h"
#include "app/runner/ScriptPlayer.h"
#include "support/TestGame.h"

namespace vk::test {

// What one tick left behind, right after its driving checks.
struct TickRow {
    double wall = 0;
    double clock = 0;
    double position = 0;
    double speed = 0;
    int lineSpeed = 0;
    int locoMaxSpeed = 0;
    int power = 0;
    int brake = 0;
    int status = 0;
    int displayMode = 0;
    int aws = 0;
    int aspect = 0;
    int score = 0;
};

// A whole program run on the headless platform, in the current directory,
// played by a script, the autopilot, or a test's own hand (the hook), in the
// same way the runner plays it. Every tick is recorded.
class Story : public InputSource, public run::InputPort, public TickObserver {
public:
    explicit Story(TimeOfDay start, run::AutopilotPlan plan = {});

    // A script in the runner's language; "autopilot on" hands over to the plan.
    void setScript(const std::string& text);
    // The autopilot drives from the start (as --autopilot does).
    void autopilotFromStart() { driving_ = true; }
    void setDriving(bool on) { driving_ = on; }
    bool driving() const { return driving_; }

    // Called on every input poll before the script or the autopilot; return
    // true to keep them from acting on this poll.
    std::function<bool(Story&)> hook;
    // From now on nothing more is pressed, and the idle limit may end a run
    // that waits for input.
    void handsOff() { handsOff_ = true; }
    // Keys the autopilot or the script press pass through here: false drops one.
    std::function<bool(int key)> keyFilter;

    // Runs the program to its end.
    run::Outcome run();
    std::string summary() const { return summary_; }

    TestGame& testGame() { return *tg_; }
    const SimState& state() const { return tg_->game.state; }
    HeadlessPlatform& platform() { return tg_->platform; }
    const std::vector<TickRow>& ticks() const { return ticks_; }

    // InputPort.
    double now() const override { return tg_->platform.wallSeconds(); }
    void key(int k) override;
    void click(int x, int y) override { tg_->platform.pushClick(x, y); }
    const Surface& screen() const override { return tg_->platform.surface(); }
    const Game& game() const override { return tg_->game; }
    // A key that bypasses the filter: the test's own hand.
    void press(int k) { tg_->platform.pushKey(k); }
    // The same, due a number of virtual seconds from now.
    void pressLater(int k, double seconds) { tg_->platform.pushKey(k, now() + seconds); }

private:
    // InputSource.
    void poll(HeadlessPlatform&) override;
    bool active() const override;
    // TickObserver.
    void afterDrivingChecks(const Game& game) override;

    std::unique_ptr<TestGame> tg_;
    std::unique_ptr<run::Autopilot> autopilot_;
    std::optional<run::ScriptPlayer> player_;
    bool driving_ = false;
    bool handsOff_ = false;
    std::vector<TickRow> ticks_;
    std::string summary_;
};

// One whole autopilot run of a service and power from a start time, in the
// current directory; the summary line is the runner's.
struct WholeRun {
    run::Outcome outcome;
    std::string summary;
    std::vector<TickRow> ticks;
};
WholeRun runWithAutopilot(int service, int power, TimeOfDay start, int clockRate = 6);

} // namespace vk::test
