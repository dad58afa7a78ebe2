/*
 * Turns the command line into an Options value before a run, and the end of a run into the one
 * line printed about it. parseOptions walks the arguments once from left to right, hands their
 * values to the small strict parsers here, and checks which options go together only after the
 * last one. At the other end classify picks the outcome from the final state and exit code, and
 * summaryLine writes it as text, to which energySummary's figures can be added. Nothing is kept
 * between calls: the functions work on their arguments and on simulation states they load for
 * themselves.
 */
#include "app/runner/Runner.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>

#include "recorder/ReplayMoment.h"
#include "route/Services.h"

namespace vk::run {

namespace {

// Takes plain digits only, so a sign, a space or a dot is refused, while leading zeros pass ("007"
// is 7). The limit of six characters keeps the sum at 999999 or less, so it cannot overflow before
// the range test. On failure value keeps what it held, and the callers rely on that.
bool parseWhole(const std::string& s, int low, int high, int& value) {
    if (s.empty() || s.size() > 6) return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < low || v > high) return false;
    value = v;
    return true;
}

// These words are the KIND of the result line and are spelled out again in usage(), so the two
// must change together. The return after the switch serves only a value outside the enum.
std::string kindName(Outcome::Kind kind) {
    switch (kind) {
    case Outcome::Kind::Completed:
        return "completed";
    case Outcome::Kind::Quit:
        return "quit";
    case Outcome::Kind::Breach:
        return "breach";
    case Outcome::Kind::NoInput:
        return "no-input";
    case Outcome::Kind::StartupFailure:
        return "startup-failure";
    case Outcome::Kind::ReplayStopped:
        return "replay-stopped";
    }
    return "quit";
}

// Quotes and backslashes get a backslash before them and control characters become spaces, so a
// reason with a line break still leaves the result on one line. The cast matters where char is
// signed: without it bytes from 128 up would count as negative, fall below 32 and be blanked.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += (static_cast<unsigned char>(c) < 32) ? ' ' : c;
    }
    return out + "\"";
}

// The selection offers the HST only on the services booked for one.
bool serviceOffersPower(int service, int power) {
    // Power 1 goes with every service, so only power 2 costs the loading of a service to look up
    // its booked type.
    if (power == 1) return true;
    auto state = std::make_unique<SimState>(); // large: not on the stack
    loadService(*state, service);
    return state->bookedLocoType == locoTypeHst;
}

} // namespace

// The length is tested first, which makes the fixed positions below valid: 8 characters for
// "12:30:05", 11 for "12:30:05.25". A single decimal, "12:30:05.2", has 10 and is refused.
bool parseTimeOfDay(const std::string& text, TimeOfDay& time) {
    // HH:MM:SS[.hh]
    if (text.size() != 8 && text.size() != 11) return false;
    if (text[2] != ':' || text[5] != ':') return false;
    // Filled on the side and copied at the end, so a text that fails halfway leaves the caller's
    // time as it was. Without a fraction the hundredths keep their default.
    TimeOfDay t;
    if (!parseWhole(text.substr(0, 2), 0, 23, t.hours) ||
        !parseWhole(text.substr(3, 2), 0, 59, t.minutes) ||
        !parseWhole(text.substr(6, 2), 0, 59, t.seconds))
        return false;
    if (text.size() == 11) {
        if (text[8] != '.' || !parseWhole(text.substr(9, 2), 0, 99, t.hundredths)) return false;
    }
    time = t;
    return true;
}

