#pragma once

#include <functional>

#include "controls/Controls.h"
#include "core/Game.h"
#include "lessons/Lesson.h"
#include "lessons/Progress.h"

namespace vk {
class WebPlatform;
}

// The lessons on the web page: the page fetches the lesson files from the
// site into /lessons before the program starts; the progress is kept beside
// the saved game in the page's lasting storage. The menu is the page's own
// (velkrane-lessons.js); the course itself is the desktop's (lessons/Course.h).
namespace vk::web {

inline constexpr const char* LessonsFolder = "/lessons";
inline constexpr const char* ProgressFile = "/velkrane/lessons.ini";
// Each try runs here, away from the player's saved game and score log.
inline constexpr const char* TryFolder = "/tmp/velkrane-lesson";

struct PageCourse {
    lessons::LessonSet set;
    lessons::Progress progress;
};

// Reads the lessons and the progress and hands the page its menu; a damaged
// lesson file (left out) or progress (reset) is said on the page.
PageCourse offerLessons();

// The lesson the page was opened on (?lesson=N); 0 for the ordinary game.
int wantedLesson();

// Plays the course from lesson `first` on the page; `around` runs each
// try's program on its new game (the page adds its observers there);
// `others` takes the additions' commands that are not the lesson's.
using ProgramAround = std::function<int(Game&, const std::function<int(Game&)>&)>;
int playPageLessons(PageCourse& course, int first, WebPlatform& platform,
                    const ProgramAround& around, controls::AdditionCommands* others);

} // namespace vk::web
