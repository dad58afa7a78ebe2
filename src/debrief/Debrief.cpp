/*
 * Turns the log of a run into one document of facts, paragraphs and tables, then prints that
 * document as an HTML page or as plain text. build() chooses the wording and the numbers, so both
 * forms agree; only the chart is left to the HTML form. Text stays raw inside the document and is
 * escaped while the page is written. The log must have been finished first, because its energy
 * tables, costliest stretches, final score and rating are settled at that point. The remaining
 * functions date a recording, test an output path before use, and put a finished text in place by
 * renaming a temporary file.
 */
#include "debrief/Debrief.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>

#include "chart/Chart.h"

namespace vk::debrief {

namespace {

namespace fs = std::filesystem;

// Where the replay command starts before a change, so the moment is seen coming.
constexpr double replayLeadSeconds = 30;

// The pattern must take exactly one double. A result longer than 63 characters is cut.
std::string format(const char* pattern, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

// The plus sign is forced, so a gain reads "+5", a loss "-5" and no change "+0".
std::string signedText(int value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%+d", value);
    return buffer;
}

// A negative span shows as 0:00:00. Hours are neither padded nor wrapped at a day: 3725.4 rounds
// to 3725 and gives "1:02:05".
std::string durationText(double seconds) {
    long whole = std::lround(std::max(0.0, seconds));
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60,
                  whole % 60);
    return buffer;
}

// "2 min 10 s late", "on time", "45 s early".
std::string offsetText(double seconds) {
    // Rounding comes before the test, so less than half a second either way still counts as on
    // time.
    const long whole = std::lround(seconds);
    if (whole == 0) return "on time";
    const long a = whole < 0 ? -whole : whole;
    std::string text;
    if (a >= 60) text = std::to_string(a / 60) + " min";
    // Seconds are left out for whole minutes: 120 gives "2 min", 130 gives "2 min 10 s".
    if (a % 60 != 0 || a < 60) text += (text.empty() ? "" : " ") + std::to_string(a % 60) + " s";
    return text + (whole > 0 ? " late" : " early");
}

// A path as a shell word, quoted only when it needs to be.
std::string shellWord(const std::string& word) {
    // An empty word is not plain: without quotes it would vanish from the command.
    bool plain = !word.empty();
    for (char c : word)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || std::strchr("/._-+:=,@%", c)))
            plain = false;
    if (plain) return word;
    // The shell expands nothing inside single quotes, but a single quote cannot be escaped there
    // either. It is written by closing the quotes, adding an escaped quote and opening them again,
    // so it's becomes 'it'\''s'.
    std::string quoted = "'";
    for (char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// rows and rowClass run in parallel, one flag for each row, so rows must go in through add().
// right is matched to cells by column number, and a column beyond its end aligns left.
struct Table {
    std::string caption;
    std::vector<std::string> head;
    std::vector<bool> right; // numbers align right
    std::vector<std::vector<std::string>> rows;
    std::vector<bool> rowClass; // a row of the sums (bold in HTML)
    void add(std::vector<std::string> row, bool sum = false) {
        rows.push_back(std::move(row));
        rowClass.push_back(sum);
    }
};

// Paragraphs are printed before tables, whichever were added first. A section with chart set is
// skipped whole in the text form, so nothing else the reader needs belongs in it.
struct Section {
    std::string title;
    std::vector<std::string> paragraphs;
    std::vector<Table> tables;
    bool chart = false;
};

// The facts keep their order and stand between the title and the first section.
struct Document {
    std::string title;
    std::vector<std::pair<std::string, std::string>> facts;
    std::vector<Section> sections;
};

// The order of the tests matters: a breach outranks everything, then comes a recording that
// stopped early, and only a run that ended can count as completed or quit.
std::string endingText(const DebriefLog& log) {
    if (!log.breachReason.empty()) return "major breach: " + log.breachReason;
    if (!log.ended) return "the recording ends before the run does";
    if (log.rated || !log.stops.empty()) {
        const StopEntry& last = log.stops.back();
        // The first stop is the start, so completion takes a second one that was reached; a
        // negative arrival means it was not.
        if (log.stops.size() > 1 && last.arrived >= 0) return "completed at " + last.name;
    }
    return "quit";
}

// Sections are added in reading order. An empty list gives a sentence or no table at all, so a
// table head never stands without rows.
Document build(const DebriefLog& log, const Source& source) {
    Document d;
    d.title = "Debrief: " + (log.service.empty() ? std::string("no run") : log.service);
    d.facts.push_back({"Service", log.service.empty() ? "-" : log.service});
    d.facts.push_back({"Power", log.power.empty() ? "-" : log.power});
    d.facts.push_back({"Locomotive", log.locomotive.empty() ? "-" : log.locomotive});
    d.facts.push_back({"Started", clockText(log.startClock) +
                                      (log.startStation.empty() ? "" : " at " + log.startStation)});
    d.facts.push_back(
        {"Recording", source.recording.empty()
                          ? std::string("not recorded")
                          : source.recording +
                                (source.recordingDate.empty() ? "" : ", " + source.recordingDate)});
    d.facts.push_back({"Ended", endingText(log) + " at " + clockText(log.endClock)});
    d.facts.push_back(
        {"Duration", durationText(log.endClock - log.startClock) + " on the game's clock"});
    d.facts.push_back({"Energy", format("%.0f kWh at the rail", log.tractionKwh) +
                                     format(", about %.0f litres of fuel", log.fuelLitres)});
    d.facts.push_back({"Final score", std::to_string(log.finalScore) +
                                          (log.rated ? ", rated " + log.ratingWord : "")});

    Section chart;
    chart.title = "The run chart";
    chart.chart = true;
    d.sections.push_back(chart);

    // Every change of points, then the sums that make the score.
    Section points;
    points.title = "Points";
    Table list;
    // The heads, the alignment flags and the cells of each row are tied together by position only,
    // so a new column has to be added at the same place in all three.
    list.head = {"Time",   "Mile",  "Points", "Score",
                 "Reason", "Where", "Shown",  "Replay from just before"};
    list.right = {false, true, true, true, false, false, false, false};
    int sum = 0;
    for (const PointEntry& p : log.points) {
        // The sum bridges the start score and the score before the rating. With a start of 50 and
        // changes of +5 and -12 it is -7, which leads to 43, provided every change went through
        // the log.
        sum += p.points;
        // A replay is offered only where a recording exists and the points came while driving, not
        // in a report. Its start is held at the start of the run: a change 12 seconds in replays
        // from the very beginning, not from 18 seconds before it.
        std::string replay = "-";
        if (!source.recording.empty() && !p.atReport)
            replay = "velkrane --replay " + shellWord(source.recording) + " --from " +
                     clockText(std::max(log.startClock, p.clock - replayLeadSeconds));
        list.add({clockText(p.clock), format("%.2f", p.mile), signedText(p.points),
                  std::to_string(p.scoreAfter), p.reason, p.where, p.shown.empty() ? "-" : p.shown,
                  replay});
    }
    if (log.points.empty()) points.paragraphs.push_back("No points were gained or lost.");

    Table sums;
    sums.head = {"How the score was made", "Points"};
    sums.right = {false, true};
    sums.add({"Start score", std::to_string(log.startScore)});
    sums.add({std::to_string(log.points.size()) +
                  (log.points.size() == 1 ? " change" : " changes") + " listed",
              signedText(sum)});
    sums.add({"Score before the rating", std::to_string(log.scoreBeforeRating)}, true);
    // This row only names the effect of the rating; the amount is the final score less the score
    // before the rating. With 112 before and 100 after, it reads "The rating's cap at 100" and
    // -12.
    std::string capLine = "No rating";
    if (!log.breachReason.empty())
        capLine = "No rating: the run ended in a major breach";
    else if (log.rated) {
        if (log.scoreBeforeRating > 100)
            capLine = "The rating's cap at 100";
        else if (log.scoreBeforeRating < 0)
            capLine = "The rating's floor at 0";
        else
            capLine = "The rating's cap at 100 and floor at 0: not reached";
    }
    sums.add({capLine, signedText(log.finalScore - log.scoreBeforeRating)});
    sums.add({"Final score", std::to_string(log.finalScore)}, true);
    points.tables.push_back(sums);

    // The same changes by kind, where they happened.
    if (!log.points.empty()) {
        // from and to start crossed at far-off values, so the first mile seen replaces both. first
        // is the index of the earliest change of its kind and settles ties in the sort below.
        struct Kind {
            int count = 0, total = 0;
            double from = 1e9, to = -1e9;
            std::size_t first = 0;
        };
        std::map<std::string, Kind> kinds;
        for (std::size_t i = 0; i < log.points.size(); ++i) {
            const PointEntry& p = log.points[i];
            // try_emplace leaves a kind already present untouched, so first is set once, by the
            // earliest change with that reason.
            auto [it, fresh] = kinds.try_emplace(p.reason);
            if (fresh) it->second.first = i;
            it->second.count += 1;
            it->second.total += p.points;
            it->second.from = std::min(it->second.from, p.mile);
            it->second.to = std::max(it->second.to, p.mile);
        }
        // The map is ordered by reason, so its entries are copied to a vector that can be sorted
        // by points.
        std::vector<std::pair<std::string, Kind>> order(kinds.begin(), kinds.end());
        // The lowest total leads: -20 comes before -5, and gains come last. Equal totals stand in
        // the order in which their kinds first occurred.
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
            return a.second.total != b.second.total ? a.second.total < b.second.total
                                                    : a.second.first < b.second.first;
        });
        Table byKind;
        byKind.head = {"Reason", "Times", "Points", "Miles"};
        byKind.right = {false, true, true, false};
        // A kind that happened at a single mile shows one figure; otherwise the range is given,
        // such as 3.20-7.85.
        for (const auto& [reason, k] : order)
            byKind.add({reason, std::to_string(k.count), signedText(k.total),
                        k.from == k.to ? format("%.2f", k.from)
                                       : format("%.2f", k.from) + "-" + format("%.2f", k.to)});
        points.tables.push_back(byKind);
        // Every change last: the sums and the kinds say what to look for.
        list.caption = "Every change, in order";
        points.tables.push_back(list);
    }
    d.sections.push_back(points);

