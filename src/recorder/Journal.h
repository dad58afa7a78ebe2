#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// The run recorder's journal: what the program asked of the platform and what
// the platform answered, one line each, in the order asked. The file layout is
// described in DESIGN.md ("The run recorder").
namespace vk::rec {

inline constexpr std::string_view JournalMagic = "VLRP-REC";
inline constexpr int JournalVersion = 1;

// A recording holds at most this much (a day in the window is far less).
inline constexpr std::size_t MaxJournalBytes = std::size_t{512} << 20;
// A file kept with the recording (a saved game, a score log).
inline constexpr std::size_t MaxKeptFileBytes = std::size_t{1} << 20;
inline constexpr std::size_t MaxKeptFiles = 64;
// The most platform calls between two entries of a journal.
inline constexpr std::int64_t MaxQuietCalls = 50'000'000;
// The most entries a recording may hold, repeats counted one by one: a day in
// the window is about ten million (a hundred readings of the clock a second
// and the ticks), so this is several days of play.
inline constexpr std::int64_t MaxJournalEntries = 100'000'000;
// The longest run a recording may cover, by its wall clock: two days.
inline constexpr std::int64_t MaxRecordedUs = std::int64_t{48} * 3600 * 1000000;
// The longest line: a kept file in hex, with its name and check.
inline constexpr std::size_t MaxJournalLine = 2 * MaxKeptFileBytes + 64;

enum class EntryKind : char {
    Driver = 'G',     // detectGraphicsDriver: a = driver
    Graphics = 'O',   // openGraphics: a = 1 opened, text = the failure message
    Mouse = 'M',      // mouseReset: a = 1 present
    Time = 'T',       // timeOfDay reading differs from the last: a = the step in hundredths
    KeyWaiting = 'K', // keyWaiting answered true
    ReadKey = 'R',    // readKey: a = the key
    Presses = 'P',    // mousePresses other than "none, same place": a count, b x, c y
    Tick = 't',       // a tick's driving checks: a score, b position in thousandths of a mile
    NoInput = 'N',    // the input ran out during this call (the runner's exit 65);
                      // a = 1 (a field written only then) when the screen stood still
    Exit = 'X',       // exitProgram: a = code
    End = 'E',        // the program returned: a = code
    Repeat = 'r',     // the last b (1 or 2) time entries again, cyclically, a more in all
};

struct Entry {
    EntryKind kind = EntryKind::End;
    // The count of the platform calls asked so far (this one included; for
    // the end of the program, the count the next call would have), and
    // the platform's wall clock in microseconds since the program started.
    std::int64_t call = 0;
    std::int64_t wallUs = 0;
    std::int64_t a = 0;
    std::int64_t b = 0;
    std::int64_t c = 0;
    std::string text;
};

struct KeptFile {
    std::string name;
    std::string bytes;
};

struct Header {
    std::string program; // what made it, with its options
    std::vector<KeptFile> files;
};

// Percent-escapes everything outside printable ASCII, the space and '%', so a
// field never holds a blank; "-" stands for the empty text.
std::string escapeField(std::string_view text);
bool unescapeField(std::string_view field, std::string& text);

// A journal line from its body: the body, a blank, its two-digit check and
// the newline.
std::string withLineCheck(std::string_view body);

// Writes a journal as the run goes. Output is buffered and pushed to the file
// at least once a second of real time, so a crash loses at most that.
class JournalWriter {
public:
    JournalWriter() = default;
    ~JournalWriter();
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    bool open(const std::string& path, const Header& header, std::string& error);
    void write(const Entry& entry);
    // Pushes whatever is buffered to the file: before the program waits,
    // so that what came before the wait is kept however long it lasts.
    void flushPending();
    // The same once a second has passed since the last push: for the
    // program's waits that only poll.
    void flushIfDue();
    // Flushes and closes; false when anything could not be written.
    bool close();
    bool isOpen() const { return file_ != nullptr; }
    bool failed() const { return failed_; }
    std::int64_t lines() const { return lines_; }

    // One line of the file without its check and newline.
    static std::string formatEntry(const Entry& entry, const Entry& previous);

private:
    void putLine(std::string_view body);
    void putRepeats();
    void drain();
    void flushNow();

    std::FILE* file_ = nullptr;
    bool failed_ = false;
    Entry previous_;
    // The last two time entries as steps (calls, micros, answer), to fold a
    // clock read at a steady pace into one line.
    struct Step {
        bool time = false;
        std::int64_t calls = 0;
        std::int64_t us = 0;
        std::int64_t a = 0;
        bool operator==(const Step&) const = default;
    };
    Step last_;
    Step beforeLast_;
    std::int64_t repeats_ = 0;
    int period_ = 0;
    std::int64_t lines_ = 0;
    std::int64_t lastFlushNs_ = 0;
    unsigned timeLines_ = 0;
    std::size_t used_ = 0;
    char buffer_[16384];
};

// Reads a journal from memory or, a line at a time, from its file. The header
// must be whole; after it, next() gives the entries until the end, the first
// damaged line, or the end of a recording that was cut short. What it holds
// at a time is the header's kept files and one line.
class JournalReader {
public:
    JournalReader() = default;
    ~JournalReader();
    JournalReader(const JournalReader&) = delete;
    JournalReader& operator=(const JournalReader&) = delete;

    // False with a message when the text is not a recording at all.
    bool open(std::string text, std::string& error);
    // The same for a file: a regular file only, opened without waiting, so
    // that a named pipe in its place cannot hang the program.
    bool openFile(const std::string& path, std::string& error);
    const Header& header() const { return header_; }

    // The next entry; false at the end or at damage (see stopReason).
    bool next(Entry& entry);
    // True when the last entry read was the program's end (E or X).
    bool complete() const { return complete_; }
    // Where reading stopped: the line number (1-based) and why.
    std::int64_t lineNumber() const { return lineNumber_; }
    const std::string& stopReason() const { return stopReason_; }

private:
    bool start(std::string& error);
    bool nextLine(std::string_view& line);
    // Reads the next line into line_; false at the end of the input.
    bool readLine(bool& newline);
    bool damaged(std::string why);

    std::string text_;
    std::size_t pos_ = 0;
    std::FILE* file_ = nullptr;
    std::size_t bytesRead_ = 0;
    std::string line_;
    bool tooLong_ = false;
    std::int64_t lineNumber_ = 0;
    Header header_;
    Entry previous_;
    std::string stopReason_;
    bool stopped_ = false;
    bool complete_ = false;
    bool hasPending_ = false; // line_ holds the first entry line, read with the header
    std::int64_t entries_ = 0;
    std::int64_t linesOfEntries_ = 0;
    struct Step {
        bool time = false;
        std::int64_t calls = 0;
        std::int64_t us = 0;
        std::int64_t a = 0;
    };
    void pushStep(const Step& step);
    Step last_;
    Step beforeLast_;
    std::int64_t repeatsLeft_ = 0;
    std::int64_t repeatIndex_ = 0;
    Step cycle_[2];
    int period_ = 1;
};

} // namespace vk::rec
