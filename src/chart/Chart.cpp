/*
 * Draws a recorded run as a chart over miles and writes it to a PNG or SVG file. writeChart
 * refuses a range the run never touched, then has the picture made and moves the finished file
 * into place. drawChart gets one Scale from scaleFor and hands it to the drawing functions, so the
 * speed plot and the lanes below it line up mile for mile. What is drawn later covers what was
 * drawn before, so the order of the calls in drawChart decides what stays visible. The log is only
 * read.
 */
#include "chart/Chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "chart/PlanLayer.h"
#include "core/StateCodes.h"
#include "image/PngImage.h"

namespace vk::chart {

namespace {

constexpr Colour White{255, 255, 255};
constexpr Colour Ink{20, 20, 20};
constexpr Colour Grid{220, 220, 220};
constexpr Colour MileInk{90, 90, 90};
constexpr Colour SpeedBlue{30, 80, 210};
constexpr Colour LimitGrey{70, 70, 70};
constexpr Colour SlackOrange{230, 120, 0};
constexpr Colour Green{0, 160, 0};
constexpr Colour Yellow{225, 190, 0};
constexpr Colour Red{210, 0, 0};
constexpr Colour StationInk{120, 60, 160};
constexpr Colour LossRed{200, 30, 30};
constexpr Colour GainGreen{20, 140, 60};

// The plot's box and the lanes under it.
constexpr double plotLeft = 70;
constexpr double plotRight = ChartWidth - 30;
constexpr double plotTop = 124;
constexpr double plotBottom = 420;
constexpr double mileLane = 426;
constexpr double signalLane = 452;
constexpr double awsLane = 476;
constexpr double pointsLane = 500;
constexpr double energyLane = 582;
constexpr double energyLaneHeight = 44;
constexpr double legendTop = ChartHeight - 34;

// Both yellows share a colour here; drawSignals tells them apart with a second disc. A value
// outside 0 to 2 shows as red.
Colour aspectColour(int aspect) {
    switch (aspect) {
    case 0:
        return Green;
    case 1:
    case 2:
        return Yellow;
    default:
        return Red;
    }
}

// Turns miles and mph into canvas positions. It needs to > from, or x divides by zero; scaleFor
// sees to that. Speeds are clamped to the plot but miles are not, so callers test inside or clip
// first.
struct Scale {
    double from = 0;
    double to = 1;
    double topSpeed = 130;
    double x(double miles) const {
        return plotLeft + (miles - from) / (to - from) * (plotRight - plotLeft);
    }
    double y(double mph) const {
        const double v = std::clamp(mph, 0.0, topSpeed);
        // Canvas y grows downwards, so speed is taken off the bottom: with a top speed of 100, 50
        // mph is half of the 296 high plot, at 420 - 148 = 272.
        return plotBottom - v / topSpeed * (plotBottom - plotTop);
    }
    bool inside(double miles) const { return miles >= from && miles <= to; }
};

// The pattern must hold one floating-point conversion, as the value is passed as a double. Text
// beyond 63 characters is cut.
std::string format(const char* pattern, double a) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, a);
    return buffer;
}

// Clips a segment of the route to the range; false when none of it is inside.
bool clipMiles(const Scale& s, double& a, double& b) {
    a = std::max(a, s.from);
    b = std::min(b, s.to);
    return a < b;
}