// The script lines come from scriptHelp() and stand between the options and the result format. The
// rest is typed by hand here, so a new option or a changed range in parseOptions has to be entered
// here too.
std::string usage() {
    std::string text =
        "Usage: velkrane-run [options]\n"
        "Runs the whole game, start-up dialogs and all, on a headless platform with a\n"
        "virtual clock, in the current directory.\n"
        "\n"
        "Options:\n"
        "  --start HH:MM:SS[.hh]     virtual time of day at start (default 12:00:00.00);\n"
        "                            it seeds the random generator\n"
        "  --script FILE             input script (lines below)\n"
        "  --autopilot SERVICE,POWER drive a new run by itself: service 1-4, power 1-2\n"
        "  --trace FILE              one CSV line per tick, after the driving checks\n"
        "  --shots DIR               folder where the script's shot lines write PNGs\n"
        "  --final-shot FILE         PNG of the shown page when the program ends\n"
        "  --no-mouse                run as if no mouse driver were present\n"
        "  --show-sounds             draw the speaker's cues (AWS horn, tones) on the\n"
        "                            shown page, for shots\n"
        "  --window                  run in a real window at real pace instead\n"
        "  --band-logs DIR           what the additions write in the band, one file\n"
        "                            for each (points.log...), with time and mile\n"
        "  --record FILE             record the run, to be replayed exactly\n"
        "  --replay FILE             play a recording again (in a folder of its own,\n"
        "                            holding the files the recorded run found)\n"
        "  --replay-dir DIR          the replay's folder, kept afterwards\n"
        "  --from HH:MM:SS           the replay from the first tick at or after this\n"
        "                            time of the cab's clock (played fast up to it)\n"
        "  --chart FILE.svg|FILE.png the run chart: speed against distance\n"
        "  --chart-range A-B         only miles A to B on the chart\n"
        "  --energy                  traction and brake energy and fuel on the result\n"
        "                            line, power and energy on the trace\n"
        "  --coach FILE              the coach's advice, each change with its time and\n"
        "                            mile (implies --energy)\n"
        "  --eco                     the autopilot drives by the coach's plan (with\n"
        "                            --autopilot; implies --energy)\n"
        "  --announcements FILE      the spoken announcements, a line each with the\n"
        "                            clock and the milepost\n"
        "  --by-ear                  the autopilot hears the announcements and asks the\n"
        "                            on-demand questions, and sees nothing (with\n"
        "                            --autopilot; its answers join --announcements)\n"
        "  --debrief FILE.html|-     the run's debrief: where the points went, the\n"
        "                            stops, AWS and limits (- : as text on stdout)\n"
        "  --help                    this text\n"
        "\n";
    text += scriptHelp();
    text += "\n"
            "At the end one line goes to standard output:\n"
            "  result: KIND score=N position=M.MM clock=HH:MM:SS reason=\"TEXT\"\n"
            "with --energy followed by traction_kwh=T brake_kwh=B fuel_l=F.\n"
            "KIND is completed, quit, breach, no-input, startup-failure or replay-stopped.\n"
            "Exit status: the program's own exit code; 64 for bad arguments or a bad\n"
            "script line; 65 when the input has run out for ten virtual minutes, or\n"
            "when the program has not moved on (no tick, no new screen) for ten virtual\n"
            "minutes whatever keys came; 66 when a replay stopped before its end (a\n"
            "damaged recording); 73 when the chart could not be written or its range\n"
            "held none of the run.\n";
    return text;
}

