/*
 * Reads lesson files into Lesson values and finds the folder they lie in. Each file passes through
 * one chain: bytes, INI document, known and required fields, number from the file name, start
 * state, seed, pass conditions, hints, and last the length of the texts. The first problem ends
 * the chain with a message naming the file and, where known, the line. loadLessons applies this to
 * a folder and collects the problems, so one bad file does not hide the others. The small parsers
 * return string_views into the text they are given, which must outlive them.
 */
#include "lessons/Lesson.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

#include "core/SimState.h"
#include "lessons/LessonRun.h"
#include "savegame/SaveFile.h"
#include "settings/IniFile.h"

namespace vk::lessons {

namespace fs = std::filesystem;

namespace {

constexpr double LineEnd = 76.27; // miles, Peterborough

// Ties a condition's name in the file to its kind. parseCheck searches the table by name and
// checkName by kind, so a new kind needs a row here as well as a case in parseCheck's switch.
struct CheckSyntax {
    std::string_view name;
    CheckKind kind;
};
constexpr CheckSyntax kChecks[] = {
    {"reach", CheckKind::Reach},
    {"stop-within", CheckKind::StopWithin},
    {"restriction", CheckKind::Restriction},
    {"arrive-within", CheckKind::ArriveWithin},
    {"aws-within", CheckKind::AwsWithin},
    {"kwh-at-most", CheckKind::KwhAtMost},
    {"no-breach", CheckKind::NoBreach},
};

// Splits at runs of spaces and tabs, without empty words. The results are views into text, not
// copies: parseChecks and the hint code subtract their data pointers to find positions in the
// original line.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        std::size_t j = i;
        while (j < text.size() && text[j] != ' ' && text[j] != '\t')
            ++j;
        if (j > i) out.push_back(text.substr(i, j - i));
        i = j;
    }
    return out;
}

// Accepts a number only if the whole text is one and it lies within min to max, both included. out
// is untouched on failure.
bool number(std::string_view text, double min, double max, double& out) {
    // The limit of 12 characters also guarantees that the text and its closing zero fit the
    // 16-byte buffer of the strtod branch.
    if (text.empty() || text.size() > 12) return false;
    // Plain decimals only ("-0.5", "12", "1.25e1"): what a reader of C's
    // would also take (a sign, hex, "inf") is refused on every build. The
    // web build's library has no from_chars for doubles: strtod there, which
    // rounds the same way.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A sign inside the number is allowed only straight after the exponent letter, as in
        // "1e-2"; a minus, but not a plus, may also stand first.
        const bool sign =
            (c == '-' || c == '+') && i > 0 && (text[i - 1] == 'e' || text[i - 1] == 'E');
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || sign ||
              (c == '-' && i == 0)))
            return false;
    }
    double v = 0;
#if defined(__EMSCRIPTEN__)
    char buf[16] = {};
    text.copy(buf, text.size());
    char* end = nullptr;
    v = std::strtod(buf, &end);
    // Both branches demand that the parse ends exactly at the end of the text, so "1.2.3" is
    // refused though its start is a number.
    if (end != buf + text.size()) return false;
#else
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size()) return false;
#endif
    // Written as a negated "inside" test so that a NaN, which fails each comparison, would be
    // refused too.
    if (!(v >= min && v <= max)) return false;
    out = v;
    return true;
}

// The integer counterpart of number. from_chars takes no leading blank or plus sign and reads base
// ten, so "08" is 8; out is written only on success.
bool whole(std::string_view text, int min, int max, int& out) {
    long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The end test refuses trailing characters: "50yd" stops at the "y" and fails instead of
    // passing as 50.
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return false;
    if (v < min || v > max) return false;
    out = static_cast<int>(v);
    return true;
}