    Section timing;
    timing.title = "Timekeeping";
    Table stops;
    stops.head = {"Station",          "Mile",     "Booked arrival", "Arrived",
                  "Booked departure", "Departed", "Early or late",  "The inspector's judgement"};
    stops.right = {false, true, false, false, false, false, false, false};
    for (const StopEntry& s : log.stops) {
        // A negative time means not booked or not happened, and becomes a dash. It must not reach
        // clockText(), which would wrap it to a time before midnight.
        auto t = [](double v) { return v < 0 ? std::string("-") : clockText(v); };
        std::string late = "-";
        // Where an arrival was booked, only the arrival is judged; the departure counts for a stop
        // without one, as at the start. Booked at 36000 and arrived at 36130 reads "arrived 2 min
        // 10 s late". A booked stop that was not reached keeps its dash.
        if (s.bookedArrival >= 0 && s.arrived >= 0)
            late = "arrived " + offsetText(s.arrived - s.bookedArrival);
        else if (s.bookedArrival < 0 && s.departed >= 0 && s.bookedDeparture >= 0)
            late = "left " + offsetText(s.departed - s.bookedDeparture);
        // Three outcomes are kept apart: awards joined by semicolons, "no award" for a stop that
        // was judged without any, and a dash for a stop that was not judged.
        std::string judgement = "-";
        if (!s.judgement.empty()) {
            judgement.clear();
            for (const std::string& j : s.judgement)
                judgement += (judgement.empty() ? "" : "; ") + j;
        } else if (s.judged) {
            judgement = "no award";
        }
        stops.add({s.name, format("%.2f", s.mile), t(s.bookedArrival), t(s.arrived),
                   t(s.bookedDeparture), t(s.departed), late, judgement});
    }
    if (!log.stops.empty()) timing.tables.push_back(stops);
    if (!log.endJudgement.empty()) {
        std::string text = "The report at the end:";
        for (const std::string& j : log.endJudgement)
            text += " " + j + ";";
        // Each judgement was added with a semicolon behind it, and the last of these becomes the
        // full stop. The list is not empty here, so the colon of the opening words is never
        // overwritten.
        text.back() = '.';
        timing.paragraphs.push_back(text);
    }
    d.sections.push_back(timing);

