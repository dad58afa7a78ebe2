#pragma once

#include <functional>
#include <string>
#include <vector>

#include "controls/Controls.h"
#include "lessons/Lesson.h"
#include "lessons/LessonRun.h"
#include "lessons/Progress.h"
#include "platform/Band.h"
#include "platform/Platform.h"

// The course as a player goes through it, the same in the window and on the
// web page: a try of a lesson, its verdict kept in the progress, then try
// again, the next lesson or leave. The front end plays each try (its own
// folder, its own game) and gives the choice; the rest is here.
namespace vk::lessons {

enum class Choice { Again, Next, Leave };

// The band's second line after a verdict: the keys of the choices.
std::string choicesText(bool hasNext);
// The choice a key makes after a verdict; false for any other key.
bool choiceOfKey(int key, bool hasNext, Choice& choice);
// Waits for a key that makes a choice, turning the verdict's lines over on
// the band's first line every few seconds and the choices on its second.
// `seconds` is the front end's own clock (never the game's: no run is live).
Choice waitForChoice(Platform& platform, const std::function<double()>& seconds,
                     const std::vector<std::string>& verdict, bool hasNext);

// A lesson's state for a list: "passed, best 950", "not yet" or "new".
std::string progressState(const LessonProgress& progress);
// Over the briefing until the drive starts.
std::string briefingText(const Lesson& lesson);

// The additions' commands during a try: the hint key to the lesson, the
// others where they went before.
class HintRouter final : public controls::AdditionCommands {
public:
    HintRouter(LessonJudge& judge, controls::AdditionCommands* others)
        : judge_(judge), others_(others) {}
    void onCommand(controls::Command c) override;

private:
    LessonJudge& judge_;
    controls::AdditionCommands* others_;
};

// What a front end does for the course.
class CourseHost {
public:
    virtual ~CourseHost() = default;
    virtual Band* band() = 0;
    // The keys of the controls in force (a controller's when one is in use).
    virtual KeyNamer keyNamer() = 0;
    // One try: the lesson's start state in a folder of its own, a new game
    // with `judge` in its hub, lessonProgram. `closed`: the player closed
    // the program, and the course ends once the try is kept.
    virtual int playTry(const Lesson& lesson, LessonJudge& judge, bool& closed) = 0;
    virtual Choice choose(const std::vector<std::string>& verdict, bool hasNext) = 0;
    // A message for the player (a progress file that could not be written).
    virtual void say(const std::string& message) = 0;
    // The progress after a try was kept (a page redraws its list).
    virtual void progressKept(const Progress& /*progress*/) {}
    // Between two tries, before the next starts.
    virtual void nextTry() {}
};

struct CourseOptions {
    std::string progressFile; // where the progress is kept; empty: not kept
    bool keepProgress = true; // false for a replay, which only shows a try again
    bool oneTry = false;      // a replay: no choice after the verdict
};

// Keeps a try's verdict in `progress` and writes it (a problem is said
// through the host); nothing for a replay or a try without a verdict.
void keepVerdict(const Lesson& lesson, const Verdict& verdict, Progress& progress,
                 const CourseOptions& options, CourseHost& host);

// Plays the course from lesson `first` (which must be in `lessons`): tries,
// verdicts into `progress` (written whole after each), the choice after
// each. Returns the last try's code, 0 when the player leaves.
int playCourse(const LessonSet& lessons, int first, Progress& progress,
               const CourseOptions& options, CourseHost& host);

} // namespace vk::lessons
