/*
 * Runs the lessons on the web page. offerLessons() loads the course and sends the menu its list;
 * playPageLessons() checks the wanted number and hands a PageHost to the shared course code, which
 * calls back for each try, message and choice. A try runs in a folder of its own holding the
 * lesson's start state. It ends either by returning from playTry(), which undoes its setup, or by
 * the program's exit, where a hook keeps the verdict and leaves the choice to the page.
 */
#include "app/web/WebLessons.h"

#include <emscripten.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "backends/web/WebPlatform.h"
#include "lessons/Course.h"
#include "lessons/LessonRun.h"

// clang-format off
EM_JS(int, vk_web_lesson_wanted, (), { return Module.vk.lessonWanted || 0; });
EM_JS(void, vk_web_lessons_list, (const char* list, int n1, const char* problems, int n2), {
    Module.vk.lessonsList(UTF8ToString(list, n1), UTF8ToString(problems, n2));
});
EM_JS(void, vk_web_lessons_notice, (const char* text, int length), {
    Module.vk.lessonsNotice(UTF8ToString(text, length));
});
EM_JS(void, vk_web_lesson_choice, (int state), { Module.vk.lessonChoice(state); });
EM_JS(void, vk_web_lesson_halted, (int lesson, int next), { Module.vk.lessonHalted(lesson, next); });
EM_JS(int, vk_web_pad_count, (), { return Module.vk.padCount(); });
EM_JS(double, vk_web_now_ms, (), { return performance.now(); });
// Returns the label's length in bytes without the closing zero, or 0 when the page has no label.
// stringToUTF8 cuts the text to fit capacity, closing zero included.
EM_JS(int, vk_web_touch_label, (const char* name, int n, char* out, int capacity), {
    var label = Module.vk.touchLabel(UTF8ToString(name, n));
    if (!label) return 0;
    return stringToUTF8(label, out, capacity);
});
// clang-format on

namespace vk::web {

namespace {

namespace fs = std::filesystem;

// The menu's list, a lesson a line: number, title, state, tries, passed.
std::string listText(const PageCourse& course) {
    std::string out;
    for (const lessons::Lesson& l : course.set.lessons) {
        const lessons::LessonProgress p = course.progress.of(l.number);
        // Tabs part the five fields and a newline ends the lesson, so a title must hold neither.
        // Lesson 3, tried twice and passed, gives 3, its title, its state, 2 and 1.
        out += std::to_string(l.number) + '\t' + l.title + '\t' + lessons::progressState(p) + '\t' +
               std::to_string(p.tries) + '\t' + (p.passed ? "1" : "0") + '\n';
    }
    return out;
}

void sendList(const PageCourse& course, const std::string& problems) {
    const std::string list = listText(course);
    vk_web_lessons_list(list.data(), static_cast<int>(list.size()), problems.data(),
                        static_cast<int>(problems.size()));
}

void notice(const std::string& text) {
    vk_web_lessons_notice(text.data(), static_cast<int>(text.size()));
}

// The page's side of a course. It holds references to the course, the platform, the wrapper and
// the options, so all of these must outlive it; others may be null only as far as HintRouter
// allows.
class PageHost final : public lessons::CourseHost {
public:
    PageHost(PageCourse& course, WebPlatform& platform, const ProgramAround& around,
             const lessons::CourseOptions& options, controls::AdditionCommands* others)
        : course_(course), platform_(platform), around_(around), options_(options),
          others_(others) {}

    Band* band() override { return platform_.band(); }
    lessons::KeyNamer keyNamer() override {
        // Controller or keyboard is settled when the namer is made, but the touch label is asked
        // for at each use, so a name follows the buttons the page has at that moment. A touch
        // label goes in square brackets; without one the controller or keyboard name is used.
        lessons::KeyNamer keys = vk_web_pad_count() > 0
                                     ? lessons::controllerNamer(platform_.layout())
                                     : lessons::keyboardNamer(platform_.layout());
        // Played by touch: the page's buttons, by their labels.
        return [keys](controls::Command c) {
            const std::string_view name = controls::commandName(c);
            char label[64] = {};
            const int n = vk_web_touch_label(name.data(), static_cast<int>(name.size()), label,
                                             static_cast<int>(sizeof label));
            return n > 0 ? "[" + std::string(label, static_cast<std::size_t>(n)) + "]" : keys(c);
        };
    }
    void say(const std::string& message) override { notice(message); }
    void progressKept(const lessons::Progress& progress) override {
        course_.progress = progress;
        // The list goes out after the new progress is in course_, since listText() reads it from
        // there.
        platform_.filesWritten(); // into the page's lasting storage
        sendList(course_, {});
    }
    // Assigns into the platform's existing surface, so references to that surface stay valid from
    // one try to the next.
    void nextTry() override {
        // A new surface, as the program starts on: the palette and drawing
        // state stay with the try that made them.
        platform_.surface() = *std::make_unique<Surface>();
    }