    Section energy;
    energy.title = "Energy";
    Table sections;
    sections.head = {"From",       "To",           "Miles", "Used (kWh)", "The coach's plan (kWh)",
                     "Difference", "Fuel (litres)"};
    sections.right = {false, false, true, true, true, true, true};
    for (const EnergyEntry& e : log.energy) {
        // A negative plan means that none is known for this section, so plan and difference show
        // dashes instead of a false figure. A positive difference is energy beyond the plan: 52.3
        // used against 48.0 gives +4.3.
        const bool planned = e.plannedKwh >= 0;
        sections.add({e.from, e.to, format("%.2f", e.toMile - e.fromMile), format("%.1f", e.kwh),
                      planned ? format("%.1f", e.plannedKwh) : std::string("-"),
                      planned ? format("%+.1f", e.kwh - e.plannedKwh) : std::string("-"),
                      format("%.1f", e.fuelLitres)});
    }
    if (log.energy.empty())
        energy.paragraphs.push_back("The train did not move.");
    else
        energy.tables.push_back(sections);
    Table costly;
    costly.head = {"Time", "Miles", "Beyond the plan (kWh)", "You had", "The plan instead"};
    costly.right = {false, false, true, false, false};
    for (const CostlyMoment& m : log.costliest) {
        // Braking is named first, so a brake step above zero hides whatever power notch was set
        // with it.
        std::string had = m.brake > 0 ? "brake step " + std::to_string(m.brake)
                                      : "power notch " + std::to_string(m.notch);
        costly.add({clockText(m.clock), format("%.2f", m.fromMile) + "-" + format("%.2f", m.toMile),
                    format("%.1f", m.extraKwh), had, m.planned.empty() ? "-" : m.planned});
    }
    if (log.costliest.empty())
        energy.paragraphs.push_back("Nowhere did the run use more than the coach's plan.");
    else {
        costly.caption = "The costliest stretches against the plan";
        energy.tables.push_back(costly);
    }
    d.sections.push_back(energy);