// One condition of the "pass" line, e.g. "restriction 0.24 0.75 45".
bool parseCheck(std::string_view text, Check& check, std::string& why) {
    const std::vector<std::string_view> w = words(text);
    if (w.empty()) {
        why = "an empty condition";
        return false;
    }
    const CheckSyntax* syntax = nullptr;
    for (const CheckSyntax& s : kChecks)
        if (s.name == w[0]) syntax = &s;
    if (syntax == nullptr) {
        why = "unknown check \"" + settings::shortForMessage(w[0]) + "\"";
        return false;
    }
    // check must come in fresh: the place's name is appended to below, and fields the kind does
    // not use keep their defaults.
    check.kind = syntax->kind;
    const std::string name(syntax->name);
    // Counts the words after the name and needs exactly n, so a surplus word is an error rather
    // than ignored.
    auto wantArgs = [&](std::size_t n, const char* form) {
        if (w.size() - 1 == n) return true;
        why = name + " needs " + form;
        return false;
    };
    switch (check.kind) {
    case CheckKind::Reach:
        if (w.size() < 2) {
            why = "reach needs a mile and the place's name";
            return false;
        }
        if (!number(w[1], 0.01, LineEnd, check.miles)) {
            why = "reach: the mile must be 0.01 to 76.27";
            return false;
        }
        // Joins the remaining words with single spaces, whatever spacing the file had.
        for (std::size_t i = 2; i < w.size(); ++i)
            check.place += (i > 2 ? " " : "") + std::string(w[i]);
        // With the name left out, "reach 12.5" gets the place "mile 12.5".
        if (check.place.empty()) check.place = "mile " + std::string(w[1]);
        return true;
    case CheckKind::StopWithin:
        if (!wantArgs(1, "the yards")) return false;
        if (!whole(w[1], 1, 1760, check.number)) {
            why = "stop-within: the yards must be 1 to 1760";
            return false;
        }
        return true;
    case CheckKind::Restriction:
        if (!wantArgs(3, "the first mile, the last mile and the speed")) return false;
        // For "restriction 0.24 0.75 45" this stores miles 0.24, toMiles 0.75 and, below, number
        // 45. Equal miles are refused, as the stretch would have no length.
        if (!number(w[1], 0, LineEnd, check.miles) || !number(w[2], 0, LineEnd, check.toMiles) ||
            check.toMiles <= check.miles) {
            why = "restriction: the miles must be 0 to 76.27, the first below the last";
            return false;
        }
        if (!whole(w[3], 5, 125, check.number)) {
            why = "restriction: the speed must be 5 to 125 mph";
            return false;
        }
        return true;
    case CheckKind::ArriveWithin:
        if (!wantArgs(1, "the seconds")) return false;
        if (!whole(w[1], 0, 3600, check.number)) {
            why = "arrive-within: the seconds must be 0 to 3600";
            return false;
        }
        return true;
    case CheckKind::AwsWithin:
        if (!wantArgs(1, "the seconds")) return false;
        if (!whole(w[1], 1, 10, check.number)) {
            why = "aws-within: the seconds must be 1 to 10";
            return false;
        }
        return true;
    case CheckKind::KwhAtMost:
        if (!wantArgs(1, "the kWh")) return false;
        if (!whole(w[1], 1, 100000, check.number)) {
            why = "kwh-at-most: the kWh must be 1 to 100000";
            return false;
        }
        return true;
    case CheckKind::NoBreach:
        return wantArgs(0, "nothing after it");
    }
    // Reached only if kind holds a value without a case above.
    return false;
}

// The conditions of "pass = A and B and C".
bool parseChecks(std::string_view text, int line, std::vector<Check>& checks, std::string& why) {
    std::vector<std::string_view> parts;
    const std::vector<std::string_view> w = words(text);
    std::size_t from = 0;
    const char* base = text.data();
    // Runs one step past the last word, so that the end of the line closes the final condition
    // just as "and" closes the others. In "stop-within 50 and no-breach", i = 2 closes words 0 to
    // 1 and sets from to 3, then i = 4 closes word 3. A leading, doubled or trailing "and", or an
    // empty line, gives i == from and fails. Since "and" is always a separator, a place's name
    // cannot contain it as a word of its own.
    for (std::size_t i = 0; i <= w.size(); ++i) {
        if (i == w.size() || w[i] == "and") {
            if (i == from) {
                why = "\"and\" needs a condition on either side";
                return false;
            }
            // The part is cut from the original text between the first and last word's pointers,
            // which works because the words are views into it.
            const char* start = w[from].data();
            const char* end = w[i - 1].data() + w[i - 1].size();
            parts.push_back(text.substr(static_cast<std::size_t>(start - base),
                                        static_cast<std::size_t>(end - start)));
            from = i + 1;
        }
    }
    for (std::string_view part : parts) {
        Check c;
        c.line = line;
        if (!parseCheck(part, c, why)) return false;
        checks.push_back(c);
    }
    // The goal test waits until the conditions have all parsed, so a misspelt goal is reported as
    // an unknown check and not as a missing goal.
    bool goal = false;
    for (const Check& c : checks)
        goal = goal || isGoal(c.kind);
    if (!goal) {
        why = "no goal: the conditions need one of reach, stop-within, restriction, arrive-within";
        return false;
    }
    return true;
}

