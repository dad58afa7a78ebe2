#pragma once

#include <functional>
#include <string>
#include <vector>

#include "coach/EnergyMeter.h"
#include "controls/Controls.h"
#include "core/RunEvents.h"
#include "game/MainProgram.h"
#include "lessons/Lesson.h"

namespace vk::lessons {

// The key a player presses for a command in the cab, by the controls in
// force: "Z", "Space", or a controller's button when one is in use.
using KeyNamer = std::function<std::string(controls::Command)>;
KeyNamer keyboardNamer(const controls::Layout& layout);
KeyNamer controllerNamer(const controls::Layout& layout); // falls back to the keyboard's

// The text with each "{command}" (a name of controls.ini, as {power-up})
// replaced by its key.
std::string withKeys(std::string_view text, const KeyNamer& names);
// The placeholders of a text that name no command ("" when all do).
std::string unknownPlaceholder(std::string_view text);

struct Verdict {
    enum class Kind { None, Passed, Failed };
    Kind kind = Kind::None;
    std::string check; // the check that failed: "stop-within", "time-limit", ...
    std::string why;   // for the player: what happened
    int score = 0;     // the run's score when it was given
};

// Watches a lesson's run: shows its texts and hints in the band, judges the
// checks after each tick's driving checks, and ends the drive at the
// verdict. It reads the state and never changes it.
class LessonJudge final : public RunObserver,
                          public DriveControl,
                          public controls::AdditionCommands {
public:
    LessonJudge(const Lesson& lesson, const KeyNamer& names);

    // RunObserver.
    void runStarted(const Game& game) override;
    void afterDrivingChecks(const Game& game) override;
    void stopReached(const Game& game, int timingIndex) override;
    void breach(const Game& game, std::string_view reason) override;
    void runEnded(const Game& game) override;
    // DriveControl.
    bool endDrive(const Game& /*game*/) override { return verdict_.kind != Verdict::Kind::None; }
    // AdditionCommands: the hint key shows the hint again.
    void onCommand(controls::Command c) override;

    // The verdict; after the run, a run that ended without one (the driver
    // quit, the last stop) is failed on the first goal not reached.
    const Verdict& verdict() const { return verdict_; }
    // The traction energy of the lesson's drive so far, by the coach's meter.
    double kwh() const { return meter_.run().tractionKwh; }
    void finish(const Game& game);
    // The verdict for the band, a line at a time: what happened, then the
    // lesson's success or failure text.
    std::vector<std::string> verdictLines() const;

private:
    struct Progress {
        bool met = false;
        int warningTick = -1; // AwsWithin: the tick the warning was first seen
    };
    void fail(const Game& game, std::size_t check, std::string why);
    void failOn(const Game& game, std::string check, std::string why);
    void say(const Game& game, const std::string& text);
    void showPart(); // the band is enough: the hint key comes with no game at hand

    const Lesson& lesson_;
    std::string introduction_;
    std::vector<std::string> hints_;
    std::string success_;
    std::string failure_;
    std::vector<Progress> progress_;
    Verdict verdict_;
    Band* band_ = nullptr;
    int ticks_ = 0;
    std::size_t nextHint_ = 0;
    int shownHint_ = -1; // -1: the introduction
    // A text is shown a part (split at "|") at a time.
    const std::string* showing_ = nullptr;
    std::size_t part_ = 0;
    int partTicks_ = 0;
    bool moved_ = false;
    bool energyChecked_ = false;
    coach::EnergyMeter meter_;
};

// How long each part of a text stays before the next, in ticks.
inline constexpr int PartTicks = 10;

// Runs the lesson's drive from VLRP.SAV in the current folder (the caller
// puts the start state there): start-up, the start state continued, the cab
// until the verdict, the driver's quit or the last stop, then the sound off;
// the graphics stay open for the caller's choice after the verdict. No final
// report: the verdict takes its place. The judge must be in the game's hub.
// Returns 1 when the start state cannot be taken.
int lessonProgram(Game& game, LessonJudge& judge);

} // namespace vk::lessons
