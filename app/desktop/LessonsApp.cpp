/*
 * Lists the lessons with the player's progress, and plays them in the window. For playing, a local
 * Host object gives the course runner what it needs from the desktop: the band, key names,
 * messages, one try at a time and the choice after it. Each try goes through the recorder's
 * session, with the lesson's judge watching the game's hub. Replaying a recorded lesson takes the
 * same path, but plays a single try and leaves the progress alone.
 */
#include "app/desktop/LessonsApp.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <ostream>

#include "lessons/Course.h"
#include "lessons/Lesson.h"
#include "lessons/LessonRun.h"
#include "lessons/Progress.h"
#include "recorder/KeptFiles.h"

namespace vk::app {

namespace {

namespace fs = std::filesystem;

// Problems are reported without stopping anything, so callers must be ready for a set with no
// lessons in it.
lessons::LessonSet loadCourse(std::ostream& err) {
    lessons::LessonSet set = lessons::loadLessons(lessons::lessonsDir());
    for (const std::string& p : set.problems)
        err << "velkrane: " << p << '\n';
    return set;
}

lessons::Progress loadProgress(std::ostream& err) {
    std::string message;
    lessons::Progress p = lessons::readProgress(lessons::progressFile(), message);
    if (!message.empty()) err << "velkrane: " << message << '\n';
    return p;
}

} // namespace

// Returns 1 when there was no lesson to list, otherwise 0, even if some files had problems.
int listLessons(std::ostream& out, std::ostream& err) {
    const lessons::LessonSet set = loadCourse(err);
    const lessons::Progress progress = loadProgress(err);
    const fs::path file = lessons::progressFile();
    out << "The lessons (velkrane --lesson N plays one";
    if (!file.empty()) out << "; progress in " << file.string();
    out << "):\n";
    int passed = 0;
    for (const lessons::Lesson& l : set.lessons) {
        const lessons::LessonProgress p = progress.of(l.number);
        char line[160];
        const std::string state = lessons::progressState(p);
        // "%-36.36s" both pads and cuts the title to 36 bytes, so a long title cannot push the
        // later columns out of line.
        std::snprintf(line, sizeof line, "%3d  %-36.36s %-18s %d %s\n", l.number, l.title.c_str(),
                      state.c_str(), p.tries, p.tries == 1 ? "try" : "tries");
        out << line;
        passed += p.passed ? 1 : 0;
    }
    out << passed << " of " << set.lessons.size() << " passed.\n";
    return set.lessons.empty() ? 1 : 0;
}

// The session is taken by value because its record path is rewritten below. The other arguments
// are held by reference in Host and must outlive the call.
int playLessons(int first, SdlPlatform& platform, const controls::Layout& layout,
                rec::SessionChoice session, const std::string& commandLine, std::ostream& err,
                const AppHooks& hooks, const ProgramAround& around,
                controls::AdditionCommands* others) {
    const lessons::LessonSet set = loadCourse(err);
    // An empty set is caught here too, since none_of is true for an empty range.
    if (std::none_of(set.lessons.begin(), set.lessons.end(),
                     [&](const lessons::Lesson& l) { return l.number == first; })) {
        err << "velkrane: no lesson " << first
            << " can be played (velkrane --lessons lists them)\n";
        return 64;
    }
    lessons::Progress progress = loadProgress(err);
    // The recording goes beside the player's saved games, not into the
    // lesson's folder, which goes when the try ends.
    std::error_code ec;
    if (session.record) session.recordPath = fs::absolute(session.recordPath, ec).string();
    const bool replaying = !session.replayPath.empty();

    // Lives only as long as this call. playCourse decides which lesson comes next and when to
    // stop; Host only carries out the steps.
    struct Host final : lessons::CourseHost {
        SdlPlatform& platform;
        const controls::Layout& layout;
        const rec::SessionChoice& session;
        const std::string& commandLine;
        std::ostream& err;
        const AppHooks& hooks;
        const ProgramAround& around;
        controls::AdditionCommands* others;
        bool replaying;
        Host(SdlPlatform& p, const controls::Layout& l, const rec::SessionChoice& s,
             const std::string& c, std::ostream& e, const AppHooks& h, const ProgramAround& a,
             controls::AdditionCommands* o, bool r)
            : platform(p), layout(l), session(s), commandLine(c), err(e), hooks(h), around(a),
              others(o), replaying(r) {}

        Band* band() override { return platform.band(); }
        lessons::KeyNamer keyNamer() override {
            // Looked up at each call, so a controller connected between two calls changes the
            // names from keyboard keys to controller buttons.
            return platform.controllerCount() > 0 ? lessons::controllerNamer(layout)
                                                  : lessons::keyboardNamer(layout);
        }
        void say(const std::string& message) override { err << "velkrane: " << message << '\n'; }
        int playTry(const lessons::Lesson& lesson, lessons::LessonJudge& judge,
                    bool& closed) override {
            rec::ReplayFolder folder;
            std::string error;
            // A replay's folder holds the start state its recording kept.
            if (!replaying &&
                !folder.enter({rec::KeptFile{"VLRP.SAV", lesson.startStateBytes}}, {}, error)) {
                say(error);
                // Returns before the hint router is installed, so the platform still has the
                // commands it had before the try.
                return 73;
            }
            // The router lives in this function while the platform keeps its address, so the
            // platform must be given the old commands back before the try returns.
            lessons::HintRouter commands(judge, others);
            platform.setAdditionCommands(&commands);
            int code = 0;
            try {
                code = rec::runSession(
                    platform, [this]() { return platform.wallSeconds(); }, session, commandLine,
                    [&](Game& game) {
                        // The caller's hook sees the game before the judge is attached, and the
                        // judge is attached before the program starts, so it misses nothing of the
                        // run.
                        if (hooks.beforeStart) hooks.beforeStart(platform, game);
                        game.hub.add(&judge);
                        // The start time is set inside the program, so it comes after whatever
                        // `around` does before calling it.
                        auto program = [&](Game& g) {
                            // Every try starts at the same time of day, its seed.
                            platform.setStartTime(lesson.seed);
                            return lessons::lessonProgram(g, judge);
                        };
                        // Without an `around`, the program is called directly, because calling an
                        // empty std::function throws.
                        return around ? around(game, program) : program(game);
                    },
                    err);
            } catch (const ProgramExit& e) {
                // The window closed: the run and the lessons end here.
                code = e.code;
                // Tells the course runner that this was no ordinary end of a try. Catching the
                // exit here also lets the steps below put the platform back in order.
                closed = true;
            }
            platform.setAdditionCommands(others);
            folder.leave();
            platform.soundOff();
            return code;
        }
        lessons::Choice choose(const std::vector<std::string>& verdict, bool hasNext) override {
            return lessons::waitForChoice(
                platform, [this]() { return platform.wallSeconds(); }, verdict, hasNext);
        }
        void nextTry() override {
            // The next try starts as the program does, on a surface as new: the
            // cab's palette and drawing state stay with the try that made them.
            platform.surface() = *std::make_unique<Surface>();
        }
    } host(platform, layout, session, commandLine, err, hooks, around, others, replaying);

    lessons::CourseOptions options;
    options.progressFile = lessons::progressFile().string();
    // A replay repeats a try that was already played, so it must not count again in the player's
    // progress.
    options.keepProgress = !replaying;
    options.oneTry = replaying;
    try {
        return lessons::playCourse(set, first, progress, options, host);
    } catch (const ProgramExit& e) {
        return e.code; // the window closed at the choice
    }
}

} // namespace vk::app