// Puts the outcomes of readSettingsText into words for the caller, which adds the file's name or
// the start state's. Lessons and their start states share the size limit; exactly
// MaxLessonFileBytes still passes.
bool readBytes(const fs::path& path, std::string& text, std::string& why) {
    std::string problem;
    switch (settings::readSettingsText(path, text, problem)) {
    case settings::FileRead::Read:
        if (text.size() > MaxLessonFileBytes) {
            why = "larger than 64 KiB";
            return false;
        }
        return true;
    case settings::FileRead::Missing:
        why = "not found";
        return false;
    case settings::FileRead::Unusable:
        why = problem;
        return false;
    }
    return false;
}

// What a lesson file may contain: required fields must be present, and only a field marked many
// may be repeated. loadLesson checks entries against the table and then the table against the
// entries.
struct Field {
    std::string_view section;
    std::string_view key;
    bool required;
    bool many;
};
constexpr Field kFields[] = {
    {"lesson", "title", true, false},  {"lesson", "start", true, false},
    {"lesson", "seed", true, false},   {"lesson", "time-limit", false, false},
    {"lesson", "pass", true, false},   {"texts", "introduction", true, false},
    {"texts", "hint", false, true},    {"texts", "success", true, false},
    {"texts", "failure", true, false},
};

// Compares without regard to case. The casts to unsigned char are needed because tolower is
// undefined for negative values, which a plain char above 127 can have.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

std::string_view checkName(CheckKind kind) {
    for (const CheckSyntax& s : kChecks)
        if (s.kind == kind) return s.name;
    return "?";
}

// These kinds give a lesson something to accomplish. The others may only accompany them:
// parseChecks refuses a pass line that has none of these.
bool isGoal(CheckKind kind) {
    return kind == CheckKind::Reach || kind == CheckKind::StopWithin ||
           kind == CheckKind::Restriction || kind == CheckKind::ArriveWithin;
}

bool parseSeed(std::string_view text, TimeOfDay& time) {
    // Just the two lengths of "HH:MM:SS" and "HH:MM:SS.hh". This must come first, as it makes the
    // fixed positions read below valid.
    if (text.size() != 8 && text.size() != 11) return false;
    if (text[2] != ':' || text[5] != ':') return false;
    TimeOfDay t;
    if (!whole(text.substr(0, 2), 0, 23, t.hours) || !whole(text.substr(3, 2), 0, 59, t.minutes) ||
        !whole(text.substr(6, 2), 0, 59, t.seconds))
        return false;
    if (text.size() == 11 && (text[8] != '.' || !whole(text.substr(9, 2), 0, 99, t.hundredths)))
        return false;
    time = t;
    return true;
}

// Writes the longer form that parseSeed reads, always with hundredths and leading zeros: 7 h, 5
// min, 9 s and 3 hundredths become "07:05:09.03".
std::string seedText(const TimeOfDay& t) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d.%02d", t.hours, t.minutes, t.seconds,
                  t.hundredths);
    return buffer;
}