bool parseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
    // Starts from the defaults, whatever the caller passed in. After an error the options read so
    // far stay set, so the result is to be used only when true is returned.
    options = Options{};
    std::set<std::string> seen;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A second value would silently win over the first: refuse it.
        const std::string name = a == "-h" ? "--help" : a;
        // insert() reports false for a name already in the set. Since -h was turned into --help
        // above, "-h --help" counts as a repeat too. Values never get here, because value() steps
        // over them.
        if (name.rfind("--", 0) == 0 && !seen.insert(name).second) {
            error = name + " is given more than once";
            return false;
        }
        // Takes the next argument as it stands, even one that begins with two hyphens, and moves i
        // on so that the loop does not read it as an option. An empty value is refused, which lets
        // the checks after the loop treat a non-empty path as "this option was given".
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            if (out.empty()) {
                error = a + " needs a value";
                return false;
            }
            return true;
        };
        std::string v;
        // Help does not end the parse: a bad argument after it still gives an error.
        if (a == "--help" || a == "-h") {
            options.help = true;
        } else if (a == "--start") {
            if (!value(v)) return false;
            TimeOfDay t;
            if (!parseTimeOfDay(v, t)) {
                error = "--start needs HH:MM:SS or HH:MM:SS.hh, not \"" + v + "\"";
                return false;
            }
            // Stays unset without --start, and the replay check below depends on telling the two
            // apart.
            options.start = t;
        } else if (a == "--script") {
            if (!value(options.scriptPath)) return false;
        } else if (a == "--autopilot") {
            if (!value(v)) return false;
            AutopilotPlan plan;
            // "3,2" splits into service 3 and power 2. With "3,2,1" the second part is "2,1",
            // which parseWhole refuses for its comma. The test for npos has to come first, as npos
            // + 1 would wrap round to 0.
            std::size_t comma = v.find(',');
            if (comma == std::string::npos || !parseWhole(v.substr(0, comma), 1, 4, plan.service) ||
                !parseWhole(v.substr(comma + 1), 1, 2, plan.power)) {
                error = "--autopilot needs SERVICE,POWER with service 1-4 and power 1-2, not \"" +
                        v + "\"";
                return false;
            }
            // Asked only once the service is known to be 1 to 4, since it is loaded to find the
            // answer.
            if (!serviceOffersPower(plan.service, plan.power)) {
                error = "--autopilot " + v + ": service " + std::to_string(plan.service) +
                        " offers power 1 (Class 47) only";
                return false;
            }
            options.autopilot = plan;
        } else if (a == "--trace") {
            if (!value(options.tracePath)) return false;
        } else if (a == "--shots") {
            if (!value(options.shotsDir)) return false;
        } else if (a == "--final-shot") {
            if (!value(options.finalShotPath)) return false;
        } else if (a == "--no-mouse") {
            options.noMouse = true;
        } else if (a == "--show-sounds") {
            options.showSounds = true;
        } else if (a == "--window") {
            options.window = true;
        } else if (a == "--band-logs") {
            if (!value(options.bandLogsDir)) return false;
        } else if (a == "--record") {
            if (!value(options.recordPath)) return false;
        } else if (a == "--replay") {
            if (!value(options.replayPath)) return false;
        } else if (a == "--replay-dir") {
            if (!value(options.replayDir)) return false;
        } else if (a == "--announcements") {
            if (!value(options.announcementsPath)) return false;
        } else if (a == "--chart") {
            if (!value(options.chartPath)) return false;
            // Tested while the arguments are read, so a wrong ending is refused before the run and
            // not after it.
            if (!chartPathAccepted(options.chartPath)) {
                error = "--chart needs a file ending in .svg or .png, not \"" + options.chartPath +
                        "\"";
                return false;
            }
        } else if (a == "--from") {
            if (!value(v)) return false;
            if (!rec::parseClock(v, options.from)) {
                error = "--from needs HH:MM:SS, not \"" + v + "\"";
                return false;
            }
            // The check after the loop reads this flag and not the time itself.
            options.fromSet = true;
        } else if (a == "--debrief") {
            if (!value(options.debriefPath)) return false;
        } else if (a == "--chart-range") {
            if (!value(v)) return false;
            if (!parseMileRange(v, options.chartFrom, options.chartTo)) {
                error = "--chart-range needs A-B in miles with A below B, not \"" + v + "\"";
                return false;
            }
            options.chartRangeSet = true;
        } else if (a == "--energy") {
            options.energy = true;
        } else if (a == "--coach") {
            if (!value(options.coachPath)) return false;
            // Nothing sets energy back to false, so it makes no difference whether --coach, --eco
            // or --energy comes first.
            options.energy = true;
        } else if (a == "--by-ear") {
            options.byEar = true;
        } else if (a == "--eco") {
            options.eco = true;
            options.energy = true;
        } else {
            error = "unknown argument \"" + a + "\" (see --help)";
            return false;
        }
    }
    // The combinations are checked only now, so the order of the arguments does not matter.
    // Refusing --autopilot with a replay also rules out --by-ear and --eco there, as both need it
    // further down.
    if (!options.replayPath.empty()) {
        if (!options.scriptPath.empty() || options.autopilot || options.start || options.noMouse) {
            error = "--replay takes its input from the recording: no --script, --autopilot, "
                    "--start or --no-mouse";
            return false;
        }
        if (!options.recordPath.empty()) {
            error = "--replay and --record cannot go together";
            return false;
        }
    } else if (!options.replayDir.empty()) {
        error = "--replay-dir goes with --replay";
        return false;
    } else if (options.fromSet) {
        error = "--from goes with --replay";
        return false;
    }
    if (options.byEar && (!options.autopilot || options.eco)) {
        error = "--by-ear goes with --autopilot, and not with --eco";
        return false;
    }
    if (options.eco && !options.autopilot) {
        error = "--eco goes with --autopilot";
        return false;
    }
    if (options.chartRangeSet && options.chartPath.empty()) {
        error = "--chart-range goes with --chart";
        return false;
    }
    if (options.chartRangeSet) {
        // Every service runs the same line: a range past its end can only be empty.
        auto state = std::make_unique<SimState>(); // large: not on the stack
        loadService(*state, 1);
        // Only the start is compared: were the route 100 miles long, 90-120 would pass and 100-120
        // would be refused.
        if (options.chartFrom >= state->routeEnd) {
            char end[32];
            std::snprintf(end, sizeof end, "%.2f", static_cast<double>(state->routeEnd));
            error =
                "--chart-range starts beyond the end of the route (mile " + std::string(end) + ")";
            return false;
        }
    }
    if (!options.bandLogsDir.empty() && options.window) {
        error = "--band-logs goes with a headless run, not --window";
        return false;
    }
    return true;
}

