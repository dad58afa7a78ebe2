#pragma once

#include <filesystem>
#include <map>
#include <string>

// The player's progress through the lessons: which were passed, how many
// tries, the best score of a pass. Kept in $XDG_DATA_HOME/velkrane/lessons.ini
// whatever folder the saved games are in.
namespace vk::lessons {

struct LessonProgress {
    bool passed = false;
    int tries = 0;
    int best = 0; // the best score of a pass
};

struct Progress {
    std::map<int, LessonProgress> lessons; // by number

    LessonProgress of(int number) const {
        auto it = lessons.find(number);
        return it == lessons.end() ? LessonProgress{} : it->second;
    }
    // One try more; a pass keeps the best score.
    void record(int number, bool passed, int score);
};

// $XDG_DATA_HOME/velkrane/lessons.ini (empty when there is no such folder).
std::filesystem::path progressFile();

// Reads the progress. A missing file is no progress and no message; a
// damaged one (a line that cannot be read, a value out of range) is reset
// to no progress, with `message` saying so and naming the file and line.
Progress readProgress(const std::filesystem::path& file, std::string& message);
std::string progressText(const Progress& progress);
// Written whole: a temporary file, then renamed over the old one.
bool writeProgress(const std::filesystem::path& file, const Progress& progress, std::string& error);

} // namespace vk::lessons