    Section aws;
    aws.title = "AWS warnings";
    Table warnings;
    warnings.head = {"Time", "Mile", "Answered in", "Result"};
    warnings.right = {false, true, true, false};
    // The brakes are tested before the reaction, so a warning that was answered but still brought
    // the brakes on reads "brakes applied", while its answer time stays in the column beside it.
    for (const AwsEntry& a : log.aws)
        warnings.add({clockText(a.clock), format("%.2f", a.mile),
                      a.reaction >= 0 ? format("%.1f s", a.reaction) : std::string("-"),
                      a.brakesApplied   ? std::string("brakes applied")
                      : a.reaction >= 0 ? "acknowledged"
                                        : "not acknowledged"});
    if (log.aws.empty())
        aws.paragraphs.push_back("No AWS warning sounded.");
    else
        aws.tables.push_back(warnings);
    d.sections.push_back(aws);

    Section over;
    over.title = "Over the limit";
    Table speeds;
    speeds.head = {"Limit", "Miles", "Top speed", "At", "Over by"};
    speeds.right = {true, false, true, false, true};
    // The time shown is the moment of the top speed, not the start of the stretch. A top of 83
    // under a limit of 75 is over by 8 mph.
    for (const OverSpeed& o : log.overSpeeds)
        speeds.add({std::to_string(o.limit) + " mph",
                    format("%.2f", o.fromMile) + "-" + format("%.2f", o.toMile),
                    std::to_string(o.top) + " mph", clockText(o.clock),
                    std::to_string(o.top - o.limit) + " mph"});
    if (log.overSpeeds.empty())
        over.paragraphs.push_back("The train kept to every limit.");
    else
        over.tables.push_back(speeds);
    d.sections.push_back(over);
    return d;
}