// The path must be longer than the ending, so ".svg" alone is refused, and that test also keeps
// the subtraction from wrapping below zero. Case counts: "run.SVG" is not accepted.
bool chartPathAccepted(const std::string& path) {
    auto endsWith = [&](const char* tail) {
        const std::string t(tail);
        return path.size() > t.size() && path.compare(path.size() - t.size(), t.size(), t) == 0;
    };
    return endsWith(".svg") || endsWith(".png");
}

bool parseMileRange(const std::string& text, double& from, double& to) {
    // Two plain decimals (no sign, no exponent) joined by a hyphen.
    const std::size_t dash = text.find('-');
    // A hyphen in front would be a minus sign, and one at the end leaves no second number. A
    // further hyphen, as in "5-10-15", falls into the second part and fails the digit test.
    if (dash == std::string::npos || dash == 0 || dash + 1 >= text.size()) return false;
    auto number = [](const std::string& s, double& out) {
        // Only digits and dots get through to strtod, which would otherwise also take exponents,
        // hexadecimal, "inf" and "nan". Both "5." and ".5" pass, but a lone dot has no digits to
        // convert and is refused.
        if (s.empty() || s.size() > 12) return false;
        int dots = 0;
        for (char c : s) {
            if (c == '.') {
                ++dots;
            } else if (c < '0' || c > '9') {
                return false;
            }
        }
        if (dots > 1 || s == ".") return false;
        out = std::strtod(s.c_str(), nullptr);
        return std::isfinite(out);
    };
    double a = 0;
    double b = 0;
    // The numbers are read before they are compared, and equal ends such as "5-5" are refused.
    // Only then are the caller's values written.
    if (!number(text.substr(0, dash), a) || !number(text.substr(dash + 1), b) || !(a < b))
        return false;
    from = a;
    to = b;
    return true;
}

// Begins with a space so that it can be put straight after the result line.
std::string energySummary(const coach::EnergyTotals& totals) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, " traction_kwh=%.1f brake_kwh=%.1f fuel_l=%.1f",
                  totals.tractionKwh, totals.brakeKwh, totals.fuelLitres());
    return buffer;
}

// The order of the tests decides. Running out of input wins over everything and is the one case
// that replaces the exit code. A breach reason comes before the code, so an exit with code 2 and a
// reason set is a breach and not a failed start. ReplayStopped is not decided here.
Outcome classify(const SimState& state, int code, bool exited, bool noInput,
                 const std::string& firstTextLine) {
    Outcome o;
    o.exitStatus = code;
    if (noInput) {
        o.kind = Outcome::Kind::NoInput;
        o.exitStatus = ExitNoInput;
        o.reason = "no input for ten virtual minutes";
    } else if (exited && !state.breachReason.empty()) {
        o.kind = Outcome::Kind::Breach;
        o.reason = state.breachReason.str();
    } else if (exited && code >= 1 && code <= 3) {
        o.kind = Outcome::Kind::StartupFailure;
        o.reason = firstTextLine;
    } else if (!exited && state.stopReached && state.quitRequested) {
        // Needs both flags and a program that did not exit by itself; a quit before the stop was
        // reached falls through to Quit.
        o.kind = Outcome::Kind::Completed;
    } else {
        o.kind = Outcome::Kind::Quit;
    }
    return o;
}

std::string summaryLine(const Outcome& outcome, const SimState& state) {
    double clock = state.simClock;
    // A clock that is NaN, infinite or negative is shown as 00:00:00; casting NaN or infinity to
    // an integer would be undefined.
    long long whole = std::isfinite(clock) && clock > 0 ? static_cast<long long>(clock) : 0;
    // Wraps at midnight: 90061 seconds leave 3661, shown as 01:01:01.
    whole %= 24LL * 3600;
    double position = std::isfinite(state.trainPosition) ? state.trainPosition : 0.0;
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "score=%d position=%.2f clock=%02lld:%02lld:%02lld",
                  static_cast<int>(state.score), position, whole / 3600, whole / 60 % 60,
                  whole % 60);
    // The reason comes last and in quotes, because it is the one field that may hold spaces.
    return "result: " + kindName(outcome.kind) + " " + buffer + " reason=" + quoted(outcome.reason);
}

} // namespace vk::run
