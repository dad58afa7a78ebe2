// The journal's text: what is written reads back the same, and damage of
// every kind stops the reading at the damaged line with a reason.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "backends/headless/HeadlessPlatform.h"
#include "recorder/Journal.h"
#include "recorder/KeptFiles.h"
#include "recorder/RecordingPlatform.h"
#include "recorder/ReplayPlatform.h"
#include "support/ScratchDir.h"

namespace vk::rec {
namespace {

using test::readFile;
using test::ScratchDir;

Entry entry(EntryKind kind, std::int64_t call, std::int64_t us, std::int64_t a = 0,
            std::int64_t b = 0, std::int64_t c = 0, std::string text = {}) {
    Entry e;
    e.kind = kind;
    e.call = call;
    e.wallUs = us;
    e.a = a;
    e.b = b;
    e.c = c;
    e.text = std::move(text);
    return e;
}

std::string writeJournal(const Header& header, const std::vector<Entry>& entries) {
    JournalWriter writer;
    std::string error;
    EXPECT_TRUE(writer.open("j.rec", header, error)) << error;
    for (const Entry& e : entries)
        writer.write(e);
    EXPECT_TRUE(writer.close());
    return readFile("j.rec");
}

const std::vector<Entry>& sampleEntries() {
    static const std::vector<Entry> entries = {
        entry(EntryKind::Driver, 1, 0, 9),
        entry(EntryKind::Graphics, 2, 10, 0, 0, 0, "no VGA: 100% gone - try again"),
        entry(EntryKind::Mouse, 3, 10, 1),
        entry(EntryKind::Time, 4, 1000, 4320000),
        entry(EntryKind::KeyWaiting, 900, 901000),
        entry(EntryKind::ReadKey, 901, 901000, 27),
        entry(EntryKind::Presses, 905, 905000, 2, 470, 270),
        entry(EntryKind::Time, 910, 910000, -8639999), // past midnight
        entry(EntryKind::Tick, 911, 911000, -32768, 76261),
        entry(EntryKind::NoInput, 920, 920000),
    };
    return entries;
}

TEST(Journal, WhatIsWrittenReadsBackTheSame) {
    ScratchDir dir("journal-roundtrip");
    Header header;
    header.program = "velkrane-run --script my drive.txt";
    header.files = {{"VLRP.SAV", std::string("Revised\r\n\0\xff", 11)}, {"VLRPLOG.SAV", ""}};
    const std::string text = writeJournal(header, sampleEntries());
    EXPECT_EQ(text.rfind("VLRP-REC 1\n", 0), 0u);

    JournalReader reader;
    std::string error;
    ASSERT_TRUE(reader.open(text, error)) << error;
    EXPECT_EQ(reader.header().program, header.program);
    ASSERT_EQ(reader.header().files.size(), 2u);
    EXPECT_EQ(reader.header().files[0].bytes, header.files[0].bytes);
    EXPECT_EQ(reader.header().files[1].name, "VLRPLOG.SAV");
    for (const Entry& want : sampleEntries()) {
        Entry got;
        ASSERT_TRUE(reader.next(got)) << reader.stopReason();
        EXPECT_EQ(static_cast<char>(got.kind), static_cast<char>(want.kind));
        EXPECT_EQ(got.call, want.call);
        EXPECT_EQ(got.wallUs, want.wallUs);
        EXPECT_EQ(got.a, want.a);
        EXPECT_EQ(got.b, want.b);
        EXPECT_EQ(got.c, want.c);
        EXPECT_EQ(got.text, want.text);
    }
    EXPECT_TRUE(reader.complete());
}

TEST(Journal, ARecordingNeverReplacesAnotherFile) {
    ScratchDir dir("journal-replace");
    test::writeFile("VLRP.REC", "Revised     18 Nov 1997\r\n"); // a saved game, suffix REC
    JournalWriter writer;
    std::string error;
    Header header;
    header.program = "test";
    EXPECT_FALSE(writer.open("VLRP.REC", header, error));
    EXPECT_NE(error.find("not a recording"), std::string::npos) << error;
    EXPECT_EQ(readFile("VLRP.REC"), "Revised     18 Nov 1997\r\n");
    // The last recording is replaced, and an empty file is taken.
    for (const char* old : {"VLRP-REC 1\nA x 00\n", ""}) {
        test::writeFile("VLRP.REC", old);
        EXPECT_TRUE(writer.open("VLRP.REC", header, error)) << error;
        EXPECT_TRUE(writer.close());
    }
}

TEST(Journal, EscapedFieldsNeverHoldABlank) {
    const std::string cases[] = {"", "-", "a b", "%", "50%-", std::string("\0\n", 2)};
    for (const std::string& text : cases) {
        const std::string field = escapeField(text);
        EXPECT_EQ(field.find(' '), std::string::npos) << field;
        EXPECT_EQ(field.find('\n'), std::string::npos) << field;
        std::string back;
        ASSERT_TRUE(unescapeField(field, back)) << field;
        EXPECT_EQ(back, text);
    }
    std::string out;
    for (const char* bad : {"%", "%4", "%zz", ""})
        EXPECT_FALSE(unescapeField(bad, out)) << bad;
}

struct Damage {
    const char* what;
    std::function<void(std::string&)> apply;
    int stopLine;        // the line reading stops at
    const char* because; // part of the reason
};

// Line 1 the magic, 2 the program, 3-12 the sample entries.
TEST(Journal, DamageStopsReadingAtTheDamagedLine) {
    ScratchDir dir("journal-damage");
    Header header;
    header.program = "test";
    const std::string good = writeJournal(header, sampleEntries());
    auto lineStart = [&](const std::string& t, int line) {
        std::size_t pos = 0;
        for (int i = 1; i < line; ++i)
            pos = t.find('\n', pos) + 1;
        return pos;
    };
    const std::vector<Damage> cases = {
        {"cut in the middle of a line", [&](std::string& t) { t.resize(lineStart(t, 8) + 3); }, 8,
         "cut short"},
        {"cut after a whole line", [&](std::string& t) { t.resize(lineStart(t, 8)); }, 7,
         "ends here"},
        {"one digit changed",
         [&](std::string& t) {
             std::size_t p = lineStart(t, 6) + 2;
             t[p] = t[p] == '9' ? '8' : '9';
         },
         6, "damaged"},
        {"a line of junk with a good check",
         [&](std::string& t) { t.insert(lineStart(t, 5), "Q 1 2 3 00\n"); }, 5, "damaged"},
        {"far more calls than time",
         [&](std::string& t) {
             // A hand-made line with its own good check, by the writer's rules.
             Entry prev = entry(EntryKind::Mouse, 3, 10, 1);
             std::string body = JournalWriter::formatEntry(
                 entry(EntryKind::ReadKey, 3 + 90'000'000, 10, 65), prev);
             JournalWriter w;
             std::string e;
             Header h;
             h.program = "x";
             ASSERT_TRUE(w.open("line.rec", h, e));
             w.write(prev);
             w.write(entry(EntryKind::ReadKey, 3 + 90'000'000, 10, 65));
             w.close();
             std::string made = readFile("line.rec");
             t = t.substr(0, lineStart(t, 6)) + made.substr(lineStart(made, 4));
             (void)body;
         },
         6, "more calls"},
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        std::string text = good;
        d.apply(text);
        JournalReader reader;
        std::string error;
        ASSERT_TRUE(reader.open(text, error)) << error;
        Entry e;
        int read = 0;
        while (reader.next(e))
            ++read;
        EXPECT_FALSE(reader.complete());
        EXPECT_EQ(reader.lineNumber(), d.stopLine) << reader.stopReason();
        EXPECT_NE(reader.stopReason().find(d.because), std::string::npos) << reader.stopReason();
    }
}

TEST(Journal, ForeignFilesAreNotRecordings) {
    const struct {
        std::string text;
        const char* because;
    } cases[] = {
        {"", "not a recording"},
        {"PK\x03\x04 zip", "not a recording"},
        {"VLRP-REC 7\nA x 00\n", "another version"},
        {"VLRP-REC 1\n", "header is damaged"},
        {"VLRP-REC 1\nA prog ff\n", "header is damaged"}, // wrong check
    };
    for (const auto& c : cases) {
        JournalReader reader;
        std::string error;
        EXPECT_FALSE(reader.open(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.because), std::string::npos) << error;
    }
}

TEST(KeptFiles, OnlyTheGamesOwnNamesAreKeptOrWritten) {
    const struct {
        const char* name;
        bool game;
    } cases[] = {
        {"VLRP.SAV", true},   {"VLRP.A1", true},    {"VLRPLOG.SAV", true}, {"VLRP.REC", false},
        {"VLRP.", false},     {"VLRP.SAVE", false}, {"VLRP.S/V", false},   {"../VLRP.SAV", false},
        {"VLRPX.SAV", false}, {"vlrp.sav", false},  {"VLRP.S.V", false},   {"VLRPLOG.", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isGameFileName(c.name), c.game) << c.name;

    ScratchDir dir("kept-files");
    test::writeFile("VLRP.SAV", "saved");
    test::writeFile("VLRPLOG.SAV", "log");
    test::writeFile("VLRP.REC", "recording");
    test::writeFile("notes.txt", "not the game's");
    const std::vector<KeptFile> kept = keepGameFiles(".", {});
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].name, "VLRP.SAV");
    EXPECT_EQ(kept[1].name, "VLRPLOG.SAV");

