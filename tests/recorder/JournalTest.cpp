// The journal's text: what is written reads back the same, and damage of
// every kind stops the reading at the damaged line with a reason.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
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

// Builds one entry in a single expression. What a, b, c and text hold depends on the kind, and the
// defaults let a kind leave out the fields it does not use.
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

// Writes j.rec in the current folder and returns its bytes, so the caller must already hold a
// ScratchDir. The file is closed before it is read back, because the writer buffers its entries.
std::string writeJournal(const Header& header, const std::vector<Entry>& entries) {
    JournalWriter writer;
    std::string error;
    EXPECT_TRUE(writer.open("j.rec", header, error)) << error;
    for (const Entry& e : entries)
        writer.write(e);
    EXPECT_TRUE(writer.close());
    return readFile("j.rec");
}

// The entries shared by the round-trip, golden, line-end and damage tests. They match the golden
// sample.rec one for one, and the damage test counts on each taking one line, so a change here
// means changing those too. Calls and times must not go backwards, and NoInput has to stay last
// because it is what makes the journal complete. The clock step -8639999 is the one from
// 23:59:59.99, hundredth 8639999 of the day, to 0.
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
    // The length is given because the bytes hold a NUL: 7 letters, CR, LF, NUL and 0xff make 11.
    // Without it the string would end after 9 bytes and the binary part would go untested. The
    // second file is empty, which must still come back as a file.
    header.files = {{"VLRP.SAV", std::string("Revised\r\n\0\xff", 11)}, {"VLRPLOG.SAV", ""}};
    const std::string text = writeJournal(header, sampleEntries());
    EXPECT_EQ(text.rfind("VLRP-REC 1\n", 0), 0u);

    JournalReader reader;
    std::string error;
    // Opening reads the header and stops there; entries come one at a time from next(), so damage
    // further down shows up later, through stopReason().
    ASSERT_TRUE(reader.open(text, error)) << error;
    EXPECT_EQ(reader.header().program, header.program);
    ASSERT_EQ(reader.header().files.size(), 2u);
    EXPECT_EQ(reader.header().files[0].bytes, header.files[0].bytes);
    EXPECT_EQ(reader.header().files[1].name, "VLRPLOG.SAV");
    for (const Entry& want : sampleEntries()) {
        Entry got;
        ASSERT_TRUE(reader.next(got)) << reader.stopReason();
        // Compared as characters so that a failure prints the kind's letter.
        EXPECT_EQ(static_cast<char>(got.kind), static_cast<char>(want.kind));
        EXPECT_EQ(got.call, want.call);
        EXPECT_EQ(got.wallUs, want.wallUs);
        EXPECT_EQ(got.a, want.a);
        EXPECT_EQ(got.b, want.b);
        EXPECT_EQ(got.c, want.c);
        EXPECT_EQ(got.text, want.text);
    }
    // Running out of entries is not enough for this: the last one read has to be an ending, here
    // NoInput.
    EXPECT_TRUE(reader.complete());
}

// Reads an entry that must be there. ASSERT cannot be used in a function that returns a value, so
// a failed read is reported and the test goes on with whatever the entry holds.
Entry readOne(JournalReader& reader) {
    Entry e;
    EXPECT_TRUE(reader.next(e)) << reader.stopReason();
    return e;
}

