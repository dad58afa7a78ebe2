/*
 * Checks how lesson files are read and refused. The course folder must load without a problem, a
 * good text is parsed field by field, and copies of it damaged in one place must be refused with a
 * message naming the file and the line. Tests that write files make a ScratchDir first and then
 * use relative names, which loadLesson takes one at a time and loadLessons takes as a folder. A
 * LessonSet carries both the lessons that loaded and the problems met, so one bad file does not
 * hide the good ones. The last test needs no files: it fills key placeholders from a layout.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "lessons/Lesson.h"
#include "lessons/LessonRun.h"
#include "support/ParamName.h"
#include "support/ScratchDir.h"

namespace vk::lessons {
namespace {

namespace fs = std::filesystem;
using test::ScratchDir;
using test::writeFile;

// The folder comes from the build as a macro, so the tests read the course itself and not a copy.
// They only copy out of it, into a scratch folder, before changing anything.
const fs::path kLessons = VELKRANE_LESSONS_DIR;

// A good lesson, to be damaged a line at a time.
const std::string kGood = "[lesson]\n"                                       // 1
                          "title = A test\n"                                 // 2
                          "start = start.sav\n"                              // 3
                          "seed = 07:00:00.00\n"                             // 4
                          "time-limit = 600\n"                               // 5
                          "pass = reach 0.80 the end and no-breach\n"        // 6
                          "\n"                                               // 7
                          "[texts]\n"                                        // 8
                          "introduction = Release with {brake-off}. | Go.\n" // 9
                          "hint = 0.10 Keep to 15 mph.\n"                    // 10
                          "success = Well done.\n"                           // 11
                          "failure = Try again.\n";                          // 12

// Swaps the first occurrence only. A `from` that is not in the text records a failure and returns
// the text unchanged, so a case that no longer matches kGood shows up here instead of passing as
// an undamaged lesson.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Each problem is reported as a failure of its own, so one run lists them all. Numbers must follow
// the position without gaps: index 0 holds lesson 1, index 7 holds lesson 8.
TEST(LessonFile, TheCourseLoadsWholeAndInOrder) {
    const LessonSet set = loadLessons(kLessons);
    for (const std::string& p : set.problems)
        ADD_FAILURE() << p;
    ASSERT_GE(set.lessons.size(), 8u);
    for (std::size_t i = 0; i < set.lessons.size(); ++i) {
        const Lesson& l = set.lessons[i];
        EXPECT_EQ(l.number, static_cast<int>(i) + 1) << l.file;
        EXPECT_FALSE(l.title.empty());
        EXPECT_FALSE(l.startStateBytes.empty());
        // A lesson may mix goals with conditions that only restrict, but at least one check has to
        // be a goal, the same rule the NoGoal damage tests from the other side.
        bool goal = false;
        for (const Check& c : l.checks)
            goal = goal || isGoal(c.kind);
        EXPECT_TRUE(goal) << l.file;
    }
}

TEST(LessonFile, ReadsEveryField) {
    ScratchDir dir("lesson-fields");
    // kGood names start.sav, and the loader refuses a lesson whose start state is not found or
    // does not load, so a real saved game has to stand beside it.
    fs::copy_file(kLessons / "kings-cross.sav", "start.sav");
    writeFile(
        "04-test.ini",
        replaced(kGood, "pass = reach 0.80 the end and no-breach",
                 "pass = restriction 0.00 0.24 15 and stop-within 35 and arrive-within "
                 "60 and aws-within 3 and reach 1.5 Belle Isle and kwh-at-most 90 and no-breach"));
    Lesson l;
    std::string problem;
    ASSERT_TRUE(loadLesson("04-test.ini", l, problem)) << problem;
    // The number is taken from the file name, 04-test.ini, as no field in the text gives one.
    EXPECT_EQ(l.number, 4);
    EXPECT_EQ(l.title, "A test");
    EXPECT_EQ(seedText(l.seed), "07:00:00.00");
    EXPECT_EQ(l.timeLimit, 600);
    // The checks keep the order of the pass line, which is why they can be addressed by index.
    // Asserted, not expected, because the lines below index up to 6.
    ASSERT_EQ(l.checks.size(), 7u);
    EXPECT_EQ(l.checks[0].kind, CheckKind::Restriction);
    EXPECT_DOUBLE_EQ(l.checks[0].toMiles, 0.24);
    EXPECT_EQ(l.checks[0].number, 15);
    EXPECT_EQ(l.checks[1].kind, CheckKind::StopWithin);
    EXPECT_EQ(l.checks[2].kind, CheckKind::ArriveWithin);
    EXPECT_EQ(l.checks[3].kind, CheckKind::AwsWithin);
    // The place is all the text after the mile up to the next "and", so a name of two words stays
    // whole.
    EXPECT_EQ(l.checks[4].place, "Belle Isle");
    EXPECT_EQ(l.checks[5].kind, CheckKind::KwhAtMost);
    EXPECT_EQ(l.checks[5].number, 90);
    EXPECT_EQ(l.checks[6].kind, CheckKind::NoBreach);
    ASSERT_EQ(l.hints.size(), 1u);
    EXPECT_DOUBLE_EQ(l.hints[0].atMiles, 0.10);
    EXPECT_EQ(l.hints[0].text, "Keep to 15 mph.");
}

// One replacement in kGood and the message it must cause. `says` is searched for as a part of the
// message, so it can be just the words that matter.
struct Damage {
    const char* name;
    const char* from; // a line of kGood, or "" to put `to` at the end
    const char* to;
    int line; // the line the message names (0: the file as a whole)
    const char* says;
};

const Damage kDamages[] = {
    {"MissingTitle", "title = A test\n", "", 1, "missing title in [lesson]"},
    {"MissingPass", "pass = reach 0.80 the end and no-breach\n", "", 1, "missing pass"},
    {"MissingFailure", "failure = Try again.\n", "", 8, "missing failure in [texts]"},
    {"MissingTexts", "[texts]\n", "[more]\n", 8, "unknown section [more]"},
    {"UnknownCheck", "and no-breach", "and fly 3", 6, "unknown check \"fly\""},
    {"UnknownField", "time-limit = 600", "time-limt = 600", 5, "unknown field \"time-limt\""},
    {"FieldTwice", "seed = 07:00:00.00\n", "seed = 07:00:00.00\nseed = 08:00:00.00\n", 5,
     "seed given twice"},
    {"NoGoal", "reach 0.80 the end and no-breach", "no-breach", 6, "no goal"},
    {"DanglingAnd", "and no-breach", "and", 6, "\"and\" needs a condition"},
    {"MileBeyondTheLine", "reach 0.80", "reach 80.00", 6, "the mile must be 0.01 to 76.27"},
    // Plain decimals only: what a number reader of C would also take is refused.
    {"MileInHex", "reach 0.80", "reach 0x0.8p0", 6, "the mile must be 0.01 to 76.27"},
    {"MileWithPlus", "reach 0.80", "reach +0.80", 6, "the mile must be 0.01 to 76.27"},
    {"StopTooFar", "and no-breach", "and stop-within 5000", 6, "the yards must be 1 to 1760"},
    {"RestrictionBackwards", "and no-breach", "and restriction 0.50 0.20 45", 6,
     "the first below the last"},
    {"RestrictionTooFast", "and no-breach", "and restriction 0.10 0.20 200", 6,
     "the speed must be 5 to 125"},
    {"AwsZero", "and no-breach", "and aws-within 0", 6, "aws-within: the seconds must be 1 to 10"},
    {"ArriveNegative", "and no-breach", "and arrive-within -5", 6, "arrive-within: the seconds"},
    {"NoEnergy", "and no-breach", "and kwh-at-most 0", 6, "kwh-at-most: the kWh must be 1"},
    {"NoBreachWithArgument", "and no-breach", "and no-breach 3", 6, "no-breach needs nothing"},
    {"SeedHour", "seed = 07:00:00.00", "seed = 25:00:00.00", 4, "seed must be HH:MM:SS.hh"},
    {"TimeLimitTooShort", "time-limit = 600", "time-limit = 5", 5, "time-limit must be 10"},
    {"HintWithoutMile", "hint = 0.10 Keep", "hint = soon Keep", 10, "hint needs the mile"},
    {"UnknownKey", "{brake-off}", "{warp-drive}", 9, "unknown key name {warp-drive}"},
    {"PartTooLong", "| Go.",
     "| Go on and on and on and on and on and on and on and on and on and on and on.", 9,
     "longer than 72 characters"},
    {"StartStateMissing", "start = start.sav", "start = gone.sav", 3, "gone.sav: not found"},
    {"StartStateOutside", "start = start.sav", "start = ../start.sav", 3, "beside the lesson"},
    {"StartStateDamaged", "start = start.sav", "start = damaged.sav", 3,
     "damaged.sav does not load as a saved game"},
    {"NotIni", "[lesson]\n", "[lesson\n", 1, ""},
};

class DamagedLesson : public testing::TestWithParam<Damage> {};

// The damaged file sits between two good ones, so the test also shows that loading goes on after a
// refusal.
TEST_P(DamagedLesson, IsRefusedWithFileAndLineAndTheOthersStillLoad) {
    const Damage& d = GetParam();
    ScratchDir dir("lesson-damage");
    fs::copy_file(kLessons / "kings-cross.sav", "start.sav");
    // A saved game cut short: the first lines only.
    const std::string save = test::readFile("start.sav");
    // Written for every case, though only StartStateDamaged points its start field at it.
    writeFile("damaged.sav", save.substr(0, save.size() / 3));
    writeFile("01-good.ini", kGood);
    writeFile("02-damaged.ini", replaced(kGood, d.from, d.to));
    writeFile("03-good.ini", kGood);

    const LessonSet set = loadLessons(".");
    // Exactly one problem: a damage must not set off further messages, and the good files must
    // give none.
    ASSERT_EQ(set.problems.size(), 1u);
    const std::string where =
        "02-damaged.ini" + (d.line > 0 ? ":" + std::to_string(d.line) + ":" : std::string(":"));
    EXPECT_NE(set.problems[0].find(where), std::string::npos) << set.problems[0];
    EXPECT_NE(set.problems[0].find(d.says), std::string::npos) << set.problems[0];
    ASSERT_EQ(set.lessons.size(), 2u);
    // The lessons keep 1 and 3 from their file names; the refused one leaves a gap and nothing is
    // renumbered.
    EXPECT_EQ(set.lessons[0].number, 1);
    EXPECT_EQ(set.lessons[1].number, 3);
}

// The name becomes part of the test's name, so each must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, DamagedLesson, testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LessonFile, AFolderOfFilesThatAreNotLessons) {
    ScratchDir dir("lesson-names");
    fs::copy_file(kLessons / "kings-cross.sav", "start.sav");
    writeFile("first.ini", kGood); // no number
    writeFile("01-one.ini", kGood);
    writeFile("01-again.ini", kGood); // a number taken
    // A folder with a lesson's name is reported, not passed over in silence.
    fs::create_directory("05-dir.ini");
    const LessonSet set = loadLessons(".");
    ASSERT_EQ(set.lessons.size(), 1u);
    EXPECT_EQ(set.lessons[0].file.filename(), "01-again.ini"); // the first by name
    ASSERT_EQ(set.problems.size(), 3u);
    EXPECT_NE(set.problems[0].find("01-one.ini: lesson 1 is already given"), std::string::npos)
        << set.problems[0];
    EXPECT_NE(set.problems[1].find("05-dir.ini: not a regular file"), std::string::npos)
        << set.problems[1];
    EXPECT_NE(set.problems[2].find("first.ini: the name must start"), std::string::npos)
        << set.problems[2];
}

// The names come from the namer handed in, which is built from a layout, so the same text reads
// differently after a remap or with a controller.
TEST(LessonKeys, TextsNameTheKeysInForce) {
    controls::Layout layout = controls::Layout::defaults();
    const std::string text = "Power {power-up}, brake {brake-on}, AWS {aws}, hint {lesson-hint}.";
    EXPECT_EQ(withKeys(text, keyboardNamer(layout)), "Power >, brake X, AWS Space, hint F10.");
    // A remapped key shows its new name.
    layout.bind(controls::Section::Cab, controls::Input{controls::Input::Device::Key, 'w', 1},
                controls::Command::PowerUp);
    // The key was bound as 'w' but is shown in upper case, and the new name stands alone, without
    // the default ">".
    EXPECT_EQ(withKeys("{power-up}", keyboardNamer(layout)), "W");
    // With a controller in use, its buttons.
    const std::string pad = withKeys("{power-up}/{aws}", controllerNamer(layout));
    // The buttons' names are not pinned here. The text only has to differ from the template and be
    // free of the keyboard's ">".
    EXPECT_EQ(pad.find('>'), std::string::npos) << pad;
    EXPECT_NE(pad, "{power-up}/{aws}");
    // A name that is no command stays as written.
    EXPECT_EQ(withKeys("{nothing} {", keyboardNamer(layout)), "{nothing} {");
    // {aws} is a known command and is passed over; the unknown name comes back with its braces,
    // ready to be quoted in a message.
    EXPECT_EQ(unknownPlaceholder("ok {aws} then {fly}"), "{fly}");
}

} // namespace
} // namespace vk::lessons
