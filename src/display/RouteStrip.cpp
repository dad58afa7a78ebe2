// The route-ahead strip: a map of the line ahead with the lineside features,
// the train marker and the mileages, and below it the graph area with the
// height profile or, on an approach, a trace of the train's speed.
#include "display/RouteStrip.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>

#include "core/StateCodes.h"
#include "display/CabScreen.h"
#include "route/RouteQueries.h"

namespace vk {

namespace {

// A constant, so a change to either layout value must be matched here. The fixed rows 120, 125 and
// 130 in drawHeightProfile are chosen to lie above it.
constexpr int graphBase = 140; // graphTop + graphHeight

// Pixel values from reals read from a saved file may be anything: keep them
// well inside 16 bits so that no sum of them overflows.
int clampPixels(long long v) {
    // An Int16 ends at 32767, which leaves over 2700 pixels for the offsets callers add before
    // storing a result.
    return static_cast<int>(std::clamp<long long>(v, -30000, 30000));
}

// A position slightly before the strip's start lands on its left end, because toStripPixels gives
// 0 there.
int stripXOf(const SimState& s, Real position) {
    return s.stripX + toStripPixels(s, position - s.stripStart);
}

void resetJustify(Surface& g) {
    g.setTextJustify(HJustify::Left, VJustify::Top);
}

// The drawing colour is left white, so callers choose a new one before adding a ring or text.
void whiteDisc(Surface& g, int x, int y, int r) {
    g.setColor(White);
    g.setFillStyle(1, White);
    g.pieSlice(x, y, 0, 360, r);
}

void filledBar(Surface& g, int colour, int x1, int y1, int x2, int y2) {
    g.setFillStyle(1, colour);
    g.bar(x1, y1, x2, y2);
}

// The entries of a table drawn on the strip: from the first at or after
// stripStart - 0.01 while below stripEnd + 0.1, skipping disabled entries
// (position 0) except where `keepFirst` allows entry 1. Stops at the table's
// end whatever the file held.
template <typename Table, typename Visit>
void forEachInWindow(const Table& table, Real stripStart, Real stripEnd, bool keepFirst,
                     Visit visit) {
    // The callback returns true to go on and false to stop. Stopping at the first entry past the
    // window is right only for a table in ascending order of position.
    walkTable(table, keepFirst, [&](int, const auto& e) {
        const Real p = e.position;
        if (p < stripStart - 0.01) return true;
        // Written as a negated comparison so that a position that is not a number also ends the
        // walk.
        if (!(p < stripEnd + 0.1)) return false;
        visit(e);
        return true;
    });
}

void drawLocationSymbol(Game& game, const LocationEntry& loc, int X) {
    SimState& s = game.state;
    Surface& g = game.gfx();
    const int y = s.stripY;
    // For tunnels and viaducts `value` is a length in miles, and E is the far end; the other
    // symbols use X alone.
    const int L = toStripPixels(s, loc.value);
    const int E = X + L;
    // Compared as text, so the boards appear from 1989 on.
    const bool awsBoards = s.yearText.view() > std::string_view("1988");
    g.setColor(White);
    g.setFillStyle(1, White);
    switch (loc.kind) {
    case LocationKind::Landmark:
        g.line(X, y - 3, X, y + 3);
        break;
    case LocationKind::StopStation:
        // On a station approach the platform drawing stands in its place.
        if (!(loc.position == s.nextStopPos && s.stopKind == stop::Station))
            g.bar(X - 3, y - 3, X + 3, y + 3);
        break;
    case LocationKind::TimedStation:
    case LocationKind::Station:
        g.pieSlice(X, y, 0, 360, 3);
        break;
    case LocationKind::AwsGapEnd:
        if (!awsBoards) break;
        g.bar(X - 12, y - 24, X + 12, y - 8);
        g.setColor(Black);
        g.setTextJustify(HJustify::Centre, VJustify::Centre);
        g.outTextXY(X, y - 15, "AWS");
        resetJustify(g);
        break;
    case LocationKind::AwsGapStart:
        if (!awsBoards) break;
        g.pieSlice(X, y - 15, 0, 360, 12);
        g.setColor(Black);
        g.setTextJustify(HJustify::Centre, VJustify::Centre);
        g.outTextXY(X, y - 15, "AWS");
        resetJustify(g);
        // The red cross goes on last, over the white disc and its lettering.
        g.setColor(Red);
        g.line(X - 7, y - 22, X + 7, y - 8);
        g.line(X - 7, y - 8, X + 7, y - 22);
        break;
    case LocationKind::Tunnel:
        // A portal at each end: a short upright across the line with wings splayed outwards.
        g.line(X, y - 3, X - 3, y - 6);
        g.line(X, y - 3, X, y + 3);
        g.line(X, y + 3, X - 3, y + 6);
        g.line(E, y - 3, E + 3, y - 6);
        g.line(E, y - 3, E, y + 3);
        g.line(E, y + 3, E + 3, y + 6);
        break;
    case LocationKind::Viaduct:
        g.line(X, y - 2, X - 3, y - 5);
        g.line(X, y - 2, E, y - 2);
        g.line(E, y - 2, E + 3, y - 5);
        g.line(X, y + 2, X - 3, y + 5);
        g.line(X, y + 2, E, y + 2);
        g.line(E, y + 2, E + 3, y + 5);
        break;
    case LocationKind::LevelCrossing:
        // One bar above and one below, leaving the line itself uncovered.
        filledBar(g, Brown, X - 1, y - 6, X + 1, y - 1);
        filledBar(g, Brown, X - 1, y + 6, X + 1, y + 1);
        break;
    case LocationKind::NeutralSection:
        if (!s.electricTraction) break;
        g.line(X - 2, y - 4, X - 2, y + 4);
        g.line(X + 2, y - 4, X + 2, y + 4);
        break;
    case LocationKind::DarkCrossing:
        filledBar(g, Black, X - 1, y - 6, X, y - 1);
        filledBar(g, Black, X - 1, y + 6, X, y + 1);
        break;
    default: // line changes, minor landmarks: no symbol
        break;
    }
}

// Names alternate below and above the line (all below on an approach), and
// one too long to centre near an end is written flush with that end.
void drawLocationLabel(Game& game, const LocationEntry& loc, int X, bool& above) {
    SimState& s = game.state;
    Surface& g = game.gfx();
    const int y = (above && s.stopKind == stop::None) ? s.stripY - 15 : s.stripY + 15;
    // Flipped even on an approach, where it has no effect on the height chosen above.
    above = !above;
    // Half the name's width at 8 pixels a character: a 10-letter name has h = 40, so within 40
    // pixels of the left end it is written flush instead of centred.
    const int h = 4 * static_cast<int>(loc.name.size());
    const int x = X - s.stripX;
    g.setColor(White);
    if (h > x) {
        g.setTextJustify(HJustify::Left, VJustify::Centre);
        g.outTextXY(s.stripX, y, loc.name);
    } else if (s.stripWidth - h < x) {
        g.setTextJustify(HJustify::Right, VJustify::Centre);
        g.outTextXY(s.stripX + s.stripWidth, y, loc.name);
    } else {
        g.setTextJustify(HJustify::Centre, VJustify::Centre);
        g.outTextXY(X, y, loc.name);
    }
    resetJustify(g);
}

void drawLocations(Game& game, Real stripEnd) {
    SimState& s = game.state;
    // Passed by reference to the label routine, so the alternation counts names written, not
    // entries visited; the first goes below the line.
    bool above = false;
    forEachInWindow(s.locationTable, s.stripStart, stripEnd, true, [&](const LocationEntry& loc) {
        const int X = stripXOf(s, loc.position);
        drawLocationSymbol(game, loc, X);
        // The first test relies on the order of the LocationKind values. Minor landmarks are named
        // on the 4-mile strip but not on the 8-mile one, where there is less room, nor on an
        // approach.
        const bool named =
            loc.kind <= LocationKind::Station || (loc.kind == LocationKind::MinorLandmark &&
                                                  s.stripSpan < 6 && s.stopKind == stop::None);
        if (named) drawLocationLabel(game, loc, X, above);
    });
}

void approachMessage(Surface& g, int x, int y, VJustify v, std::string_view first,
                     std::string_view speed, std::string_view last) {
    // The longest wording used takes 47 characters without the speed, which leaves 17 for the
    // figures.
    FixedText<64> text(first);
    text += speed;
    text += last;
    g.setColor(Yellow);
    g.setTextJustify(HJustify::Right, v);
    g.outTextXY(x, y, text);
    resetJustify(g);
}

void centredText(Surface& g, int colour, int x, int y, std::string_view text) {
    g.setColor(colour);
    g.setTextJustify(HJustify::Centre, VJustify::Centre);
    g.outTextXY(x, y, text);
    resetJustify(g);
}

void drawApproach(Game& game) {
    SimState& s = game.state;
    Surface& g = game.gfx();
    const int y = s.stripY;
    const int messageX = s.stripX + s.stripWidth;
    const FixedText<24> speed = intText(s.approachSpeed, 0);
    g.setColor(White);
    switch (s.stopKind) {
    case stop::Slack: {
        // These offsets from the strip's start match placeStrip, which puts the start 1.4 miles
        // before the slack; the warning board is then 0.7 miles before it. A change in one place
        // needs the same change in the other.
        const int S = s.stripX + toStripPixels(s, 1.4);
        const int W = s.stripX + toStripPixels(s, 0.7);
        // The length of the slack added to its start: a half-mile slack ends 1.9 miles along the
        // strip.
        const int T = s.stripX + toStripPixels(s, s.slackEndPos - s.nextSlackPos + 1.4);
        // Warning board with its two lamps.
        filledBar(g, Blue, W - 10, y - 10, W + 10, y - 20);
        centredText(g, White, W, y - 15, speed);
        filledBar(g, Yellow, W - 15, y - 3, W + 15, y - 9);
        for (int lampX : {W - 10, W + 10}) {
            whiteDisc(g, lampX, y - 6, 2);
            g.setColor(Black);
            g.circle(lampX, y - 6, 2);
        }
        // Speed board at the slack, termination board at its end.
        filledBar(g, Blue, S - 10, y - 5, S + 10, y - 15);
        centredText(g, White, S, y - 10, speed);
        filledBar(g, Blue, T - 5, y - 5, T + 5, y - 15);
        centredText(g, White, T, y - 10, "T");
        approachMessage(g, messageX, y + 31, VJustify::Top,
                        "Approaching temporary speed restriction to ", speed, " mph");
        break;
    }
    case stop::SpeedReduction: {
        // placeStrip starts the strip 2.1 miles before the change of speed, so 1.1 puts this board
        // a mile ahead of it. The board at the change itself comes from drawLineSpeedBoards.
        const int W = s.stripX + toStripPixels(s, 1.1);
        if (s.yearText.view() < std::string_view("1990")) {
            filledBar(g, Black, W - 15, y - 10, W + 15, y - 20);
            centredText(g, Yellow, W, y - 14, speed);
        } else {
            filledBar(g, White, W - 15, y - 10, W + 15, y - 20);
            g.setColor(Yellow);
            g.rectangle(W - 15, y - 20, W + 15, y - 10);
            centredText(g, Black, W, y - 14, speed);
        }
        approachMessage(g, messageX, y + 31, VJustify::Top,
                        "Approaching permanent speed restriction to ", speed, " mph");
        break;
    }
    case stop::Station: {
        // The platform reaches back 0.22 miles from the stopping point, just above the line. It
        // replaces the square that drawLocationSymbol leaves out for this stop.
        const int P = toStripPixels(s, s.nextStopPos - s.stripStart);
        filledBar(g, LightGrey, s.stripX + P, y - 2, s.stripX + P - toStripPixels(s, 0.22), y - 10);
        approachMessage(g, messageX, y + 35, VJustify::Centre, "Approaching station stop", "", "");
        break;
    }
    default:
        break;
    }
}

void drawMileages(Game& game, int xEnd, Real stripEnd) {
    SimState& s = game.state;
    Surface& g = game.gfx();
    const int y = s.stripY + 25;
    g.setColor(White);
    // The start is negative when a strip is placed less than its lead-in from mile 0; the
    // left-hand figure is then left out.
    if (s.stripStart >= 0) {
        // The shift to the left depends on the digits before the point: 20 pixels for one, 10 for
        // two, none for three.
        const int k = s.stripStart < 10 ? 20 : (s.stripStart < 100 ? 10 : 0);
        g.setTextJustify(HJustify::Left, VJustify::Centre);
        g.outTextXY(s.stripX - k, y, realText(s.stripStart, 5, 1));
    }
    // Set at the end of the drawn line, which falls short of the strip's full width where the
    // route ends first.
    g.setTextJustify(HJustify::Right, VJustify::Centre);
    g.outTextXY(s.stripX + xEnd, y, realText(stripEnd, 5, 1));
    resetJustify(g);
}

// Screen y grows downwards, so speed 0 lies on the base line and the locomotive's maximum speed at
// graphTop. traceScale must have been set by drawSpeedGraph first.
int traceY(const SimState& s, Real speed) {
    return clampPixels(graphBase - truncated(speed * s.traceScale));
}

void drawSpeedGraph(Game& game) {
    SimState& s = game.state;
    Surface& g = game.gfx();
    // From now on updateRouteStrip adds a segment to the trace at each call, until
    // drawHeightProfile turns this off.
    s.traceActive = true;
    filledBar(g, Cyan, 0, s.graphTop - 20, 639, graphBase);
    s.traceScale = static_cast<Real>(s.graphHeight) / static_cast<Real>(s.locoMaxSpeed);
    g.setColor(White);
    g.line(s.stripX, graphBase, s.stripX + s.stripWidth, graphBase);
    g.outTextXY(s.stripX, s.graphTop - 10, "Speed");
    // The speed to be reached is marked across the full width; a station or a restrictive signal
    // has no such line.
    if (s.stopKind == stop::Slack || s.stopKind == stop::SpeedReduction) {
        const int limitY = traceY(s, s.approachSpeed);
        g.setColor(Yellow);
        g.line(0, limitY, 639, limitY);
    }
    // The pen starts at the left end at the present speed, so the first segment is a level line up
    // to the train.
    s.tracePenX = s.stripX;
    s.tracePenY = static_cast<Int16>(traceY(s, s.trainSpeed));
}

struct Breakpoint {
    Real position = 0;
    // In miles, relative to the start of the strip.
    Real height = 0;
    // As 1 in this number, with 0 for level.
    Int16 gradient = 0; // of the segment ending here
};

// Breakpoint 0, one for every gradient change in the strip, and the end.
using Profile = std::array<Breakpoint, GradientTable::capacity + 2>;

int buildProfile(const SimState& s, Real stripEnd, Profile& points) {
    const GradientTable& table = s.gradientTable;
    Int16 current = 0;
    int i = 1;
    // Passes over the changes before the strip and keeps the latest gradient, which is the one in
    // force at its start.
    while (i <= GradientTable::capacity && table[i].position < s.stripStart) {
        current = table[i].gradient;
        ++i;
    }
    int count = 0;
    points[0] = {s.stripStart, 0, 0};
    // Closes the segment that ends at `position` under the gradient held in `current`. A mile at
    // gradient 100 adds 0.01 miles of height; a level stretch keeps the previous height and avoids
    // a division by zero.
    auto add = [&](Real position) {
        const Breakpoint& prev = points[static_cast<std::size_t>(count)];
        Real height = prev.height;
        if (current != 0) height += (position - prev.position) / current;
        points[static_cast<std::size_t>(++count)] = {position, height, current};
    };
    while (i <= GradientTable::capacity && table[i].position < stripEnd) {
        // The segment must be closed before `current` changes, since an entry's gradient applies
        // from its position onwards.
        add(table[i].position);
        current = table[i].gradient;
        ++i;
        // Disabled entries have position 0, below stripEnd, and would otherwise be added as points
        // behind the previous one.
        while (i <= GradientTable::capacity && table[i].position == 0)
            ++i;
    }
    add(stripEnd);
    // The index of the last point, not the number of points; the caller's loops run up to and
    // including it.
    return count;
}

void drawHeightProfile(Game& game, Real stripEnd) {
    SimState& s = game.state;
    Surface& g = game.gfx();
    // Stops the speed trace, which would otherwise be drawn across the profile.
    s.traceActive = false;
    filledBar(g, Cyan, 0, s.graphTop - 20, 639, graphBase);

    static_assert(sizeof(Profile) < 16384, "the profile lives on the stack");
    Profile points;
    const int last = buildProfile(s, stripEnd, points);
    // Starting from 0 is sound because the first point's height is 0.
    Real highest = 0, lowest = 0;
    for (int j = 0; j <= last; ++j) {
        highest = std::max(highest, points[static_cast<std::size_t>(j)].height);
        lowest = std::min(lowest, points[static_cast<std::size_t>(j)].height);
    }
    const Real range = highest - lowest;
    auto yOf = [&](Real h) {
        // A nearly flat strip is drawn level at row 120 instead of having tiny differences
        // magnified; this also avoids dividing by a range of 0.
        if (!(range > 0.001)) return 120;
        // Scaled to the strip's own extremes: the lowest point lies on row 125 and the highest
        // graphHeight pixels above it, so the same gradient may look steeper on another strip.
        return 125 - clampPixels(truncated((h - lowest) * s.graphHeight / range));
    };

    g.setColor(White);
    g.setTextJustify(HJustify::Centre, VJustify::Top);
    int penX = s.stripX;
    int penY = yOf(points[0].height);
    for (int j = 1; j <= last; ++j) {
        const Breakpoint& p = points[static_cast<std::size_t>(j)];
        const int X = stripXOf(s, p.position);
        const int Y = yOf(p.height);
        g.line(penX, penY, X, Y);
        // A segment of 50 pixels or fewer goes without a label, as there is little room for one.
        if (X - penX > 50) {
            // Judged by pixel rows, so a slope too slight to show is also called level. Otherwise
            // the gradient is written without its sign, the line itself showing rise or fall.
            if (Y == penY)
                g.outTextXY((X + penX) / 2, 130, "Level");
            else
                g.outTextXY((X + penX) / 2, 130,
                            intText(std::abs(static_cast<int>(p.gradient)), 5));
        }
        penX = X;
        penY = Y;
    }
    resetJustify(g);
}

void drawLineSpeedBoards(Game& game, Real stripEnd) {
    SimState& s = game.state;
    Surface& g = game.gfx();
    const int y = s.stripY;
    const bool oldStyle = s.yearText.view() < std::string_view("1990");
    forEachInWindow(s.lineSpeedTable, s.stripStart, stripEnd, false, [&](const LineSpeedEntry& e) {
        const int X = stripXOf(s, e.position);
        const FixedText<24> text = intText(e.speed, 0);
        // Three figures need a wider ring than one or two.
        const int r = text.size() < 3 ? 10 : 14;
        g.setTextJustify(HJustify::Centre, VJustify::Centre);
        if (oldStyle) {
            g.setColor(Yellow);
            g.outTextXY(X, y - 22, text);
            g.circle(X, y - 23, r);
        } else {
            g.circle(X, y - 23, r);
            whiteDisc(g, X, y - 23, r);
            g.setColor(Red);
            g.circle(X, y - 23, r);
            g.setColor(Black);
            g.outTextXY(X, y - 22, text);
        }
    });
    resetJustify(g);
}

void drawSignals(Game& game, Real stripEnd) {
    SimState& s = game.state;
    Surface& g = game.gfx();
    // Set once before the walk, as drawing the small circles leaves the colour alone.
    g.setColor(Black);
    forEachInWindow(s.signalTable, s.stripStart, stripEnd, false, [&](const SignalEntry& e) {
        g.circle(stripXOf(s, e.position), s.stripY - 5, 1);
    });
}

void placeStrip(SimState& s) {
    // The request is met by placing the strip, so it is dropped first, whichever way the function
    // returns.
    s.signalRedraw = false;
    if (s.stopKind == stop::None && !s.restrictiveSignalAhead) {
        // The speed is consulted only when the strip is placed, so passing 40 mph does not by
        // itself change the scale of a strip on show.
        s.stripSpan = s.speedMphInt >= 40 ? 8 : 4;
        // The start is a whole multiple of the span: at 21.3 miles an 8-mile strip runs from 16 to
        // 24 and a 4-mile one from 20 to 24.
        s.stripStart = static_cast<Real>(truncated(s.trainPosition / s.stripSpan)) * s.stripSpan;
        return;
    }
    // Approaches share a shorter, larger-scale strip. The lead-ins below leave 1.1 miles beyond
    // the start of a slack and 0.4 beyond a change of line speed.
    s.stripSpan = 2.5;
    switch (s.stopKind) {
    case stop::Slack:
        s.stripStart = s.nextSlackPos - 1.4;
        break;
    case stop::SpeedReduction:
        s.stripStart = s.nextLineSpeedPos - 2.1;
        break;
    case stop::Station:
        s.stripStart = s.nextStopPos - s.stationLeadIn;
        break;
    default: // a restrictive signal ahead
        // Half a mile behind the train and two miles ahead of it.
        s.stripStart = s.trainPosition - 0.5;
        break;
    }
}

} // namespace

int toStripPixels(const SimState& state, Real distance) {
    // Negative distances give 0 too, so nothing measured from the strip's start falls to the left
    // of it.
    if (distance < 0.01) return 0;
    // Half the span gives half the strip's width. The span must be set beforehand, which
    // updateRouteStrip sees to by placing the strip before it measures.
    return clampPixels(truncated(state.stripWidth * distance / state.stripSpan));
}

void updateRouteStrip(Game& game) {
    SimState& s = game.state;
    Surface& g = game.gfx();
    // Four reasons to place the strip afresh: another kind of stop, a span not yet drawn, the
    // train past the right end, or a request from the lineside view.
    const bool place = s.stopKind != s.lastStopKindShown || s.stripSpan != s.lastStripSpan ||
                       s.stripStart + s.stripSpan < s.trainPosition || s.signalRedraw;
    if (place) placeStrip(s);
    // Exact comparison of reals works here because drawRouteStrip stores plain copies of the
    // values it drew.
    if (s.stripSpan != s.lastStripSpan || s.stripStart != s.lastStripStart) drawRouteStrip(game);

    g.setLineStyle(0, 0, 1);
    const int y = s.stripY;
    const int X = s.stripX + toStripPixels(s, s.trainPosition - s.stripStart);
    if (X != s.trainMarkX) {
        // After a fresh strip the mark is -100 and there is no old marker to erase.
        if (s.trainMarkX >= s.stripX) {
            g.setColor(White);
            // White is the colour of the line, so this restores it. The tail is cut off at the
            // strip's left end, as part of the train may still be behind it.
            g.line(std::max(s.trainMarkX - s.trainLengthPx, static_cast<int>(s.stripX)), y,
                   s.trainMarkX, y);
        }
        // Drawn after the erasing, so that the stretch shared by the old and new markers ends up
        // red.
        g.setColor(LightRed);
        g.line(std::max(X - s.trainLengthPx, static_cast<int>(s.stripX)), y, X, y);
        s.trainMarkX = static_cast<Int16>(X);
    }
    if (s.traceActive) {
        // Outside the test for movement above, so a change of speed is traced even while the
        // marker stays on the same pixel.
        const int penY = traceY(s, s.trainSpeed);
        g.setColor(White);
        g.line(s.tracePenX, s.tracePenY, X, penY);
        s.tracePenX = static_cast<Int16>(X);
        s.tracePenY = static_cast<Int16>(penY);
    }
}

void drawRouteStrip(Game& game) {
    SimState& s = game.state;
    Surface& g = game.gfx();
    g.setLineStyle(0, 0, 1);
    g.setTextStyle(0, 0, 1);
    resetJustify(g);

    // The strip is cut short at the end of the route; the line, mileage, features and profile use
    // this end, not the full span.
    const Real stripEnd = std::min(s.stripStart + s.stripSpan, s.routeEnd);
    const int xEnd = toStripPixels(s, stripEnd - s.stripStart);
    const int y = s.stripY;

    // The background below wipes the marker, so it must count as not drawn; updateRouteStrip then
    // puts it back without erasing first.
    s.trainMarkX = -100;
    s.lastSpeedShown = -10; // the speed readout is drawn again after the strip
    // Worked out again here because it depends on the span, which may just have changed.
    s.trainLengthPx = static_cast<Int16>(toStripPixels(s, s.trainLength));

    filledBar(g, Cyan, 0, 0, 639, y + 30);
    // Fills the rows between the strip's background and the graph's, which starts one row further
    // down at graphTop - 20.
    filledBar(g, Black, 0, y + 31, 639, s.graphTop - 21);

    g.setColor(White);
    g.line(s.stripX, y, s.stripX + xEnd, y);

    drawLocations(game, stripEnd);
    drawApproach(game);
    drawMileages(game, xEnd, stripEnd);

    // With these recorded, the next update leaves the strip alone until something changes.
    s.lastStripSpan = s.stripSpan;
    s.lastStripStart = s.stripStart;
    s.lastStopKindShown = s.stopKind;

    // The speed trace needs both the option and an approach or restrictive signal; otherwise the
    // height profile takes the same area.
    if (s.speedGraphOn && (s.stopKind != stop::None || s.restrictiveSignalAhead))
        drawSpeedGraph(game);
    else
        drawHeightProfile(game, stripEnd);
    // Boards and signals go on last, over the names and symbols already on the strip.
    drawLineSpeedBoards(game, stripEnd);
    drawSignals(game, stripEnd);
}

} // namespace vk