    // A damaged recording naming a path outside its folder writes nothing there.
    ReplayFolder folder;
    std::string error;
    ASSERT_TRUE(folder.enter({{"../escaped.txt", "x"}, {"VLRP.SAV", "copy"}}, "replay", error))
        << error;
    EXPECT_EQ(readFile("VLRP.SAV"), "copy");
    folder.leave();
    EXPECT_FALSE(std::filesystem::exists("escaped.txt"));
    EXPECT_EQ(readFile("VLRP.SAV"), "saved") << "the player's own saved game is untouched";
}

// A crash keeps what came before the program began to wait for a key.
TEST(RecordingPlatform, WhatCameBeforeAWaitIsOnDiskDuringIt) {
    ScratchDir dir("recording-wait");
    HeadlessPlatform headless;
    headless.pushKey('N', 0.5);
    JournalWriter writer;
    std::string error;
    Header header;
    header.program = "test";
    ASSERT_TRUE(writer.open("w.rec", header, error));
    RecordingPlatform rec(
        headless, [&] { return headless.wallSeconds(); }, writer);
    rec.detectGraphicsDriver();
    rec.mouseReset();
    rec.timeOfDay();
    EXPECT_EQ(readFile("w.rec").find("\nM "), std::string::npos) << "buffered so far";
    rec.readKey(); // waits half a second for its key
    const std::string onDisk = readFile("w.rec");
    EXPECT_NE(onDisk.find("\nG 1 0 9 "), std::string::npos) << onDisk;
    EXPECT_NE(onDisk.find("\nM 1 0 1 "), std::string::npos) << onDisk;
    EXPECT_NE(onDisk.find("\nT 1 1000 4320000 "), std::string::npos) << onDisk;
    EXPECT_TRUE(writer.close());
}

// The window behind a recording still learns which prompt waits (its
// controllers give that prompt's keys) and still names its help key.
class WindowLike : public HeadlessPlatform {
public:
    std::string_view helpKeyName() const override { return "F1"; }
    void filesWritten() override { ++written; }
    int written = 0;
};

TEST(RecordingPlatform, ThePromptAndTheHelpKeyReachTheWrappedPlatform) {
    ScratchDir dir("recording-prompt");
    WindowLike window;
    JournalWriter writer;
    std::string error;
    Header header;
    header.program = "test";
    ASSERT_TRUE(writer.open("p.rec", header, error));
    RecordingPlatform rec(
        window, [&] { return window.wallSeconds(); }, writer);
    EXPECT_EQ(rec.helpKeyName(), "F1");
    {
        PromptScope question(rec, Prompt::Question);
        EXPECT_EQ(window.prompt(), Prompt::Question);
        EXPECT_EQ(rec.prompt(), Prompt::Question);
    }
    EXPECT_EQ(window.prompt(), Prompt::None);
    rec.filesWritten();
    EXPECT_EQ(window.written, 1);
    EXPECT_TRUE(writer.close());
}

// The platform calls of a small hand-driven session, recorded and replayed.
TEST(ReplayPlatform, QuietAnswersAreCountedAndADifferentRunIsCaught) {
    ScratchDir dir("replay-platform");
    HeadlessPlatform headless({23, 59, 59, 98});
    headless.pushKey('Y', 0.010);
    JournalWriter writer;
    std::string error;
    Header header;
    header.program = "test";
    ASSERT_TRUE(writer.open("s.rec", header, error));
    RecordingPlatform rec(
        headless, [&] { return headless.wallSeconds(); }, writer);
    std::vector<int> seen;
    // A busy wait across midnight, then a key.
    TimeOfDay t = rec.timeOfDay();
    seen.push_back(t.hours * 100 + t.hundredths);
    while (!rec.keyWaiting()) {
        t = rec.timeOfDay();
        seen.push_back(t.hours * 100 + t.hundredths);
    }
    seen.push_back(rec.readKey());
    seen.push_back(rec.mousePresses().count);
    rec.programEnded(0);
    ASSERT_TRUE(writer.close());
    const std::string text = readFile("s.rec");
    // Each reading of the same hundredth is only counted.
    EXPECT_LT(std::count(text.begin(), text.end(), '\n'), 10);

    auto replaySeen = [&](const std::string& journal, bool differ) {
        JournalReader reader;
        EXPECT_TRUE(reader.open(journal, error));
        HeadlessPlatform other({1, 0, 0, 0});
        ReplayPlatform replay(other, reader);
        std::vector<int> got;
        TimeOfDay r = replay.timeOfDay();
        got.push_back(r.hours * 100 + r.hundredths);
        while (!replay.keyWaiting()) {
            r = replay.timeOfDay();
            got.push_back(r.hours * 100 + r.hundredths);
        }
        if (differ) {
            replay.mousePresses(); // not what the recorded run asked next
            return got;
        }
        got.push_back(replay.readKey());
        got.push_back(replay.mousePresses().count);
        ReplayStopped where;
        EXPECT_TRUE(replay.finish(0, where)) << where.reason;
        return got;
    };
    try {
        EXPECT_EQ(replaySeen(text, false), seen);
    } catch (const ReplayStopped& stopped) {
        FAIL() << "line " << stopped.line << ": " << stopped.reason << "\n" << text;
    }
    try {
        replaySeen(text, true);
        ADD_FAILURE() << "a run that asks for something else must stop";
    } catch (const ReplayStopped& stopped) {
        EXPECT_NE(stopped.reason.find("where the recording has a key"), std::string::npos)
            << stopped.reason;
        EXPECT_GT(stopped.line, 2);
    }
}

} // namespace
} // namespace vk::rec
