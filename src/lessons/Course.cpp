/*
 * Runs the loop of a lesson course: brief, play a try, keep its verdict, ask what comes next.
 * playCourse holds the order and leaves playing, choosing and messages to the CourseHost, while
 * waitForChoice is a ready-made choice loop on a Platform. A verdict is stored before the choice
 * is offered, so leaving or closing afterwards does not lose the try.
 */
#include "lessons/Course.h"

#include <algorithm>

namespace vk::lessons {

std::string choicesText(bool hasNext) {
    return hasNext ? "R: try again    N: next lesson    Esc: leave"
                   : "R: try again    Esc: leave (the last lesson)";
}

// Enter (13) counts as R and Esc (27) as leave. N on the last lesson falls through to false, so
// the wait goes on; choice is written only when true is returned.
bool choiceOfKey(int key, bool hasNext, Choice& choice) {
    if (key == 'r' || key == 'R' || key == 13) {
        choice = Choice::Again;
        return true;
    }
    if ((key == 'n' || key == 'N') && hasNext) {
        choice = Choice::Next;
        return true;
    }
    if (key == 27 || key == 'q' || key == 'Q' || key == 'l' || key == 'L') {
        choice = Choice::Leave;
        return true;
    }
    return false;
}

Choice waitForChoice(Platform& platform, const std::function<double()>& seconds,
                     const std::vector<std::string>& verdict, bool hasNext) {
    Band* band = platform.band();
    const std::string choices = choicesText(hasNext);
    std::size_t line = 0;
    // A negative time means nothing has been shown yet, so the first pass draws at once instead of
    // after four seconds.
    double shownAt = -1;
    while (true) {
        const double now = seconds();
        if (band != nullptr && !verdict.empty() && (shownAt < 0 || now - shownAt >= 4)) {
            band->show(BandSource::Lesson, verdict[line]);
            band->show(BandSource::Notice, choices);
            // Wraps to the first line after the last; the emptiness test above also keeps this
            // from dividing by zero.
            line = (line + 1) % verdict.size();
            shownAt = now;
        }
        if (platform.keyWaiting()) {
            Choice c = Choice::Leave;
            // A key that makes no choice is still read, and so does not hold up the next one.
            if (choiceOfKey(platform.readKey(), hasNext, c)) return c;
        }
        // The pause keeps the wait from using a whole processor; a key is noticed about 50 ms late
        // at worst.
        platform.sleepMs(50);
    }
}

std::string progressState(const LessonProgress& p) {
    if (p.passed) return "passed, best " + std::to_string(p.best);
    return p.tries > 0 ? "not yet" : "new";
}

std::string briefingText(const Lesson& lesson) {
    return "Lesson " + std::to_string(lesson.number) + ": " + lesson.title +
           ". Read the briefing, then a key.";
}

void HintRouter::onCommand(controls::Command c) {
    if (c == controls::Command::LessonHint)
        judge_.onCommand(c);
    else if (others_ != nullptr)
        others_->onCommand(c);
}

void keepVerdict(const Lesson& lesson, const Verdict& v, Progress& progress,
                 const CourseOptions& options, CourseHost& host) {
    if (!options.keepProgress || v.kind == Verdict::Kind::None) return;
    progress.record(lesson.number, v.kind == Verdict::Kind::Passed, v.score);
    std::string error;
    // The result is recorded in memory first, so a failed write costs only the file: the player is
    // told and the course goes on with the new progress.
    if (!options.progressFile.empty() && !writeProgress(options.progressFile, progress, error))
        host.say("the lessons' progress was not kept: " + error);
    host.progressKept(progress);
}

int playCourse(const LessonSet& set, int first, Progress& progress, const CourseOptions& options,
               CourseHost& host) {
    auto it = std::find_if(set.lessons.begin(), set.lessons.end(),
                           [&](const Lesson& l) { return l.number == first; });
    // An unknown first lesson ends the course with code 64 before anything is shown or played.
    if (it == set.lessons.end()) return 64;
    int code = 0;
    while (true) {
        const Lesson& lesson = *it;
        // A new judge for each try, so nothing of an earlier verdict carries over.
        LessonJudge judge(lesson, host.keyNamer());
        if (Band* band = host.band()) {
            band->clear(BandSource::Notice);
            band->show(BandSource::Lesson, briefingText(lesson));
        }
        bool closed = false;
        code = host.playTry(lesson, judge, closed);
        const Verdict& v = judge.verdict();
        if (v.kind == Verdict::Kind::None) return code; // never started
        keepVerdict(lesson, v, progress, options, host);
        // Tested after keepVerdict, so a try cut short by closing the program still counts if it
        // has a verdict.
        if (closed || options.oneTry) return code;
        const auto next = it + 1;
        const Choice c = host.choose(judge.verdictLines(), next != set.lessons.end());
        if (c == Choice::Leave) return 0;
        // Again leaves the iterator where it is. Next is expected only when hasNext was true,
        // since the loop dereferences the iterator without another check.
        if (c == Choice::Next) it = next;
        host.nextTry();
        if (Band* band = host.band()) {
            band->clear(BandSource::Lesson);
            band->clear(BandSource::Notice);
        }
    }
}

} // namespace vk::lessons
