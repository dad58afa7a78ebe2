#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

// A lesson: a short drive from a saved start, with a goal and a few checks,
// written as one ini file under data/lessons/. The files are untrusted input:
// every fault is refused with "FILE:LINE: why", and the other lessons load.
namespace vk::lessons {

// The closed set of conditions a lesson can ask for. Goals must come true
// for the lesson to pass; the others hold unless broken.
enum class CheckKind {
    Reach,        // goal: the front of the train passes a mile
    StopWithin,   // goal: the first stand at the next booked stop is within N yards of its mark
    Restriction,  // goal: from mile A to mile B at no more than N mph, and past B
    ArriveWithin, // goal: the next booked stop reached within N seconds of its booked time
    AwsWithin,    // every AWS warning acknowledged within N seconds
    KwhAtMost,    // no more than N kWh of traction energy at the rail (the coach's meter)
    NoBreach,     // no major breach
};
std::string_view checkName(CheckKind kind);
bool isGoal(CheckKind kind);

struct Check {
    CheckKind kind = CheckKind::NoBreach;
    double miles = 0;   // Reach: the mile; Restriction: where it starts
    double toMiles = 0; // Restriction: where it ends
    int number = 0;     // yards, mph, seconds or kWh
    std::string place;  // Reach: the place's name, for the texts
    int line = 0;       // in the lesson file
};

// A hint shown when the front of the train passes a mile (0 at the start).
struct Hint {
    double atMiles = 0;
    std::string text;
};

struct Lesson {
    int number = 0;             // from the file name, "03-....ini"
    std::filesystem::path file; // the lesson file
    std::string title;
    std::filesystem::path startState; // a saved game beside the lesson file
    std::string startStateBytes;      // its contents, read and checked at load
    TimeOfDay seed;                   // the time of day the run starts at
    int timeLimit = 0;                // seconds of driving (cab ticks); 0: none
    std::string introduction;
    std::vector<Hint> hints; // in the order of their miles
    std::string success;
    std::string failure;
    std::vector<Check> checks; // all must hold ("and")
};

// The longest part of a text (the band's line, less room for key names).
inline constexpr std::size_t MaxPartLength = 72;

// Largest lesson file and start state read.
inline constexpr std::uintmax_t MaxLessonFileBytes = 64 * 1024;

// Reads one lesson file. False with "FILE:LINE: why" (or "FILE: why") on any
// fault: a field missing, an unknown key or check, a number out of range, a
// start state that cannot be read or does not load as a saved game.
bool loadLesson(const std::filesystem::path& file, Lesson& lesson, std::string& problem);

struct LessonSet {
    std::vector<Lesson> lessons;       // by number
    std::vector<std::string> problems; // one message for each file refused
};

// Every "NN-name.ini" of the folder; a damaged one is left out with its
// message, the others still load. Two files with one number: the second is refused.
LessonSet loadLessons(const std::filesystem::path& dir);

// The folder of the lesson files: `given` when not empty; else the installed
// one beside the program (<bin>/../share/velkrane/lessons); else the
// source tree's, for a program run from its build folder.
std::filesystem::path lessonsDir(const std::filesystem::path& given = {});

// "HH:MM:SS.hh" (or without the hundredths).
bool parseSeed(std::string_view text, TimeOfDay& time);
std::string seedText(const TimeOfDay& time);

} // namespace vk::lessons
