/*
 * Turns the program's arguments into a CommandLine and writes the help and version texts. One
 * table of options serves both the parser and the help, so the two list the same names.
 * parseCommandLine first goes through the arguments in order, applying each option as it is met,
 * and then checks which options may stand together. The first problem found ends the parsing with
 * a message for the caller to print.
 */
#include "app/desktop/CommandLine.h"

#include <algorithm>
#include <string_view>

#include "app/desktop/Version.h"
#include "recorder/ReplayMoment.h"
#include "shell/MessageLine.h"

namespace vk::app {

namespace {

// The banner's notice is a fixed line of the screen; the version CMake
// configures must be the one it shows.
constexpr std::string_view kVersion = VELKRANE_VERSION;
// The prefix "Version " is 8 characters long, so the number is compared from there. The space
// after it is checked as well: a project version 1.2 would otherwise pass against a banner that
// says 1.20.
static_assert(BannerNotice.substr(0, 8) == "Version " &&
                  BannerNotice.substr(8, kVersion.size()) == kVersion &&
                  BannerNotice.substr(8 + kVersion.size(), 1) == " ",
              "the project version in CMakeLists.txt differs from the banner's version text");

// The lambdas in the table capture nothing, so they convert to plain function pointers and the
// whole table can be constexpr.
struct Option {
    std::string_view name;
    std::string_view valueName; // empty: the option takes no value
    std::string_view help;
    void (*apply)(CommandLine& line, const std::string& value);
};

// The order here is the order of the help text. A new option with one value or none needs only a
// row; a second value has to be read in parseCommandLine, as for --debrief.
constexpr Option kOptions[] = {
    {"--dir", "DIR", "keep saved games and the score log in DIR (made if missing)",
     [](CommandLine& l, const std::string& v) { l.dir = v; }},
    {"--data-dir", "", "keep them in the player's data folder, $XDG_DATA_HOME/velkrane",
     [](CommandLine& l, const std::string&) { l.dataDir = true; }},
    {"--fullscreen", "", "start in full screen (F11 or Alt+Enter switches)",
     [](CommandLine& l, const std::string&) { l.fullscreen = true; }},
    {"--band", "", "show the band under the picture, where the additions write",
     [](CommandLine& l, const std::string&) { l.band = true; }},
    {"--record", "FILE", "record the run to FILE (default VLRP.REC beside the saved games)",
     [](CommandLine& l, const std::string& v) { l.record = v; }},
    {"--no-record", "", "do not record the run",
     [](CommandLine& l, const std::string&) { l.noRecord = true; }},
    {"--replay", "FILE", "play a recorded run again, at the pace it was played",
     [](CommandLine& l, const std::string& v) { l.replay = v; }},
    {"--from", "HH:MM:SS", "with --replay: from the first moment the cab's clock shows it",
     [](CommandLine& l, const std::string& v) { l.from = v; }},
    {"--debrief", "REC FILE.html", "write the debrief of a recorded run (FILE - : text) and exit",
     [](CommandLine& l, const std::string& v) { l.debriefRecording = v; }},
    {"--speech", "", "speak the run's announcements (signals, restrictions, stops, AWS)",
     [](CommandLine& l, const std::string&) { l.speech = true; }},
    {"--no-speech", "", "do not speak them, whatever velkrane.ini says",
     [](CommandLine& l, const std::string&) { l.noSpeech = true; }},
    {"--version", "", "print the version and exit",
     [](CommandLine& l, const std::string&) { l.version = true; }},
    {"--help", "", "print this text and exit",
     [](CommandLine& l, const std::string&) { l.help = true; }},
};

// Names must match in full, with no abbreviations. The pointer is into the static table, so it
// stays valid; null means unknown.
const Option* findOption(std::string_view name) {
    if (name == "-h") name = "--help";
    for (const Option& o : kOptions)
        if (o.name == name) return &o;
    return nullptr;
}

// Arguments are echoed in messages; keep a hostile one to a short printable line.
std::string printable(std::string_view text) {
    std::string out;
    for (char c : text.substr(0, 80)) {
        unsigned char u = static_cast<unsigned char>(c);
        // Compared as unsigned: where char is signed, bytes from 0x80 up would count as below 0x20
        // and accented letters would turn into question marks.
        out += (u < 0x20 || u == 0x7f) ? '?' : c;
    }
    // An argument of 85 bytes comes out as its first 80 and three dots.
    if (text.size() > 80) out += "...";
    return out;
}

} // namespace

bool parseCommandLine(const std::vector<std::string>& args, CommandLine& line, std::string& error) {
    // Starts from the defaults, whatever the caller passed in. After a failure the line may be
    // partly filled and is not to be used.
    line = CommandLine{};
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        std::string_view name = arg;
        std::string value;
        bool inlineValue = false;
        if (arg.starts_with("--")) {
            // Only the first equals sign divides, so a value may hold more of them: --dir=a=b
            // gives the folder a=b.
            if (std::size_t eq = arg.find('='); eq != std::string_view::npos) {
                name = arg.substr(0, eq);
                value = std::string(arg.substr(eq + 1));
                inlineValue = true;
            }
        }
        const Option* option = arg.starts_with("-") ? findOption(name) : nullptr;
        if (option == nullptr) {
            error = arg.starts_with("-") ? "unknown option \"" + printable(arg) + "\""
                                         : "unexpected argument \"" + printable(arg) + "\"";
            return false;
        }
        if (option->valueName.empty()) {
            // The flag is tested rather than the value, so that --band= is refused too.
            if (inlineValue) {
                error = std::string(option->name) + " takes no value";
                return false;
            }
        } else if (!inlineValue) {
            if (i + 1 >= args.size()) {
                error =
                    std::string(option->name) + " needs a value: " + std::string(option->valueName);
                return false;
            }
            // The next argument is taken as it is, even if it begins with a dash; stepping i keeps
            // the loop from reading it again as an option.
            value = args[++i];
        }
        // Catches both --dir= and an empty argument after --dir. The checks below and the caller
        // read an empty string as an option not given.
        if (!option->valueName.empty() && value.empty()) {
            error = std::string(option->name) + " needs a value: " + std::string(option->valueName);
            return false;
        }
        // An option given twice is simply applied twice, so the later value stands.
        option->apply(line, value);
        if (option->name == "--debrief") { // the one option with two values
            // i is now at the recording, or at the option itself when the recording came after an
            // equals sign; either way the output is the next argument.
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = "--debrief needs two values: REC FILE.html";
                return false;
            }
            line.debriefOutput = args[++i];
        }
    }
    // Pairs are checked after the loop, so the order in which the options were given does not
    // matter.
    if (!line.dir.empty() && line.dataDir) {
        error = "--dir and --data-dir name two different folders; give one";
        return false;
    }
    if (!line.record.empty() && line.noRecord) {
        error = "--record and --no-record cannot go together";
        return false;
    }
    if (line.speech && line.noSpeech) {
        error = "--speech and --no-speech cannot go together";
        return false;
    }
    if (!line.debriefRecording.empty() &&
        (!line.replay.empty() || !line.record.empty() || line.noRecord)) {
        error = "--debrief plays no run of its own: no --replay, --record or --no-record";
        return false;
    }
    if (!line.from.empty()) {
        int seconds = 0;
        // This also keeps --from away from --debrief, which has already refused --replay.
        if (line.replay.empty()) {
            error = "--from goes with --replay";
            return false;
        }
        // Only the form is checked here: the seconds are dropped, and line.from keeps the text for
        // the caller to parse again.
        if (!rec::parseClock(line.from, seconds)) {
            error = "--from needs HH:MM:SS, not \"" + printable(line.from) + "\"";
            return false;
        }
    }
    if (!line.replay.empty() && !line.record.empty()) {
        error = "--replay and --record cannot go together";
        return false;
    }
    return true;
}