// A journal of fixed text, its checks worked out apart from the program: a
// line check computed wrongly by the writer and the reader alike is caught.
TEST(Journal, AGoldenJournalReadsAsItsEntriesAndIsWhatTheWriterWrites) {
    const std::string golden = readFile(VELKRANE_RECORDER_GOLDEN "/sample.rec");
    // Stops here if the golden file could not be read, rather than failing later with a misleading
    // reason from the reader.
    ASSERT_FALSE(golden.empty());
    JournalReader reader;
    std::string error;
    ASSERT_TRUE(reader.open(golden, error)) << error;
    EXPECT_EQ(reader.header().program, "velkrane-run --script my drive.txt");
    ASSERT_EQ(reader.header().files.size(), 2u);
    EXPECT_EQ(reader.header().files[0].bytes, std::string("Revised\r\n\0\xff", 11));
    for (const Entry& want : sampleEntries()) {
        const Entry got = readOne(reader);
        EXPECT_EQ(static_cast<char>(got.kind), static_cast<char>(want.kind));
        EXPECT_EQ(got.call, want.call);
        EXPECT_EQ(got.wallUs, want.wallUs);
        EXPECT_EQ(got.a, want.a);
        EXPECT_EQ(got.text, want.text);
    }
    EXPECT_TRUE(reader.complete());

    ScratchDir dir("journal-golden");
    Header header;
    header.program = "velkrane-run --script my drive.txt";
    header.files = {{"VLRP.SAV", std::string("Revised\r\n\0\xff", 11)}, {"VLRPLOG.SAV", ""}};
    // Compared inside EXPECT_TRUE so that a mismatch does not print both journals, escaped bytes
    // and all.
    EXPECT_TRUE(writeJournal(header, sampleEntries()) == golden) << "the writer's bytes differ";

    // Repeats, a stalled run's end and an exit, as fixed text too.
    const std::string repeats = "VLRP-REC 1\nA golden 97\nT 3 10000 1 75\nT 2 10000 1 57\n"
                                "r 0 0 3 2 8d\nN 1 0 1 9d\n";
    // The same reader is opened again after a finished journal, so open() must clear the state
    // left by the last one.
    ASSERT_TRUE(reader.open(repeats, error)) << error;
    // The first number on an entry's line is its step in calls from the entry before: 3, then
    // 3+2=5. The line "r 0 0 3 2" repeats the last 2 entries in turn until 3 more are made, so
    // their steps 3, 2, 3 give 8, 10 and 13.
    const std::int64_t calls[] = {3, 5, 8, 10, 13};
    for (std::int64_t call : calls) {
        const Entry e = readOne(reader);
        EXPECT_EQ(e.kind, EntryKind::Time);
        EXPECT_EQ(e.call, call);
    }
    // The step of 1 counts from the last repeated entry, 13, and not from the last T line, so the
    // end falls on call 14.
    const Entry end = readOne(reader);
    EXPECT_EQ(end.kind, EntryKind::NoInput);
    EXPECT_EQ(end.a, 1) << "the stalled run's mark";
    EXPECT_EQ(end.call, 14);
    EXPECT_TRUE(reader.complete());
}