void drawLimits(const RunLog& log, const Scale& s, Canvas& c) {
    // The permanent line speed, one step at each change.
    for (std::size_t i = 0; i < log.limits.size(); ++i) {
        double a = log.limits[i].position;
        // A limit holds until the next one starts, and the last holds to the end of the range, so
        // the table has to be in order of position.
        double b = i + 1 < log.limits.size() ? log.limits[i + 1].position : s.to;
        const double y = s.y(log.limits[i].speed);
        if (i > 0) {
            const double prev = s.y(log.limits[i - 1].speed);
            // Tested before clipMiles moves a: afterwards a limit that began before the range
            // would seem to start at its left edge and get a false upright there.
            if (s.inside(a)) c.line(s.x(a), prev, s.x(a), y, LimitGrey, 2);
        }
        if (clipMiles(s, a, b)) c.line(s.x(a), y, s.x(b), y, LimitGrey, 2);
    }
    // Slacks in force, below the line speed where they are.
    for (const Slack& slack : log.slacks) {
        double a = slack.position;
        double b = slack.position + slack.length;
        if (!clipMiles(s, a, b)) continue;
        const double y = s.y(slack.speed);
        c.line(s.x(a), y, s.x(b), y, SlackOrange, 3);
        c.line(s.x(a), y - 6, s.x(a), y + 6, SlackOrange, 2);
        c.line(s.x(b), y - 6, s.x(b), y + 6, SlackOrange, 2);
        c.text(s.x(a), y + 8, format("%.0f", slack.speed), SlackOrange, 1, Anchor::Start);
    }
}

void drawSpeed(const RunLog& log, const Scale& s, Canvas& c) {
    for (std::size_t i = 1; i < log.samples.size(); ++i) {
        const Sample& p = log.samples[i - 1];
        const Sample& q = log.samples[i];
        // A segment with either end outside the range is dropped whole, not clipped, so the trace
        // can stop just short of the edge.
        if (!s.inside(p.position) || !s.inside(q.position)) continue;
        c.line(s.x(p.position), s.y(p.speed), s.x(q.position), s.y(q.speed), SpeedBlue, 2);
    }
}

void drawStations(const RunLog& log, const Scale& s, Canvas& c) {
    // Each label takes the first of four rows where it clears the last one.
    double rowEnd[4] = {-1e9, -1e9, -1e9, -1e9};
    for (const StationCall& call : log.stations) {
        if (!s.inside(call.position)) continue;
        const double x = s.x(call.position);
        for (double y = plotTop; y < plotBottom; y += 8)
            c.line(x, y, x, std::min(y + 4, plotBottom), StationInk, 1);
        std::string name = call.name;
        if (call.departure) name += " dep";
        if (!call.stop) name += " pass";
        std::string times = clockText(call.booked);
        // Booked times on the whole minute lose their seconds: "10:15:00" becomes "10:15", while
        // "10:15:30" stays as it is.
        if (times.compare(5, 3, ":00") == 0) times.resize(5);
        // A negative actual time means none was recorded, and the label shows "--". Otherwise the
        // difference in seconds is given in minutes, so 90 seconds late reads "+1.5".
        if (call.actual >= 0) {
            const double late = (call.actual - call.booked) / 60.0;
            times += " " + clockText(call.actual) + format(" %+.1f", late);
        } else {
            times += " --";
        }
        // Text of size 1 is reckoned at 8 units a character, here and wherever a label's width is
        // needed.
        const double width = static_cast<double>(std::max(name.size(), times.size())) * 8;
        // Near the right edge the label slides left to stay on the chart, while its leader line
        // stays at the station's own x.
        double left = std::min(x - 2, static_cast<double>(ChartWidth) - width - 2);
        int row = 0;
        // A row is free when its last label ends at least 8 before this one: after an end at 200,
        // a label starting at 205 moves down a row. The search stops at the fourth row, which is
        // taken even if the label overlaps there.
        while (row < 3 && rowEnd[row] > left - 8)
            ++row;
        rowEnd[row] = left + width;
        const double top = 30 + row * 22;
        c.line(x, top + 18, x, plotTop, StationInk, 1);
        c.text(left, top, name, StationInk, 1, Anchor::Start);
        c.text(left, top + 9, times, Ink, 1, Anchor::Start);
    }
}

void drawSignals(const RunLog& log, const Scale& s, Canvas& c) {
    c.text(plotLeft - 14, signalLane + 4, "SIG", Ink, 1, Anchor::End);
    for (const SignalSight& sig : log.signals) {
        if (!s.inside(sig.position)) continue;
        const double x = s.x(sig.position);
        // A signal the log does not mark as sighted has no aspect to show, so it gets a small grey
        // square instead of a colour.
        if (!sig.sighted) {
            c.rect(x - 2, signalLane + 6, 4, 4, Grid);
            continue;
        }
        // A held signal is three discs painted largest first: red of 9, white of 6, red of 4. In
        // another order the larger ones would hide the ring.
        if (sig.held) c.disc(x, signalLane + 8, 9, Red);
        c.disc(x, signalLane + 8, sig.held ? 6 : 5, sig.held ? White : aspectColour(sig.aspect));
        if (sig.held) c.disc(x, signalLane + 8, 4, Red);
        if (sig.aspect == aspect::DoubleYellow)
            c.disc(x, signalLane - 2, 3, Yellow); // the second yellow
    }
}