std::string usageText() {
    std::string text = "Usage: velkrane [options]\n"
                       "Drive a timetabled service from Kings Cross to Peterborough.\n"
                       "\n"
                       "Options:\n";
    for (const Option& o : kOptions) {
        // Appended piece by piece: "  " + std::string(...) trips a false
        // -Wrestrict in GCC 12 at -O3.
        std::string left = "  ";
        left += o.name;
        if (!o.valueName.empty()) {
            left += ' ';
            left += o.valueName;
        }
        // Help starts at column 18, or two spaces after a longer left part. "  --dir DIR" has 11
        // characters and is padded to 18; "  --debrief REC FILE.html" has 25, so its help starts
        // at 27.
        left.resize(std::max<std::size_t>(left.size() + 2, 18), ' ');
        text += left;
        text += o.help;
        text += '\n';
    }
    text += "\n"
            "Without --dir or --data-dir the game keeps its files in the current folder.\n"
            "The window's size, position and full-screen state are remembered in\n"
            "$XDG_CONFIG_HOME/velkrane/velkrane.ini.\n"
            "\n"
            "Exit status: 0 at the end of a run; 1-3 when the graphics cannot start;\n"
            "64 for bad arguments or a file that is not a recording; 66 when a recording\n"
            "is damaged; 73 when the folder for saved games or a debrief cannot be made.\n";
    return text;
}

std::string versionText() {
    std::string text = "velkrane ";
    // The same constant the assertion above ties to the banner, so both show one version.
    text += kVersion;
    text += '\n';
    return text;
}

} // namespace vk::app