// A recording that passed through a Windows editor reads the same.
TEST(Journal, WindowsLineEndsReadTheSame) {
    ScratchDir dir("journal-crlf");
    Header header;
    header.program = "test";
    header.files = {{"VLRP.SAV", "saved\r\n"}};
    const std::string text = writeJournal(header, sampleEntries());
    std::string crlf;
    // Puts a CR before each LF of the journal's text, as such an editor would. The kept file's own
    // CR and LF are not touched, since the header holds them escaped, and so its bytes must come
    // back unchanged.
    for (char c : text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    JournalReader reader;
    std::string error;
    ASSERT_TRUE(reader.open(crlf, error)) << error;
    EXPECT_EQ(reader.header().files.at(0).bytes, "saved\r\n");
    Entry e;
    int read = 0;
    while (reader.next(e))
        ++read;
    // A CR counted into the last field or the line check would stop the reading early, and this
    // count would fall short.
    EXPECT_EQ(read, static_cast<int>(sampleEntries().size())) << reader.stopReason();
    EXPECT_TRUE(reader.complete());
}

// Hand-made entries after a good header, each line with a good check: what
// the reader must refuse, at which line and why. Line 3 is the first entry.
TEST(Journal, DamagedEntriesAreRefusedAtTheirLine) {
    // The magic line carries no check of its own; the program line does.
    const std::string head = "VLRP-REC 1\n" + withLineCheck("A test");
    // Gives each body a correct check and line end, so that the reader must refuse the line for
    // what it says and not for a bad check.
    const auto lines = [](std::initializer_list<const char*> bodies) {
        std::string t;
        for (const char* b : bodies)
            t += withLineCheck(b);
        return t;
    };
    // Most of the numbers sit at the edges of integer types. 9223372036854775799 still fits in 64
    // signed bits, so it must be refused by range, while the 20-digit one does not fit at all.
    // 4294967296 is 2^32, which would become key 0 if cut to 32 bits. 2305843009213693951 is
    // 2^61-1, so a few of them added up would overflow. For the repeats, 50000 steps of 100
    // seconds come to about 58 days, and 50000000 steps of 5 calls take no time at all.
    const struct {
        const char* what;
        std::string entries;
        // Counted from 1 over the whole text, header included, so 4 means that the first entry was
        // accepted and the second refused.
        int stopLine;
        const char* because;
    } cases[] = {
        {"a 19-digit answer", lines({"R 1 0 9223372036854775799"}), 3, "answer is damaged"},
        {"a 19-digit clock step", lines({"T 1 0 1000000000000000000"}), 3, "answer is damaged"},
        {"a 19-digit call count", lines({"R 9223372036854775799 0 65"}), 3, "more calls"},
        {"a 20-digit number", lines({"R 1 0 12345678901234567890"}), 3, "answer is damaged"},
        {"a 19-digit time step", lines({"T 1 4000000000000000000 1"}), 3, "two days"},
        {"time steps near the limit, then repeated",
         lines({"T 1 2305843009213693951 1", "T 1 2305843009213693951 2", "r 0 0 50000000 2"}), 3,
         "two days"},
        {"a repeat past two days", lines({"T 1 100000000 1", "r 0 0 50000 1"}), 4, "two days"},
        {"repeats that outrun the clock", lines({"T 5 0 1", "r 0 0 50000000 1"}), 4, "more calls"},
        {"a key beyond any key", lines({"R 1 0 4294967296"}), 3, "answer is damaged"},
        {"an entry of no call", lines({"G 1 0 9", "R 0 0 65"}), 4, "no call"},
        {"a stalled end with another mark", lines({"N 1 0 2"}), 3, "answer is damaged"},
        {"another entry after the end", lines({"E 1 0 0", "R 1 0 65"}), 4, "after the program"},
        {"junk after the end", lines({"X 1 0 0"}) + "garbage\n", 4, "after the program"},
        {"zeros after the end", lines({"E 1 0 0"}) + std::string(1 << 20, '\0'), 4,
         "after the program"},
        {"a blank line after the end", lines({"E 1 0 0"}) + "\n", 4, "after the program"},
        {"a line longer than any entry", std::string(3 << 20, '7') + "\n", 3, "longer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        JournalReader reader;
        std::string error;
        // The header is good in all these cases, so opening must succeed; the damage is for next()
        // to find.
        ASSERT_TRUE(reader.open(head + c.entries, error)) << error;
        Entry e;
        while (reader.next(e)) {}
        EXPECT_FALSE(reader.complete());
        // After a refusal the line number stays on the refused line.
        EXPECT_EQ(reader.lineNumber(), c.stopLine) << reader.stopReason();
        EXPECT_NE(reader.stopReason().find(c.because), std::string::npos) << reader.stopReason();
    }
}

// However small the file, the entries it stands for are bounded in total.
TEST(Journal, RepeatsAreBoundedInTotal) {
    // One call and one microsecond per entry keep the journal within the clock and the two days,
    // since even 150 million entries last 150 seconds. That leaves the bound on entries as the one
    // that can stop it.
    std::string text = "VLRP-REC 1\n" + withLineCheck("A test") + withLineCheck("T 1 1 1");
    for (int i = 0; i < 3; ++i)
        text += withLineCheck("r 0 0 50000000 1");
    text += withLineCheck("E 1 0 0");
    JournalReader reader;
    std::string error;
    ASSERT_TRUE(reader.open(text, error)) << error;
    Entry e;
    std::int64_t read = 0;
    while (reader.next(e))
        ++read;
    EXPECT_LE(read, MaxJournalEntries);
    EXPECT_EQ(reader.lineNumber(), 5);
    EXPECT_NE(reader.stopReason().find("more entries"), std::string::npos) << reader.stopReason();
}

// Named pipes where a recording or a kept file should be never hold the
// program: each is refused at once.
TEST(Journal, NamedPipesAreRefusedWithoutWaiting) {
    ScratchDir dir("journal-fifo");
    // Opening a pipe in the ordinary way waits until someone opens its other end. Nobody does
    // here, so a reader or writer that did so would hang this test instead of failing it.
    ASSERT_EQ(::mkfifo("pipe.rec", 0600), 0);
    JournalReader reader;
    std::string error;
    EXPECT_FALSE(reader.openFile("pipe.rec", error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    // The reader is used again after a refusal, and a missing file must get a reason of its own,
    // different from that for a pipe.
    EXPECT_FALSE(reader.openFile("missing.rec", error));
    EXPECT_NE(error.find("no such file"), std::string::npos) << error;

    JournalWriter writer;
    Header header;
    header.program = "test";
    EXPECT_FALSE(writer.open("pipe.rec", header, error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;

    // A pipe in the starting saved game's place: recording would lose it.
    std::vector<KeptFile> kept;
    std::string warning;
    // A pipe under another suffix is passed over without an error and is not kept.
    ASSERT_EQ(::mkfifo("VLRP.ABC", 0600), 0);
    EXPECT_TRUE(keepGameFiles(".", {}, kept, warning, error)) << "another suffix's pipe is left";
    EXPECT_TRUE(kept.empty());
    // The same kind of pipe under the name of the starting saved game makes the whole call fail,
    // since a replay could not start from the same files without it.
    ASSERT_EQ(::mkfifo("VLRP.SAV", 0600), 0);
    EXPECT_FALSE(keepGameFiles(".", {}, kept, warning, error));
    EXPECT_NE(error.find("VLRP.SAV cannot be kept"), std::string::npos) << error;

    // A file read from disk reads as from memory, a line at a time.
    test::writeFile("good.rec", readFile(VELKRANE_RECORDER_GOLDEN "/sample.rec"));
    // The reader has refused two files by now and must still read a good one from its beginning.
    ASSERT_TRUE(reader.openFile("good.rec", error)) << error;
    Entry e;
    int read = 0;
    while (reader.next(e))
        ++read;
    EXPECT_EQ(read, static_cast<int>(sampleEntries().size())) << reader.stopReason();
    EXPECT_TRUE(reader.complete());
}

TEST(KeptFiles, TheStartingSavedGameIsKeptAmongMoreThanTheLimit) {
    ScratchDir dir("kept-many");
    // 70 files here and the two below make 72. With 8 left out, 64 are kept. The names A00 to A69
    // sort before SAV, so keeping the first 64 by name would lose the two files that matter.
    for (int i = 0; i < 70; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "VLRP.A%02d", i);
        test::writeFile(name, name);
    }
    test::writeFile("VLRP.SAV", "the run reads this");
    test::writeFile("VLRPLOG.SAV", "and appends to this");
    std::vector<KeptFile> kept;
    std::string warning;
    std::string error;
    ASSERT_TRUE(keepGameFiles(".", {}, kept, warning, error)) << error;
    EXPECT_EQ(kept.size(), MaxKeptFiles);
    const auto has = [&](const char* name) {
        return std::any_of(kept.begin(), kept.end(),
                           [&](const KeptFile& f) { return f.name == name; });
    };
    EXPECT_TRUE(has("VLRP.SAV"));
    EXPECT_TRUE(has("VLRPLOG.SAV"));
    // Leaving files out is not an error: the call succeeds, and the warning gives their number,
    // 72-64=8.
    EXPECT_NE(warning.find("leaves out 8"), std::string::npos) << warning;
}

// A chosen replay folder never holds the player's files.
TEST(KeptFiles, AReplayFolderMustBeNewEmptyOrMadeByAReplay) {
    ScratchDir dir("kept-folder");
    const struct {
        const char* what;
        // An empty list leaves the folder uncreated, and the name "." creates it with nothing
        // inside.
        std::vector<std::string> files; // already in the folder
        bool taken;
        const char* because;
    } cases[] = {
        {"a new folder", {}, true, ""},
        {"an empty folder", {"."}, true, ""},
        {"the player's saved game", {"VLRP.SAV"}, false, "holds saved games"},
        {"the player's score log", {"VLRPLOG.XYZ"}, false, "holds saved games"},
        {"other files", {"notes.txt"}, false, "not empty and was not made by a replay"},
        {"an earlier replay's folder", {".velkrane-replay", "VLRP.SAV", "VLRP.OLD"}, true, ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own folder, f0, f1 and so on, so that the marker left by one replay
        // cannot make the next case's folder acceptable.
        const std::string folderName = "f" + std::to_string(n++);
        for (const std::string& f : c.files) {
            std::filesystem::create_directories(folderName);
            if (f != ".") test::writeFile(folderName + "/" + f, "mine");
        }
        ReplayFolder folder;
        std::string error;
        // On success enter() makes the folder the current one, which is why the names below have
        // no folder in front. On a refusal the current folder stays as it was, and the checks
        // there name the folder.
        EXPECT_EQ(folder.enter({{"VLRPLOG.SAV", "replayed"}}, folderName, error), c.taken) << error;
        if (c.taken) {
            EXPECT_EQ(readFile("VLRPLOG.SAV"), "replayed");
            // In the last case these two files were there before. They must be gone, or the
            // replayed run would find files that the recorded run did not have.
            EXPECT_FALSE(std::filesystem::exists("VLRP.SAV")) << "an earlier replay's file stays";
            EXPECT_FALSE(std::filesystem::exists("VLRP.OLD"));
            folder.leave();
            // The marker stays behind after leave(); it is what lets a later replay take the same
            // folder again.
            EXPECT_TRUE(std::filesystem::exists(folderName + "/.velkrane-replay"));
        } else {
            EXPECT_NE(error.find(c.because), std::string::npos) << error;
            for (const std::string& f : c.files)
                EXPECT_EQ(readFile(folderName + "/" + f), "mine") << "left as it was";
        }
    }
}

TEST(Journal, ARecordingNeverReplacesAnotherFile) {
    ScratchDir dir("journal-replace");
    test::writeFile("VLRP.REC", "Revised     18 Nov 1997\r\n"); // a saved game, suffix REC
    JournalWriter writer;
    std::string error;
    Header header;
    header.program = "test";
    // The name alone cannot tell the two apart, because a saved game may carry the suffix REC, so
    // the writer has to look at what the file holds before replacing it.
    EXPECT_FALSE(writer.open("VLRP.REC", header, error));
    EXPECT_NE(error.find("not a recording"), std::string::npos) << error;
    EXPECT_EQ(readFile("VLRP.REC"), "Revised     18 Nov 1997\r\n");
    // The last recording is replaced, and an empty file is taken.
    for (const char* old : {"VLRP-REC 1\nA x 00\n", ""}) {
        // The same writer is opened again after its refusal and after each close, so neither may
        // leave it unusable.
        test::writeFile("VLRP.REC", old);
        EXPECT_TRUE(writer.open("VLRP.REC", header, error)) << error;
        EXPECT_TRUE(writer.close());
    }
}

TEST(Journal, EscapedFieldsNeverHoldABlank) {
    const std::string cases[] = {"", "-", "a b", "%", "50%-", std::string("\0\n", 2)};
    for (const std::string& text : cases) {
        const std::string field = escapeField(text);
        // A blank ends a field and a line feed ends an entry, so either one inside a field would
        // split it on reading.
        EXPECT_EQ(field.find(' '), std::string::npos) << field;
        EXPECT_EQ(field.find('\n'), std::string::npos) << field;
        std::string back;
        ASSERT_TRUE(unescapeField(field, back)) << field;
        EXPECT_EQ(back, text);
    }
    // A percent sign needs two hex digits after it. These have none, one, or two that are not hex,
    // and the last is the empty field, which escaping never produces.
    std::string out;
    for (const char* bad : {"%", "%4", "%zz", ""})
        EXPECT_FALSE(unescapeField(bad, out)) << bad;
}

struct Damage {
    const char* what;
    // Changes a copy of the good journal in place.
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
    // Finds where a line starts, counting from 1, by passing line-1 line feeds. Asking for a line
    // further on than the end of the text wraps round to 0, because npos+1 is 0, so the cases must
    // name lines that exist.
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
             // Two characters on from the start of the line, past the kind's letter and the blank,
             // stands the first digit of the call step.
             std::size_t p = lineStart(t, 6) + 2;
             // Picks a digit that differs from the one there. The line is still well formed, so
             // the line check is what must catch it.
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
        // Each damage lies below the header, so opening must still succeed.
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
    // The cases fail one step later each time: no magic, then a version this reader does not know,
    // then no program line, then a program line whose check is wrong.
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
    // The names are matched exactly, capitals included. The suffix has one to three characters and
    // no dot or slash, and REC is refused because recordings use it.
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
    std::vector<KeptFile> kept;
    std::string warning;
    std::string keepError;
    ASSERT_TRUE(keepGameFiles(".", {}, kept, warning, keepError)) << keepError;
    // Files that are not the game's are passed over silently; they give no warning.
    EXPECT_TRUE(warning.empty()) << warning;
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].name, "VLRP.SAV");
    EXPECT_EQ(kept[1].name, "VLRPLOG.SAV");

    // A damaged recording naming a path outside its folder writes nothing there.
    ReplayFolder folder;
    std::string error;
    // The bad name is skipped and does not fail the call, so the good file beside it is still
    // written.
    ASSERT_TRUE(folder.enter({{"../escaped.txt", "x"}, {"VLRP.SAV", "copy"}}, "replay", error))
        << error;
    EXPECT_EQ(readFile("VLRP.SAV"), "copy");
    folder.leave();
    // Checked after leave(), from the folder above "replay", which is where "../escaped.txt" would
    // have landed.
    EXPECT_FALSE(std::filesystem::exists("escaped.txt"));
    EXPECT_EQ(readFile("VLRP.SAV"), "saved") << "the player's own saved game is untouched";
}

// A crash keeps what came before the program began to wait for a key.
TEST(RecordingPlatform, WhatCameBeforeAWaitIsOnDiskDuringIt) {
    ScratchDir dir("recording-wait");
    HeadlessPlatform headless;
    // The key arrives half a second into the headless clock, so readKey() below has to wait for
    // it.
    headless.pushKey('N', 0.5);
    JournalWriter writer;
    std::string error;
    Header header;
    header.program = "test";
    ASSERT_TRUE(writer.open("w.rec", header, error));
    // Times in the journal come from this clock function. Here it is the headless clock, so the
    // expected microseconds are the same on each run.
    RecordingPlatform rec(
        headless, [&] { return headless.wallSeconds(); }, writer);
    rec.detectGraphicsDriver();
    rec.mouseReset();
    rec.timeOfDay();
    EXPECT_EQ(readFile("w.rec").find("\nM "), std::string::npos) << "buffered so far";
    // Before it starts to wait, the recording writes out what it has buffered. Without that, a
    // crash during the wait would lose the three calls above.
    rec.readKey(); // waits half a second for its key
    const std::string onDisk = readFile("w.rec");
    EXPECT_NE(onDisk.find("\nG 1 0 9 "), std::string::npos) << onDisk;
    EXPECT_NE(onDisk.find("\nM 1 0 1 "), std::string::npos) << onDisk;
    // The clock's answer is in hundredths of a second since midnight: noon is 12*360000=4320000.
    // The 1000 is the time in microseconds since the entry before.
    EXPECT_NE(onDisk.find("\nT 1 1000 4320000 "), std::string::npos) << onDisk;
    EXPECT_TRUE(writer.close());
}

// The window behind a recording still learns which prompt waits (its
// controllers give that prompt's keys) and still names its help key.
class WindowLike : public HeadlessPlatform {
public:
    std::string_view helpKeyName() const override { return "F1"; }
    void filesWritten() override { ++written; }
    // Counts the calls that reach the wrapped platform.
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
        // The scope sets the prompt on the recording, which must pass it on. The inner braces end
        // the scope, so that the return to None can be checked too.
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
    // Packs the hour and the hundredths into one number, so 23:59:59.98 gives 2398. A list of
    // these shows any difference in the clock's answers or in how many there were.
    seen.push_back(t.hours * 100 + t.hundredths);
    while (!rec.keyWaiting()) {
        t = rec.timeOfDay();
        seen.push_back(t.hours * 100 + t.hundredths);
    }
    seen.push_back(rec.readKey());
    seen.push_back(rec.mousePresses().count);
    // Records the exit code as the journal's end. The replay's finish(0) below needs it there to
    // agree with.
    rec.programEnded(0);
    ASSERT_TRUE(writer.close());
    const std::string text = readFile("s.rec");
    // Each reading of the same hundredth is only counted.
    EXPECT_LT(std::count(text.begin(), text.end(), '\n'), 10);

    auto replaySeen = [&](const std::string& journal, bool differ) {
        JournalReader reader;
        EXPECT_TRUE(reader.open(journal, error));
        // This clock starts at one o'clock, so its own answers would begin with 100 and not 2398.
        // The lists can be equal only if the answers come from the journal.
        HeadlessPlatform other({1, 0, 0, 0});
        ReplayPlatform replay(other, reader);
        std::vector<int> got;
        TimeOfDay r = replay.timeOfDay();
        got.push_back(r.hours * 100 + r.hundredths);
        // The recorded answers end this loop after as many turns as in the recorded run.
        while (!replay.keyWaiting()) {
            r = replay.timeOfDay();
            got.push_back(r.hours * 100 + r.hundredths);
        }
        if (differ) {
            // The recorded run asked for a key at this point. The replay throws ReplayStopped
            // here, so the return below is reached only if the difference goes unnoticed.
            replay.mousePresses(); // not what the recorded run asked next
            return got;
        }
        got.push_back(replay.readKey());
        got.push_back(replay.mousePresses().count);
        ReplayStopped where;
        // Called after the last answer: it checks that the recording ends here too and with the
        // same code, and otherwise fills in the line and the reason.
        EXPECT_TRUE(replay.finish(0, where)) << where.reason;
        return got;
    };
    // A ReplayStopped here means that a faithful replay was refused, and catching it lets the
    // failure show the line, the reason and the whole journal.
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