void drawAws(const RunLog& log, const Scale& s, Canvas& c) {
    c.text(plotLeft - 14, awsLane + 4, "AWS", Ink, 1, Anchor::End);
    for (const AwsEvent& e : log.aws) {
        if (!s.inside(e.position)) continue;
        const double x = s.x(e.position);
        switch (e.kind) {
        case AwsEvent::Kind::Warning:
            // The warning fills the top 8 of the lane and the brake mark starts right below it, so
            // both can be read at the same milepost.
            c.rect(x - 4, awsLane, 8, 8, Yellow);
            break;
        case AwsEvent::Kind::Acknowledged:
            c.rect(x - 3, awsLane + 10, 6, 6, Green);
            break;
        case AwsEvent::Kind::BrakesApplied:
            c.rect(x - 5, awsLane + 8, 10, 10, Red);
            break;
        }
    }
}

// Changes of the same points for the same reason close together are one
// label ("-1 slightly exceeding line speed x27, miles 0.0-4.8") over a mark at
// each of them.
struct PointGroup {
    int points = 0;
    // Points at the text inside the log's own entry, so a group must not outlive the log it was
    // made from.
    const std::string* reason = nullptr;
    double from = 0, to = 0;
    int count = 0;
};

// Farther apart than this, the same loss is another group.
constexpr double groupGapMiles = 3.0;
constexpr int labelRows = 8;
constexpr double labelRowHeight = 12;

std::vector<PointGroup> groupPoints(const RunLog& log, const Scale& s) {
    std::vector<PointGroup> groups;
    for (const PointChange& p : log.points) {
        if (!s.inside(p.position)) continue;
        PointGroup* same = nullptr;
        // The newest groups are tried first, so a repeated loss joins its latest stretch. With a
        // group covering miles 10.0 to 12.0, the same loss at 14.5 is 2.5 from its end and
        // stretches it to 14.5; at 15.5 it would be 3.5 away and start a new group.
        for (auto g = groups.rbegin(); g != groups.rend(); ++g) {
            if (g->points == p.points && *g->reason == p.reason &&
                std::fabs(p.position - g->to) <= groupGapMiles &&
                std::fabs(p.position - g->from) <= 2 * groupGapMiles + (g->to - g->from)) {
                same = &*g;
                break;
            }
        }
        if (same == nullptr) {
            // The count starts at 0 because the shared code below counts this change too.
            groups.push_back({p.points, &p.reason, p.position, p.position, 0});
            // Taken after the push, which may move the vector's elements, and not kept beyond this
            // pass of the loop.
            same = &groups.back();
        }
        same->from = std::min(same->from, p.position);
        same->to = std::max(same->to, p.position);
        ++same->count;
    }
    return groups;
}

