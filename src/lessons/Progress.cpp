/*
 * Keeps the results of the lessons in an ini file with one section for each lesson number. A
 * caller reads it with readProgress, adds a result with record and saves with writeProgress;
 * record alone changes only memory. progressText and readProgress must agree on the fields,
 * because an unknown key makes the reader drop everything.
 */
#include "lessons/Progress.h"

#include "settings/IniFile.h"
#include "settings/Paths.h"

namespace vk::lessons {

namespace fs = std::filesystem;

void Progress::record(int number, bool passed, int score) {
    LessonProgress& p = lessons[number];
    // Stops at the highest count readProgress accepts; one more would reset the whole file at the
    // next read.
    if (p.tries < 1000000) ++p.tries;
    if (passed) {
        // The first pass takes its score as it is. best is 0 until then, and comparing with that
        // would turn a first pass at -50 into 0.
        p.best = p.passed ? std::max(p.best, score) : score;
        p.passed = true;
    }
}

fs::path progressFile() {
    const fs::path dir = settings::dataDir();
    return dir.empty() ? fs::path() : dir / "lessons.ini";
}

Progress readProgress(const fs::path& file, std::string& message) {
    message.clear();
    bool existed = false;
    const settings::IniDocument doc = settings::readIniFile(file, &existed);
    Progress progress;
    if (!existed) return progress;
    // Returns a fresh Progress, so entries read before the fault are dropped as well. The line is
    // named only when it is above 0.
    auto reset = [&](int line, const std::string& why) {
        message = file.string() + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " +
                  why + "; the lessons' progress starts again";
        return Progress{};
    };
    if (!doc.problems.empty())
        return reset(doc.problems.front().lineNumber, doc.problems.front().text);
    for (const settings::IniEntry& e : doc.entries) {
        const std::string prefix = "lesson.";
        // Stays empty for a section without the prefix and for a number outside 1 to 99, so both
        // are refused below: [lesson.3] gives 3, [lesson.100] resets.
        std::optional<long> number;
        if (e.section.starts_with(prefix))
            number =
                settings::parseInteger(std::string_view(e.section).substr(prefix.size()), 1, 99);
        if (!number) return reset(e.lineNumber, "not a lesson's section: [" + e.section + "]");
        LessonProgress& p = progress.lessons[static_cast<int>(*number)];
        if (e.key == "passed") {
            const std::optional<bool> b = settings::parseBoolean(e.value);
            if (!b) return reset(e.lineNumber, "passed must be yes or no");
            p.passed = *b;
        } else if (e.key == "tries") {
            const std::optional<long> v = settings::parseInteger(e.value, 0, 1000000);
            if (!v) return reset(e.lineNumber, "tries must be 0 to 1000000");
            p.tries = static_cast<int>(*v);
        } else if (e.key == "best") {
            const std::optional<long> v = settings::parseInteger(e.value, -32768, 32767);
            if (!v) return reset(e.lineNumber, "best must be a score");
            p.best = static_cast<int>(*v);
        } else {
            return reset(e.lineNumber, "unknown field " + settings::shortForMessage(e.key));
        }
    }
    return progress;
}

std::string progressText(const Progress& progress) {
    std::string text = "# The lessons passed, written by velkrane.\n";
    for (const auto& [number, p] : progress.lessons) {
        text += "\n[lesson." + std::to_string(number) + "]\n";
        text += std::string("passed = ") + (p.passed ? "yes" : "no") + "\n";
        text += "tries = " + std::to_string(p.tries) + "\n";
        // Left out until there is a pass; the reader then keeps the default of 0.
        if (p.passed) text += "best = " + std::to_string(p.best) + "\n";
    }
    return text;
}

bool writeProgress(const fs::path& file, const Progress& progress, std::string& error) {
    return settings::writeTextFileAtomically(file, progressText(progress), &error);
}

} // namespace vk::lessons