    int playTry(const lessons::Lesson& lesson, lessons::LessonJudge& judge,
                bool& /*closed*/) override {
        std::string error;
        // Comes before any hook or observer is set, so this early return has none to take down.
        if (!enterFolder(lesson, error)) {
            say(error);
            return 73;
        }
        // Lives on this function's stack, so the platform must be told to forget it before the
        // function returns.
        lessons::HintRouter commands(judge, others_);
        platform_.setAdditionCommands(&commands);
        auto game = std::make_unique<Game>(platform_);
        // The judge watches this try's game through the hub and is removed again once the program
        // has returned.
        game->hub.add(&judge);
        // The start time is set inside the program, so it is applied right before the lesson
        // starts even when a wrapper does work of its own first.
        auto program = [&](Game& g) {
            // Every try starts at the same time of day, its seed.
            platform_.setStartTime(lesson.seed);
            return lessons::lessonProgram(g, judge);
        };
        // A major breach ends the program, which the page cannot come back
        // from: the verdict is kept there, and the page offers the choice
        // itself, each choice a new start of the page.
        Game& g = *game;
        // The hook captures locals by reference, so it is cleared as soon as the program returns.
        // The verdict is finished and kept first, because the band's text and the page's choice
        // depend on it.
        platform_.setBeforeExit([this, &lesson, &judge, &g](int) {
            judge.finish(g);
            lessons::keepVerdict(lesson, judge.verdict(), course_.progress, options_, *this);
            int next = 0;
            // Finds the lesson after this one by its place in the list, not by adding one: with
            // lessons 1, 2 and 4, lesson 2 leads to 4, and 4 leaves next at 0, meaning none.
            // Writing the bound as i + 1 also keeps an empty list from wrapping round.
            for (std::size_t i = 0; i + 1 < course_.set.lessons.size(); ++i)
                if (course_.set.lessons[i].number == lesson.number)
                    next = course_.set.lessons[i + 1].number;
            if (Band* b = band()) {
                const std::vector<std::string> lines = judge.verdictLines();
                if (!lines.empty()) b->show(BandSource::Lesson, lines.front());
                b->show(BandSource::Notice, lessons::choicesText(next > 0));
            }
            vk_web_lesson_halted(lesson.number, next);
        });
        // The wrapper, when there is one, gets both the game and the program to run; otherwise the
        // program runs directly. Either way its code is what the course receives.
        const int code = around_ ? around_(*game, program) : program(*game);
        platform_.setBeforeExit(nullptr);
        game->hub.remove(&judge);
        platform_.setAdditionCommands(nullptr);
        // Back to the earlier folder only after the program has ended, since its relative file
        // names refer to the try's folder.
        leaveFolder();
        platform_.soundOff();
        return code;
    }

    lessons::Choice choose(const std::vector<std::string>& verdict, bool hasNext) override {
        // No run is live: the page's buttons for the choice, the keys as in the window.
        platform_.setPrompt(Prompt::None);
        // Tells the page which buttons to offer: 1 with a next lesson, 2 without one, and 0 below
        // once the choice is made.
        vk_web_lesson_choice(hasNext ? 1 : 2);
        // The wait takes its clock in seconds, while performance.now() counts milliseconds.
        const lessons::Choice c = lessons::waitForChoice(
            platform_, []() { return vk_web_now_ms() / 1000; }, verdict, hasNext);
        vk_web_lesson_choice(0);
        return c;
    }

private:
    // A folder of the try's own, in memory: the start state as VLRP.SAV.
    bool enterFolder(const lessons::Lesson& lesson, std::string& error) {
        std::error_code ec;
        // Remembered before the change of folder, so that leaveFolder() can return there.
        previous_ = fs::current_path(ec);
        // Clears whatever an earlier try left, so each try starts with only its own save. The
        // error codes of these two calls are not looked at; a folder that could not be made shows
        // when the file fails to open.
        fs::remove_all(TryFolder, ec);
        fs::create_directories(TryFolder, ec);
        const std::string file = std::string(TryFolder) + "/VLRP.SAV";
        std::FILE* out = std::fopen(file.c_str(), "wb");
        const std::string& bytes = lesson.startStateBytes;
        // The null test comes first, so fwrite is not called without a file. A short write counts
        // as a failure.
        const bool written =
            out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        // Closing flushes the last bytes, so it can fail after a good fwrite. The word is only a
        // mark that the next test replaces with the full message; error must therefore be empty on
        // entry.
        if (out != nullptr && std::fclose(out) != 0) error = "closing";
        if (!written || !error.empty()) {
            error = "the lesson's start state could not be written to " + file;
            return false;
        }
        fs::current_path(TryFolder, ec);
        if (ec) {
            error = "cannot enter the lesson's folder " + std::string(TryFolder);
            return false;
        }
        return true;
    }
    void leaveFolder() {
        std::error_code ec;
        // Steps out before deleting, so the current folder is not the one being removed.
        fs::current_path(previous_, ec);
        fs::remove_all(TryFolder, ec);
    }

    PageCourse& course_;
    WebPlatform& platform_;
    const ProgramAround& around_;
    const lessons::CourseOptions& options_;
    controls::AdditionCommands* others_;
    fs::path previous_;
};

} // namespace

// Problems with lesson files go along with the list, one a line, while trouble reading the
// progress is shown as a notice. Neither stops the course from being returned.
PageCourse offerLessons() {
    PageCourse course;
    course.set = lessons::loadLessons(LessonsFolder);
    std::string problems;
    for (const std::string& p : course.set.problems)
        problems += p + '\n';
    std::string message;
    course.progress = lessons::readProgress(ProgressFile, message);
    if (!message.empty()) notice(message);
    sendList(course, problems);
    return course;
}

int wantedLesson() {
    return vk_web_lesson_wanted();
}

int playPageLessons(PageCourse& course, int first, WebPlatform& platform,
                    const ProgramAround& around, controls::AdditionCommands* others) {
    // The number comes from the page and may match no loaded lesson, so it is checked before any
    // host is made; an unknown one gives a notice and code 64.
    bool known = false;
    for (const lessons::Lesson& l : course.set.lessons)
        known = known || l.number == first;
    if (!known) {
        notice("There is no lesson " + std::to_string(first) +
               " on this page: the Lessons menu lists them.");
        return 64;
    }
    lessons::CourseOptions options;
    options.progressFile = ProgressFile;
    // Declared after options, which it refers to, so it is destroyed first.
    PageHost host(course, platform, around, options, others);
    return lessons::playCourse(course.set, first, course.progress, options, host);
}

} // namespace vk::web