// Fills lesson step by step, so after a false return it may be partly filled and only problem is
// to be used.
bool loadLesson(const fs::path& file, Lesson& lesson, std::string& problem) {
    lesson = Lesson{};
    lesson.file = file;
    const std::string where = file.string();
    std::string text;
    std::string why;
    if (!readBytes(file, text, why)) {
        problem = where + ": " + why;
        return false;
    }
    const settings::IniDocument doc = settings::parseIni(text);
    // Always returns false, so a check can report and leave in one statement. A line of 0 means
    // the problem belongs to no line, and only the file is named.
    auto fail = [&](int line, const std::string& message) {
        problem = where + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + message;
        return false;
    };
    if (!doc.problems.empty())
        return fail(doc.problems.front().lineNumber, doc.problems.front().text);
    for (const settings::IniSection& s : doc.sections)
        if (!sameName(s.name, "lesson") && !sameName(s.name, "texts"))
            return fail(s.lineNumber,
                        "unknown section [" + settings::shortForMessage(s.name) + "]");
    // Every line must be a known field: a misspelt key would otherwise be
    // a check silently left out.
    for (const settings::IniEntry& e : doc.entries) {
        const Field* field = nullptr;
        for (const Field& f : kFields)
            if (sameName(e.section, f.section) && sameName(e.key, f.key)) field = &f;
        if (field == nullptr)
            return fail(e.lineNumber,
                        "unknown field \"" + settings::shortForMessage(e.key) + "\"" +
                            (e.section.empty() ? std::string() : " in [" + e.section + "]"));
        if (!field->many) {
            // Compares addresses, not contents, so the loop must run over references into
            // doc.entries. When a key occurs twice, at least one of its entries is not the one
            // find returns, and the file is refused.
            const settings::IniEntry* last = doc.find(e.section, e.key);
            if (last != &e) return fail(last->lineNumber, e.key + " given twice");
        }
        // Refuses empty values here, so the later steps need no test of their own for them.
        if (e.value.empty()) return fail(e.lineNumber, e.key + " is empty");
    }
    // After this loop the required fields are known to exist, which is why their find results are
    // dereferenced below without a null test.
    for (const Field& f : kFields) {
        if (f.required && doc.find(f.section, f.key) == nullptr) {
            // Points to the section's heading when the file has one, otherwise 0, as there is no
            // line to show.
            const int line = [&]() {
                for (const settings::IniSection& s : doc.sections)
                    if (sameName(s.name, f.section)) return s.lineNumber;
                return 0;
            }();
            return fail(line,
                        "missing " + std::string(f.key) + " in [" + std::string(f.section) + "]");
        }
    }
    // The number comes from the file's name.
    const std::string name = file.filename().string();
    // Both digits are needed: "03-braking.ini" gives 3, while "7-x.ini" fails because "7-" is not
    // a whole number. The size test guards the read of name[2].
    if (name.size() < 4 || !whole(name.substr(0, 2), 1, 99, lesson.number) || name[2] != '-')
        return fail(0, "the name must start with the lesson's number, as 03-braking.ini");

    lesson.title = doc.find("lesson", "title")->value;
    const settings::IniEntry* start = doc.find("lesson", "start");
    // A slash or a leading dot is refused, so the path built below stays in the lesson's own
    // folder.
    if (start->value.find('/') != std::string::npos || start->value.starts_with("."))
        return fail(start->lineNumber, "start must name a file beside the lesson");
    lesson.startState = file.parent_path() / start->value;
    if (!readBytes(lesson.startState, lesson.startStateBytes, why))
        return fail(start->lineNumber, "start state " + start->value + ": " + why);
    {
        // Parsed into a throwaway state only to learn now, rather than at the start of a try,
        // whether it loads. The lesson keeps the bytes, not this state.
        auto probe = std::make_unique<SimState>();
        if (parseSavedGame(lesson.startStateBytes, *probe, false) != LoadResult::Loaded)
            return fail(start->lineNumber,
                        "start state " + start->value + " does not load as a saved game");
    }
    const settings::IniEntry* seed = doc.find("lesson", "seed");
    if (!parseSeed(seed->value, lesson.seed))
        return fail(seed->lineNumber, "seed must be HH:MM:SS.hh");
    // The only optional single field; without it timeLimit keeps the default of a new Lesson.
    if (const settings::IniEntry* limit = doc.find("lesson", "time-limit")) {
        if (!whole(limit->value, 10, 7200, lesson.timeLimit))
            return fail(limit->lineNumber, "time-limit must be 10 to 7200 seconds");
    }
    const settings::IniEntry* pass = doc.find("lesson", "pass");
    if (!parseChecks(pass->value, pass->lineNumber, lesson.checks, why))
        return fail(pass->lineNumber, why);

    lesson.introduction = doc.find("texts", "introduction")->value;
    lesson.success = doc.find("texts", "success")->value;
    lesson.failure = doc.find("texts", "failure")->value;
    for (const settings::IniEntry& e : doc.entries) {
        // The key alone is enough to test, since a hint outside [texts] was refused above as an
        // unknown field.
        if (!sameName(e.key, "hint")) continue;
        const std::vector<std::string_view> w = words(e.value);
        Hint h;
        // The number is written straight into the hint, so the word count must be tested first:
        // w[0] and w[1] exist only with two words.
        if (w.size() < 2 || !number(w[0], 0, LineEnd, h.atMiles))
            return fail(e.lineNumber,
                        "hint needs the mile it shows at (0 to 76.27), then its text");
        // Takes the rest of the line from the second word on, keeping its inner spacing. In "12.5
        // Brake now" the second word starts at offset 5.
        h.text = e.value.substr(static_cast<std::size_t>(w[1].data() - e.value.data()));
        lesson.hints.push_back(std::move(h));
    }
    // Texts go to the band a part at a time (split at "|"), each part on
    // its one line, measured with the default keys' names (a remapped key's
    // name may take the margin up to the band's width). A hint's mile
    // is not shown.
    const KeyNamer defaults = keyboardNamer(controls::Layout::defaults());
    auto textFits = [&](const settings::IniEntry& e) {
        if (const std::string bad = unknownPlaceholder(e.value); !bad.empty())
            return fail(e.lineNumber, "unknown key name " + settings::shortForMessage(bad));
        std::size_t start = 0;
        // The <= lets a text ending in "|" have its empty last part measured too. For "a|b" start
        // goes 0, 2, 4 and stops, as 4 is past the length of 3.
        while (start <= e.value.size()) {
            std::size_t bar = e.value.find('|', start);
            if (bar == std::string::npos) bar = e.value.size();
            // Measured after the key names are filled in, as a name may be longer or shorter than
            // its placeholder. Hints are checked with the mile still in front, and the extra 5
            // characters leave room for it, as in "12.5 "; the allowance applies to each part of a
            // hint.
            if (withKeys(std::string_view(e.value).substr(start, bar - start), defaults).size() >
                MaxPartLength + (sameName(e.key, "hint") ? 5 : 0))
                return fail(e.lineNumber, "a part of the text is longer than " +
                                              std::to_string(MaxPartLength) +
                                              " characters; split it with |");
            start = bar + 1;
        }
        return true;
    };
    for (const settings::IniEntry& e : doc.entries)
        if (sameName(e.section, "texts") && !textFits(e)) return false;
    // Hints may stand in any order in the file. The stable sort keeps the file's order for those
    // at the same mile.
    std::stable_sort(lesson.hints.begin(), lesson.hints.end(),
                     [](const Hint& a, const Hint& b) { return a.atMiles < b.atMiles; });
    return true;
}

