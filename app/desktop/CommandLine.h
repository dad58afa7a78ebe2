#pragma once

#include <string>
#include <vector>

// The game's command line. Nothing here reaches the simulation: the options
// choose the folder the game works in and how its window opens.
namespace vk::app {

// Exit statuses of the program beyond the game's own codes (sysexits.h).
inline constexpr int ExitUsage = 64;      // bad arguments
inline constexpr int ExitCantCreate = 73; // the folder for saved games cannot be made

// What the player asked for. A new option adds a field here and a row to the
// option table in CommandLine.cpp; the usage text follows the table.
struct CommandLine {
    bool help = false;
    bool version = false;
    bool fullscreen = false;
    bool band = false;    // --band: the strip under the picture where the additions write
    std::string dir;      // --dir DIR; empty: the current directory
    bool dataDir = false; // --data-dir: the player's own data folder
    // The run recorder: each run is recorded unless --no-record.
    std::string record; // --record FILE; empty: VLRP.REC beside the saved games
    bool noRecord = false;
    std::string replay; // --replay FILE
    // Spoken announcements: on with --speech, off with --no-speech, else as
    // velkrane.ini says.
    bool speech = false;
    bool noSpeech = false;
    std::string from; // --from HH:MM:SS: the replay from that moment
    // --debrief REC FILE.html: write a recording's debrief ("-": text on stdout)
    std::string debriefRecording;
    std::string debriefOutput;
};

// Parses the arguments (without the program name). False with a one-line
// message on an unknown option, a missing value or a conflict.
bool parseCommandLine(const std::vector<std::string>& args, CommandLine& line, std::string& error);

std::string usageText();
// "velkrane 0.1.0" and a newline: the version the title banner shows.
std::string versionText();

} // namespace vk::app