void drawPoints(const RunLog& log, const Scale& s, Canvas& c) {
    c.text(plotLeft - 14, pointsLane + 4, "PTS", Ink, 1, Anchor::End);
    for (const PointChange& p : log.points) {
        if (!s.inside(p.position)) continue;
        const double x = s.x(p.position);
        c.line(x, plotBottom, x, pointsLane - 4, p.points < 0 ? LossRed : GainGreen, 1);
    }
    // Each label takes the first row where it meets no other (to the right of
    // its mark, or to the left near the edge); the short form when the long
    // one finds none; none at all when neither does, counted at the end.
    std::vector<std::vector<std::pair<double, double>>> taken(labelRows);
    // True when the span a to b keeps a gap of 6 from each label already in the row: beside one
    // that ends at 200, a start at 203 is refused and 206 is accepted.
    auto fits = [&taken](int row, double a, double b) {
        for (const auto& [l, r] : taken[static_cast<std::size_t>(row)])
            if (a < r + 6 && b + 6 > l) return false;
        return true;
    };
    int leftOut = 0;
    for (const PointGroup& g : groupPoints(log, s)) {
        const Colour colour = g.points < 0 ? LossRed : GainGreen;
        // Only the plus sign needs adding, as a negative number prints its own minus.
        const std::string value = (g.points > 0 ? "+" : "") + format("%.0f", g.points);
        const std::string times = g.count > 1 ? " x" + std::to_string(g.count) : "";
        std::string range;
        // A group shorter than 0.05 mile would mostly show the same figure twice, so it gets one:
        // 4.00 to 4.03 reads "mile 4.0", while 4.0 to 4.8 reads "miles 4.0-4.8".
        if (g.count > 1)
            range = g.to - g.from >= 0.05
                        ? ", miles " + format("%.1f", g.from) + "-" + format("%.1f", g.to)
                        : ", mile " + format("%.1f", g.from);
        const double x = s.x(g.from);
        const double xEnd = s.x(g.to);
        bool placed = false;
        // The long label is tried in all the rows before the short one is tried in any, so a label
        // moves down before it loses its reason.
        for (const std::string& label : {value + " " + *g.reason + times + range, value + times}) {
            const double width = static_cast<double>(label.size()) * 8;
            const bool left = x + 6 + width > ChartWidth - 4;
            // The span reserved holds the mark and the covered stretch as well as the text. At x =
            // 300, ten characters are 80 wide and reserve 296 to 386, or further if the stretch
            // ends later.
            const double a = left ? x - 6 - width : x - 4;
            const double b = left ? std::max(x, xEnd) + 4 : std::max(x + 6 + width, xEnd + 4);
            for (int row = 0; row < labelRows && !placed; ++row) {
                if (!fits(row, a, b)) continue;
                taken[static_cast<std::size_t>(row)].push_back({a, b});
                const double y = pointsLane + row * labelRowHeight;
                // The stretch the group covers, under its label.
                if (xEnd > x + 1) {
                    c.line(x, y + 10, xEnd, y + 10, colour, 1);
                    c.line(xEnd, y + 7, xEnd, y + 11, colour, 1);
                }
                c.disc(x, y + 4, 3, colour);
                if (left)
                    c.text(x - 6, y, label, colour, 1, Anchor::End);
                else
                    c.text(x + 6, y, label, colour, 1, Anchor::Start);
                placed = true;
            }
            if (placed) break;
        }
        if (!placed) ++leftOut;
    }
    if (leftOut > 0)
        c.text(plotRight, pointsLane + labelRows * labelRowHeight,
               std::to_string(leftOut) + " more without room for a label", LossRed, 1, Anchor::End);
}

void drawAxes(const RunLog& log, const Scale& s, Canvas& c) {
    // Speed lines every 10 mph.
    for (int v = 0; v <= static_cast<int>(s.topSpeed); v += 10) {
        const double y = s.y(v);
        c.line(plotLeft, y, plotRight, y, Grid, 1);
        c.text(plotLeft - 6, y - 4, format("%.0f", v), Ink, 1, Anchor::End);
    }
    c.text(plotLeft - 6, plotTop - 14, "mph", Ink, 1, Anchor::End);
    // Mile posts: every mile, or every five on a long range.
    const double span = s.to - s.from;
    // Step 0 stands for a range of at most 8 miles: each whole mile is labelled, and the exact
    // ends are added below. On 50 miles the step is 5, so mile 10 gets a label and a grid line and
    // mile 11 just a short tick.
    const int step = span > 40 ? 5 : (span > 8 ? 1 : 0);
    const double first = std::ceil(s.from);
    for (double m = first; m <= s.to + 1e-9; m += 1) {
        const long whole = std::lround(m);
        // Step 0 has to be tested first, since the remainder by 0 is undefined.
        const bool labelled = step == 0 || whole % step == 0;
        const double x = s.x(m);
        c.line(x, plotBottom, x, plotBottom + (labelled ? 6 : 3), Ink, 1);
        if (labelled) {
            c.line(x, plotTop, x, plotBottom, Grid, 1);
            c.text(x, mileLane, format("%.0f", m), MileInk, 1, Anchor::Middle);
        }
    }
    if (step == 0) {
        c.text(s.x(s.from), mileLane, format("%.2f", s.from), MileInk, 1, Anchor::Start);
        c.text(s.x(s.to), mileLane, format("%.2f", s.to), MileInk, 1, Anchor::End);
    }
    c.text(plotRight, mileLane + 12, "miles from Kings Cross", MileInk, 1, Anchor::End);
    c.line(plotLeft, plotBottom, plotRight, plotBottom, Ink, 1);
    c.line(plotLeft, plotTop, plotLeft, plotBottom, Ink, 1);
    (void)log;
}

