#include "app/desktop/LessonsApp.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <ostream>

#include "lessons/Lesson.h"
#include "lessons/LessonRun.h"
#include "lessons/Progress.h"
#include "recorder/KeptFiles.h"

namespace vk::app {

namespace {

namespace fs = std::filesystem;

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

// The choice after a verdict: the band's second line, and the key for each.
enum class Choice { Again, Next, Leave };

Choice choose(SdlPlatform& platform, const std::vector<std::string>& verdict, bool hasNext) {
    Band* band = platform.band();
    const std::string choices = hasNext ? "R: try again    N: next lesson    Esc: leave"
                                        : "R: try again    Esc: leave (the last lesson)";
    std::size_t line = 0;
    double shownAt = -1;
    while (true) {
        const double now = platform.wallSeconds();
        if (band != nullptr && (shownAt < 0 || now - shownAt >= 4)) {
            band->show(BandSource::Lesson, verdict[line]);
            band->show(BandSource::Notice, choices);
            line = (line + 1) % verdict.size();
            shownAt = now;
        }
        if (platform.keyWaiting()) {
            const int k = platform.readKey();
            if (k == 'r' || k == 'R' || k == 13) return Choice::Again;
            if ((k == 'n' || k == 'N') && hasNext) return Choice::Next;
            if (k == 27 || k == 'q' || k == 'Q' || k == 'l' || k == 'L') return Choice::Leave;
        }
        platform.sleepMs(50);
    }
}

} // namespace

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
        std::string state =
            p.passed ? "passed, best " + std::to_string(p.best) : (p.tries > 0 ? "not yet" : "new");
        std::snprintf(line, sizeof line, "%3d  %-36.36s %-18s %d %s\n", l.number, l.title.c_str(),
                      state.c_str(), p.tries, p.tries == 1 ? "try" : "tries");
        out << line;
        passed += p.passed ? 1 : 0;
    }
    out << passed << " of " << set.lessons.size() << " passed.\n";
    return set.lessons.empty() ? 1 : 0;
}

int playLessons(int first, SdlPlatform& platform, const controls::Layout& layout,
                rec::SessionChoice session, const std::string& commandLine, std::ostream& err,
                const AppHooks& hooks, const ProgramAround& around,
                controls::AdditionCommands* others) {
    const lessons::LessonSet set = loadCourse(err);
    auto at = [&](int number) {
        return std::find_if(set.lessons.begin(), set.lessons.end(),
                            [&](const lessons::Lesson& l) { return l.number == number; });
    };
    auto it = at(first);
    if (it == set.lessons.end()) {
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

    int code = 0;
    while (true) {
        const lessons::Lesson& lesson = *it;
        rec::ReplayFolder folder;
        std::string error;
        // A replay's folder holds the start state its recording kept.
        if (!replaying &&
            !folder.enter({rec::KeptFile{"VLRP.SAV", lesson.startStateBytes}}, {}, error)) {
            err << "velkrane: " << error << '\n';
            return 73;
        }
        const lessons::KeyNamer names = platform.controllerCount() > 0
                                            ? lessons::controllerNamer(layout)
                                            : lessons::keyboardNamer(layout);
        lessons::LessonJudge judge(lesson, names);
        // The hint key to the lesson, the other additions' keys where they went.
        struct Commands final : controls::AdditionCommands {
            lessons::LessonJudge& judge;
            controls::AdditionCommands* others;
            Commands(lessons::LessonJudge& j, controls::AdditionCommands* o)
                : judge(j), others(o) {}
            void onCommand(controls::Command c) override {
                if (c == controls::Command::LessonHint)
                    judge.onCommand(c);
                else if (others != nullptr)
                    others->onCommand(c);
            }
        } commands(judge, others);
        platform.setAdditionCommands(&commands);
        if (Band* band = platform.band()) {
            // Over the briefing, until the drive starts.
            band->clear(BandSource::Notice);
            band->show(BandSource::Lesson, "Lesson " + std::to_string(lesson.number) + ": " +
                                               lesson.title + ". Read the briefing, then a key.");
        }
        bool left = false;
        try {
            code = rec::runSession(
                platform, [&platform]() { return platform.wallSeconds(); }, session, commandLine,
                [&](Game& game) {
                    if (hooks.beforeStart) hooks.beforeStart(platform, game);
                    game.hub.add(&judge);
                    auto program = [&](Game& g) {
                        // Every try starts at the same time of day, its seed.
                        platform.setStartTime(lesson.seed);
                        return lessons::lessonProgram(g, judge);
                    };
                    return around ? around(game, program) : program(game);
                },
                err);
        } catch (const ProgramExit& e) {
            // The window closed: the run and the lessons end here.
            code = e.code;
            left = true;
        }
        platform.setAdditionCommands(others);
        folder.leave();
        platform.soundOff();
        const lessons::Verdict& v = judge.verdict();
        if (v.kind == lessons::Verdict::Kind::None) return code; // never started
        if (!replaying) {
            progress.record(lesson.number, v.kind == lessons::Verdict::Kind::Passed, v.score);
            const fs::path file = lessons::progressFile();
            if (!file.empty() && !lessons::writeProgress(file, progress, error))
                err << "velkrane: the lessons' progress was not kept: " << error << '\n';
        }
        if (left || replaying) return code;
        const auto next = it + 1;
        Choice c = Choice::Leave;
        try {
            c = choose(platform, judge.verdictLines(), next != set.lessons.end());
        } catch (const ProgramExit& e) {
            return e.code;
        }
        if (c == Choice::Leave) return 0;
        if (c == Choice::Next) it = next;
        // The next try starts as the program does, on a surface as new: the
        // cab's palette and drawing state stay with the try that made them.
        platform.surface() = *std::make_unique<Surface>();
        if (Band* band = platform.band()) {
            band->clear(BandSource::Lesson);
            band->clear(BandSource::Notice);
        }
    }
}

} // namespace vk::app
