#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/runner/Autopilot.h"
#include "app/runner/Script.h"
#include "coach/EnergyMeter.h"
#include "core/Game.h"

namespace vk::run {

// Exit statuses of the runner beyond the program's own codes.
inline constexpr int ExitUsage = 64;           // bad arguments or a bad script line
inline constexpr int ExitNoInput = 65;         // no input, or no change, for ten virtual minutes
inline constexpr int ExitReplayStopped = 66;   // a replay could not go on to the end
inline constexpr int ExitChartNotWritten = 73; // the chart could not be written (or was empty)

struct Options {
    std::optional<TimeOfDay> start; // virtual start time; default 12:00:00.00
    std::string scriptPath;
    std::optional<AutopilotPlan> autopilot;
    std::string tracePath;
    std::string shotsDir;
    std::string finalShotPath;
    bool noMouse = false;
    bool showSounds = false; // draw the speaker's cues on the shown page
    std::string bandLogsDir; // the band's lines, one log for each source
    bool window = false;
    bool help = false;
    // The run recorder and the run chart.
    std::string recordPath;
    std::string replayPath;
    std::string replayDir; // where a replay runs; empty: a temporary folder
    std::string chartPath;
    std::string announcementsPath; // the spoken announcements, as text lines
    bool chartRangeSet = false;
    double chartFrom = 0; // miles
    double chartTo = 0;
    // The driver's coach: energy on the result line and the trace, the
    // coach's advice log, the autopilot driving by the plan.
    bool energy = false;
    std::string coachPath;
    bool eco = false;
    // The autopilot drives by ear: announcements and on-demand answers only.
    bool byEar = false;
    std::string debriefPath; // "-": the debrief as text on standard output
    bool fromSet = false;    // --from: a replay from the first tick at this cab time
    int from = 0;            // seconds of the day
};

// Parses the arguments (without the program name). False with a message on
// any bad argument.
bool parseOptions(const std::vector<std::string>& args, Options& options, std::string& error);
// "HH:MM:SS" or "HH:MM:SS.hh".
bool parseTimeOfDay(const std::string& text, TimeOfDay& time);
std::string usage();
// A chart is written as SVG or PNG, chosen by the file's ending.
bool chartPathAccepted(const std::string& path);
// "A-B" in miles, A below B.
bool parseMileRange(const std::string& text, double& from, double& to);

// How the program ended.
struct Outcome {
    enum class Kind { Completed, Quit, Breach, NoInput, StartupFailure, ReplayStopped };
    Kind kind = Kind::Quit;
    int exitStatus = 0;
    std::string reason;
};

// Classifies the end of a run: the code mainProgram returned or the one
// exitProgram gave (exited), or no input (noInput).
Outcome classify(const SimState& state, int code, bool exited, bool noInput,
                 const std::string& firstTextLine);
// result: KIND score=N position=M.MM clock=HH:MM:SS reason="TEXT"
std::string summaryLine(const Outcome& outcome, const SimState& state);

// " traction_kwh=T brake_kwh=B fuel_l=F", added to the result line by --energy.
std::string energySummary(const coach::EnergyTotals& totals);

// The whole runner: arguments to exit status. Prints the summary line on
// standard output and every complaint on standard error.
int runnerMain(const std::vector<std::string>& args);

} // namespace vk::run