// The three helpers share x and move it past what they drew, so entries run left to right in the
// order of the calls. "speed" takes 30 + 5 * 8 + 24 = 94.
void drawLegend(Canvas& c) {
    double x = plotLeft;
    const double y = legendTop;
    auto swatchLine = [&](Colour colour, const char* name, double width) {
        c.line(x, y + 4, x + 24, y + 4, colour, width);
        c.text(x + 30, y, name, Ink, 1, Anchor::Start);
        x += 30 + static_cast<double>(std::strlen(name)) * 8 + 24;
    };
    auto swatchDot = [&](Colour colour, const char* name) {
        c.disc(x + 5, y + 4, 5, colour);
        c.text(x + 16, y, name, Ink, 1, Anchor::Start);
        x += 16 + static_cast<double>(std::strlen(name)) * 8 + 24;
    };
    auto swatchBox = [&](Colour colour, const char* name) {
        c.rect(x, y, 8, 8, colour);
        c.text(x + 14, y, name, Ink, 1, Anchor::Start);
        x += 14 + static_cast<double>(std::strlen(name)) * 8 + 24;
    };
    swatchLine(SpeedBlue, "speed", 2);
    swatchLine(PlanGreen, "coach's plan", 2);
    swatchLine(LimitGrey, "line speed", 2);
    swatchLine(SlackOrange, "slack", 3);
    swatchDot(Green, "clear");
    swatchDot(Yellow, "caution");
    swatchDot(Red, "danger (ringed: held)");
    swatchBox(Yellow, "AWS warning");
    swatchBox(Green, "acknowledged");
    swatchBox(Red, "AWS brakes");
    swatchDot(LossRed, "points lost");
    swatchBox(PlanBar, "plan kWh");
    x = plotLeft;
    c.text(x, y + 14,
           "Stations: booked time, actual time, minutes late (+) or early (-); dep: the "
           "departure where the run starts.",
           Ink, 1, Anchor::Start);
}

// Settles the miles and top speed the chart covers. A range that was asked for is used as given;
// otherwise the whole route is covered, widened to samples or stations beyond it and rounded out
// to whole miles, so -0.3 to 18.2 becomes -1 to 19.
Scale scaleFor(const RunLog& log, Range range) {
    Scale s;
    if (range.set) {
        s.from = range.from;
        s.to = range.to;
    } else {
        double end = log.routeEnd;
        double start = 0;
        for (const Sample& p : log.samples)
            end = std::max(end, p.position);
        for (const StationCall& call : log.stations)
            end = std::max(end, call.position);
        if (!log.samples.empty()) start = std::min(start, log.samples.front().position);
        s.from = std::floor(start);
        s.to = std::ceil(end);
    }
    // An empty or reversed range becomes one mile long, which keeps Scale::x from dividing by
    // zero.
    if (!(s.to > s.from)) s.to = s.from + 1;
    double top = 60;
    for (const LimitStep& l : log.limits)
        top = std::max(top, static_cast<double>(l.speed));
    for (const Sample& p : log.samples)
        top = std::max(top, p.speed);
    // Leaves at least 5 mph of headroom and rounds up to the next ten: 100 gives 110, and the
    // least top of 60 gives 70. Above the cap of 200 the trace runs flat along the top of the
    // plot.
    s.topSpeed = std::min(200.0, std::ceil((top + 5) / 10) * 10);
    return s;
}

} // namespace