// One pass over the input means that an entity just written is not escaped again: "R&D <1>"
// becomes "R&amp;D &lt;1&gt;". Single quotes pass through, so the result fits element text and
// attributes in double quotes only.
std::string escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        // The cast matters where char is signed: bytes from 0x80 up would be negative, count as
        // control characters and turn UTF-8 letters into blanks.
        default:
            // Control characters have no place in a page.
            out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
        }
    }
    return out;
}

// The class names facts, n, cmd and sum are the ones debriefHtml() writes, so a change here needs
// the same change there.
constexpr const char* styles =
    R"(body{font-family:sans-serif;margin:1.5em auto;max-width:80em;padding:0 1em;color:#141414;background:#fff}
h1{font-size:1.6em;margin:0 0 .4em}
h2{font-size:1.2em;margin:1.4em 0 .4em;border-bottom:1px solid #ccc}
dl.facts{display:grid;grid-template-columns:max-content auto;gap:.15em 1.2em;margin:0}
dl.facts dt{font-weight:bold}
dl.facts dd{margin:0}
table{border-collapse:collapse;margin:.4em 0 .8em;font-size:.9em}
th,td{border:1px solid #bbb;padding:.2em .45em;text-align:left;vertical-align:top}
th{background:#eee}
td.n{text-align:right;white-space:nowrap}
td.cmd{font-family:monospace;font-size:.85em}
tr.sum td{font-weight:bold}
caption{text-align:left;font-weight:bold;padding:.2em 0}
figure{margin:0}
figure svg{width:100%;height:auto;border:1px solid #ccc}
@media print{body{margin:0;max-width:none}h2{break-after:avoid}tr{break-inside:avoid}figure{break-inside:avoid}}
)";

} // namespace

// Titles, facts, paragraphs and cells go through escaped(); the styles and the chart are markup
// already and go in as they are.
std::string debriefHtml(const DebriefLog& log, const Source& source) {
    const Document d = build(log, source);
    std::string out;
    // An estimate that spares repeated regrowth; a longer page still fits.
    out.reserve(64 * 1024 + log.points.size() * 400 + log.chart.samples.size() * 24);
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    // Nothing is ever fetched: the page is the one file.
    out += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
           "style-src 'unsafe-inline'\">\n";
    out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    out += "<title>" + escaped(d.title) + "</title>\n<style>\n" + styles +
           "</style>\n</head>\n<body>\n";
    out += "<h1>" + escaped(d.title) + "</h1>\n<dl class=\"facts\">\n";
    for (const auto& [name, value] : d.facts)
        out += "<dt>" + escaped(name) + "</dt><dd>" + escaped(value) + "</dd>\n";
    out += "</dl>\n";
    for (const Section& s : d.sections) {
        out += "<h2>" + escaped(s.title) + "</h2>\n";
        if (s.chart) {
            // The declaration is cut off through its line break. Without a line break, npos + 1
            // wraps to 0 and nothing is erased.
            std::string svg = chart::chartSvg(log.chart, {});
            // Inline: the XML declaration has no place inside a page.
            if (svg.rfind("<?xml", 0) == 0) svg.erase(0, svg.find('\n') + 1);
            // The same font as a style, which HTML checkers know on an inline svg.
            const std::string attribute = " font-family=\"monospace\"";
            // Only an attribute inside the first tag is replaced, hence the comparison with the
            // first '>'. The declaration has to be gone by now, as its own '>' would come first.
            // If the attribute is not found, npos fails the comparison and the chart stays as it
            // is.
            if (const std::size_t at = svg.find(attribute); at < svg.find('>'))
                svg.replace(at, attribute.size(), " style=\"font-family:monospace\"");
            out += "<figure>\n" + svg + "</figure>\n";
        }
        for (const std::string& p : s.paragraphs)
            out += "<p>" + escaped(p) + "</p>\n";
        for (const Table& t : s.tables) {
            out += "<table>\n";
            if (!t.caption.empty()) out += "<caption>" + escaped(t.caption) + "</caption>\n";
            out += "<thead><tr>";
            for (const std::string& h : t.head)
                out += "<th>" + escaped(h) + "</th>";
            out += "</tr></thead>\n<tbody>\n";
            for (std::size_t r = 0; r < t.rows.size(); ++r) {
                out += t.rowClass[r] ? "<tr class=\"sum\">" : "<tr>";
                for (std::size_t c = 0; c < t.rows[r].size(); ++c) {
                    // A replay command is known by its first word, which must match the one
                    // build() writes. This test outranks the column's alignment.
                    const bool cmd = t.rows[r][c].rfind("velkrane ", 0) == 0;
                    out += cmd ? "<td class=\"cmd\">"
                               : (c < t.right.size() && t.right[c] ? "<td class=\"n\">" : "<td>");
                    out += escaped(t.rows[r][c]) + "</td>";
                }
                out += "</tr>\n";
            }
            out += "</tbody>\n</table>\n";
        }
    }
    out += "</body>\n</html>\n";
    return out;
}

std::string debriefText(const DebriefLog& log, const Source& source) {
    const Document d = build(log, source);
    std::string out = d.title + "\n" + std::string(d.title.size(), '=') + "\n\n";
    // The longest name sets the column in which the values start, two blanks beyond it. With
    // "Final score" at 11 letters, "Power" is followed by 8 blanks.
    std::size_t wide = 0;
    for (const auto& f : d.facts)
        wide = std::max(wide, f.first.size());
    for (const auto& [name, value] : d.facts)
        out += name + std::string(wide + 2 - name.size(), ' ') + value + "\n";
    for (const Section& s : d.sections) {
        if (s.chart) continue; // a picture: the HTML debrief has it
        out += "\n" + s.title + "\n" + std::string(s.title.size(), '-') + "\n";
        for (const std::string& p : s.paragraphs)
            out += p + "\n";
        for (const Table& t : s.tables) {
            // A column is as wide as its longest cell, the head included. line() looks up a width
            // for each cell, so a row must not have more cells than the head.
            std::vector<std::size_t> width(t.head.size(), 0);
            for (std::size_t c = 0; c < t.head.size(); ++c)
                width[c] = t.head[c].size();
            for (const auto& row : t.rows)
                for (std::size_t c = 0; c < row.size() && c < width.size(); ++c)
                    width[c] = std::max(width[c], row[c].size());
            auto line = [&](const std::vector<std::string>& cells) {
                std::string l;
                for (std::size_t c = 0; c < cells.size(); ++c) {
                    // Taking the smaller value keeps the unsigned subtraction from wrapping round
                    // when a cell is wider than its column.
                    const std::size_t pad = width[c] - std::min(width[c], cells[c].size());
                    const bool last = c + 1 == cells.size();
                    // Numbers are padded in front so that their last digits line up, other text
                    // behind; a last column of plain text needs no padding.
                    if (c < t.right.size() && t.right[c])
                        l += std::string(pad, ' ') + cells[c];
                    else
                        l += cells[c] + (last ? "" : std::string(pad, ' '));
                    if (!last) l += "  ";
                }
                // An empty last cell would leave the separator before it at the end of the line.
                while (!l.empty() && l.back() == ' ')
                    l.pop_back();
                return l + "\n";
            };
            if (!t.caption.empty()) out += t.caption + ":\n";
            out += line(t.head);
            for (const auto& row : t.rows)
                out += line(row);
            out += "\n";
        }
    }
    return out;
}

// Failure to read or convert the time gives an empty text, which build() takes as no date and
// leaves out. UTC keeps the result the same in whatever time zone the machine is set to.
std::string fileDate(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    std::tm tm{};
    const std::time_t t = st.st_mtime;
    if (::gmtime_r(&t, &tm) == nullptr) return {};
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S UTC", &tm);
    return buffer;
}

// The first test that fails sets error and ends the check; on success error is left alone. Nothing
// is created here and things may change before the writing, so writeWhole() still has to report
// its own failures.
bool outputAccepted(const std::string& path, std::string& error) {
    if (path == "-") return true;
    if (path.empty()) {
        error = "the debrief needs a file name";
        return false;
    }
    // With an error code given, these queries return false instead of throwing, so a folder that
    // cannot be examined is treated as not there.
    std::error_code ec;
    const fs::path p(path);
    if (fs::is_directory(p, ec)) {
        error = "cannot write the debrief " + path + ": it is a folder";
        return false;
    }
    // A bare name such as run.html has no parent path and belongs to the current folder.
    const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, ec)) {
        error = "cannot write the debrief " + path + ": no folder " + folder.string();
        return false;
    }
    // The folder itself must be writable, because the temporary file is created in it and renamed
    // there.
    if (::access(folder.c_str(), W_OK) != 0) {
        error = "cannot write the debrief " + path + ": the folder " + folder.string() +
                " is not writable";
        return false;
    }
    // A rename needs permission on the folder only, so it would replace even a read-only file or a
    // device. Both are turned down here.
    if (fs::exists(p, ec) && (!fs::is_regular_file(p, ec) || ::access(path.c_str(), W_OK) != 0)) {
        error = "cannot write the debrief " + path + ": the file there cannot be replaced";
        return false;
    }
    return true;
}