LessonSet loadLessons(const fs::path& dir) {
    LessonSet set;
    std::error_code ec;
    std::vector<fs::path> files;
    // Uses the error_code forms, so an unreadable folder ends the loop instead of throwing.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path p = it->path();
        if (p.extension() == ".ini") files.push_back(p);
        // Stops collecting once there are 201 files, which bounds the work if the folder given is
        // not really a lesson folder.
        if (files.size() > 200) break;
    }
    // An error after some files were found is passed over, and those files are still loaded.
    if (ec && files.empty()) {
        set.problems.push_back(dir.string() + ": " + ec.message());
        return set;
    }
    // Directory order is unspecified. Sorting makes the result repeatable and, as names begin with
    // two digits, puts the lessons in number order, which playCourse follows for the next lesson.
    std::sort(files.begin(), files.end());
    for (const fs::path& p : files) {
        Lesson lesson;
        std::string problem;
        if (!loadLesson(p, lesson, problem)) {
            set.problems.push_back(problem);
            continue;
        }
        const bool taken = std::any_of(set.lessons.begin(), set.lessons.end(),
                                       [&](const Lesson& l) { return l.number == lesson.number; });
        // The first file in sorted order keeps the number: with "03-a.ini" and "03-b.ini" the
        // second is reported and left out.
        if (taken) {
            set.problems.push_back(p.string() + ": lesson " + std::to_string(lesson.number) +
                                   " is already given by another file");
            continue;
        }
        set.lessons.push_back(std::move(lesson));
    }
    return set;
}

namespace {

// A folder of lesson files, not just any folder of that name (the tests' own
// build folders are called lessons too).
bool holdsLessonFiles(const fs::path& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return false;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".ini") return true;
    return false;
}

} // namespace

// Tries the given folder, then the installed one, then the build tree. A given folder is returned
// unchecked, so a wrong one shows up as a problem in loadLessons; an empty path means none was
// found.
fs::path lessonsDir(const fs::path& given) {
    if (!given.empty()) return given;
    std::error_code ec;
    // This link exists on Linux; where it cannot be read the search is skipped and the result is
    // empty.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Two levels up from the program, so one in /usr/bin looks under /usr/share.
        const fs::path installed = exe.parent_path().parent_path() / "share/velkrane/lessons";
        if (fs::is_directory(installed, ec)) return installed;
        // The build tree: the lessons sit in the build's top folder, beside the
        // programs and above the test programs.
        fs::path dir = exe.parent_path();
        // Looks in the program's own folder and up to three above it. For /b/tests/unit/t these
        // are /b/tests/unit, /b/tests, /b and the root, and the nearest match wins.
        for (int up = 0; up < 4 && !dir.empty(); ++up, dir = dir.parent_path()) {
            const fs::path built = dir / "lessons";
            if (holdsLessonFiles(built)) return built;
            // The parent of the root is the root itself, so without this the same folder would be
            // tried again.
            if (dir == dir.root_path()) break;
        }
    }
    return {};
}

} // namespace vk::lessons