std::string clockText(double seconds) {
    // Rounded before it is split, so 59.6 gives 00:01:00 and never 60 seconds. Negative or
    // non-finite times become midnight, and times past midnight wrap: 86430 gives 00:00:30.
    long long whole = std::isfinite(seconds) && seconds > 0 ? std::llround(seconds) : 0;
    whole %= 24LL * 3600;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld", whole / 3600, whole / 60 % 60,
                  whole % 60);
    return buffer;
}

void drawChart(const RunLog& log, Range range, Canvas& c) {
    const Scale s = scaleFor(log, range);
    // The background has to come first, as it covers the whole canvas.
    c.rect(0, 0, ChartWidth, ChartHeight, White);
    std::string title = log.service.empty() ? std::string("Run chart") : log.service;
    if (!log.locomotive.empty()) title += "  loco " + log.locomotive;
    if (!log.year.empty()) title += "  " + log.year;
    title += "  score " + format("%.0f", log.score);
    c.text(plotLeft, 6, title, Ink, 2, Anchor::Start);
    drawAxes(log, s, c);
    drawStations(log, s, c);
    drawLimits(log, s, c);
    const PlotBox box{plotLeft, plotRight, plotTop, plotBottom, s.from, s.to, s.topSpeed};
    drawPlanSpeed(log.plan, box, c);
    drawSpeed(log, s, c);
    drawSignals(log, s, c);
    drawAws(log, s, c);
    drawPoints(log, s, c);
    if (!log.plan.sections.empty())
        drawSectionEnergy(log.plan, box, energyLane, energyLaneHeight, c);
    drawLegend(c);
}

// An overlap is enough: a run over miles 2 to 10 satisfies a range of 9 to 15. With no range set
// the answer is true even for a run without samples.
bool rangeHoldsRun(const RunLog& log, Range range) {
    if (!range.set) return true;
    if (log.samples.empty()) return false;
    double low = log.samples.front().position;
    double high = low;
    // Looks through all the samples, so the extremes are right even if the position ever falls
    // back.
    for (const Sample& p : log.samples) {
        low = std::min(low, p.position);
        high = std::max(high, p.position);
    }
    return range.from <= high && range.to >= low;
}

bool writeChart(const RunLog& log, Range range, const std::string& path, std::string& error) {
    if (!rangeHoldsRun(log, range)) {
        std::string reach = "the run has no ticks";
        if (!log.samples.empty()) {
            double low = log.samples.front().position;
            double high = low;
            for (const Sample& p : log.samples) {
                low = std::min(low, p.position);
                high = std::max(high, p.position);
            }
            reach = format("the train was between miles %.2f", low) + format(" and %.2f", high);
        }
        error = "the chart range " + format("%g", range.from) + "-" + format("%g", range.to) +
                " holds none of the run (" + reach + "); no chart written to " + path;
        return false;
    }
    // Written whole under a temporary name, then put in place, so a failed
    // write never leaves half a chart (nor spoils an older one).
    const std::string temporary = path + ".tmp";
    // The ending is matched in lower case and needs a name before it; any other path, ".PNG"
    // included, gets SVG.
    const bool png = path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0;
    bool ok = false;
    if (png) {
        ok = writeRgbPng(ChartWidth, ChartHeight, chartRgb(log, range), temporary);
    } else {
        const std::string svg = chartSvg(log, range);
        std::FILE* file = std::fopen(temporary.c_str(), "wb");
        ok = file != nullptr && std::fwrite(svg.data(), 1, svg.size(), file) == svg.size();
        // Closing writes out what is still buffered, so a full disk may show up only here; the
        // file is also closed before it is renamed.
        if (file != nullptr && std::fclose(file) != 0) ok = false;
    }
    if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        // Also clears up after a failed rename, when the temporary file is complete but in the
        // wrong place.
        std::remove(temporary.c_str());
        error = "cannot write the chart " + path;
    }
    return ok;
}

} // namespace vk::chart