// Whoever opens path finds the old file or the whole new one, not a part, since the rename comes
// only after writing, flushing and closing have all succeeded. "-" has no special meaning here, so
// standard output is left to the caller.
bool writeWhole(const std::string& path, const std::string& text, std::string& error) {
    const fs::path p(path);
    const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
    // The temporary file lies beside the target because a rename cannot cross file systems.
    // mkstemp puts the real name into temp in place of the six X's, and the rename and the
    // clean-up rely on it.
    std::string temp = (folder / ("." + p.filename().string() + ".XXXXXX")).string();
    // mkstemp opens the file to its owner alone, which is why the mode is widened straight after.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = "cannot write the debrief " + path + ": " + std::strerror(errno);
        return false;
    }
    ::fchmod(fd, 0644);
    bool ok = true;
    std::size_t done = 0;
    // One call may take only part of the text, so done advances by what was accepted. An
    // interrupted call is repeated; any other error, or no progress, ends the loop.
    while (ok && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            done += static_cast<std::size_t>(n);
    }
    // Flushing before the rename keeps a crash from leaving the final name on a file whose data
    // never reached the disk.
    if (ok && ::fsync(fd) != 0) ok = false;
    // The descriptor is closed even after a failure so that it does not leak, and the result
    // counts because some file systems report a failed write only now.
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        // The message is made before the unlink, which may change errno.
        error = "cannot write the debrief " + path + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
    }
    return ok;
}

} // namespace vk::debrief
