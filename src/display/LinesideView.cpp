// The lineside view: the driver's view of the next signal, growing as the
// train draws near, with the next line-speed board and slack board beside it.
#include "display/LinesideView.h"

#include <algorithm>
#include <string_view>

#include "core/StateCodes.h"
#include "display/CabScreen.h"

namespace vk {

namespace {

// Nearness steps from a distance in miles: `top` at the point itself, falling
// by `top - 1` over 0.6 miles (`perMile` = (top - 1) / 0.6 steps a mile),
// never below 0. A distance far behind the train (only a damaged saved file
// gives one) is held at 99 so that no size grows without bound.
int nearness(int top, Real perMile, Real distance) {
    // The wide value is clamped before the cast, so a huge distance cannot wrap round in an int.
    // The result can pass `top` once the point lies behind the train. With top 51 and 50 / 0.6
    // steps a mile, 0.33 miles gives 51 - 27 = 24.
    const long long n = top - truncated(perMile * distance);
    return static_cast<int>(std::clamp<long long>(n, 0, 99));
}

// Board sizes: 51 at the board, 1 at 0.6 miles.
int boardNearness(Real distance) {
    // Both board functions divide this by 10 to get their size unit: 0.1 miles gives 51 - 8 = 43,
    // so size 4. From just over half a mile out the unit is 0 and no board is drawn.
    return nearness(51, 50 / 0.6, distance);
}

// The years are compared as text, which gives their true order as long as they have four digits.
bool earlierThan1990(const SimState& s) {
    return s.yearText.view() < std::string_view("1990");
}

// Justification stays set on the surface, so a function here that changes it must end with this
// call, or later text elsewhere would be placed wrongly.
void resetJustify(Surface& g) {
    g.setTextJustify(HJustify::Left, VJustify::Top);
}

// The fill style stays set afterwards and applies to a following plain bar. Callers give the
// corners in either order, since semaphore arms run leftwards from the pivot.
void filledBar(Surface& g, int colour, int x1, int y1, int x2, int y2) {
    g.setFillStyle(1, colour);
    g.bar(x1, y1, x2, y2);
}

// Both the drawing colour and the fill stay changed, so a caller must set its colour again before
// drawing a ring or figures on the disc.
void disc(Surface& g, int colour, int x, int y, int r) {
    g.setColor(colour);
    g.setFillStyle(1, colour);
    g.pieSlice(x, y, 0, 360, r);
}

// Callers repeat the first point at the end of the list to close the outline.
void polygon(Surface& g, int colour, std::initializer_list<Point> points) {
    g.setColor(colour);
    g.setFillStyle(1, colour);
    g.fillPoly(static_cast<int>(points.size()), points.begin());
}

// The sizes of the signal picture at the present distance.
struct SignalPicture {
    int d = 0;     // nearness, 49 at the signal
    int h = 0;     // post height above the base
    int s = 0;     // size unit: lamp radius, arm thickness
    int u = 0;     // head half-width and lamp spacing
    int baseY = 0; // base line
    int cx = 0;    // x of the post
    // Up to 14 is a colour light, 15 and above a semaphore; the height formula and the choice of
    // drawing routine both rest on this split.
    int type = 0;
    int aspect = 0;
    // 1 is the left-hand route and 2 the right-hand one.
    int route = 0;
};

// Derives the whole picture from the state and stores nothing. At 0.25 miles d is 49 - 20 = 29; a
// colour light then has h = 58 / 3 = 19, s = 2, u = 3 and its base at viewY + 75 + 14 - 3 = viewY
// + 86, while a semaphore has h = 39.
SignalPicture signalPicture(const SimState& st) {
    SignalPicture p;
    p.d = signalDistanceStep(st);
    p.type = st.nextSignalType;
    p.h = p.type <= 14 ? (2 * p.d) / 3 : p.d + 10;
    p.s = p.d / 10;
    p.u = p.s + 1;
    p.baseY = st.viewY + 75 + p.d / 2 - p.u;
    p.cx = st.viewX + 60;
    p.aspect = st.signalAspect;
    p.route = st.nextSignalRoute;
    return p;
}

// Lamps of a colour-light head, bottom (1) to top (4): the colour each shows
// lit and the aspects at which it is lit (bit a for aspect a).
struct Lamp {
    int colour = Black;
    unsigned aspects = 0;
};

// The shift needs a small, non-negative aspect, so a value taken from the state has to be
// range-checked first, as drawLamp does.
constexpr unsigned at(int a) {
    return 1u << a;
}

struct Head {
    int lamps = 0;
    // Entry 0 is a placeholder, so that lamp numbers index the array directly.
    Lamp lamp[5]{}; // 1-based
};

// Lamps are listed from the bottom up. The caution lamp answers to both yellow aspects, the
// doubleYellow lamp to one: type 0 lights lamps 2 and 4 at double yellow but lamp 2 alone at
// single yellow, and a type 5 head shows one yellow for either.
Head headOf(int type) {
    const Lamp none{};
    const Lamp red{LightRed, at(aspect::Danger)};
    const Lamp green{LightGreen, at(aspect::Clear)};
    const Lamp caution{Yellow, at(aspect::DoubleYellow) | at(aspect::SingleYellow)};
    const Lamp doubleYellow{Yellow, at(aspect::DoubleYellow)};
    switch (type) {
    case 0:
    case 1:
    case 2:
        return {4, {none, red, caution, green, doubleYellow}};
    case 3:
    case 4:
        return {3, {none, caution, green, doubleYellow, none}};
    case 5:
    case 6:
    case 7:
        return {3, {none, red, caution, green, none}};
    case 8:
    case 9:
        return {2, {none, red, green, none, none}};
    case 10:
    case 11:
        return {2, {none, caution, green, none, none}};
    case 12:
    case 13:
        return {2, {none, red, caution, none, none}};
    default:
        // Type 14 ends here, as does a semaphore type passed in through the public drawLamp: a
        // single red lamp.
        return {1, {none, red, none, none, none}};
    }
}

void drawLamp(Surface& g, const SignalPicture& p, const Head& head, int n) {
    if (n < 1 || n > head.lamps) return;
    const Lamp& lamp = head.lamp[n];
    // Lamp centres stand 2u apart, so with u = 3 lamp 3 is 12 pixels above lamp 1.
    const int y = p.baseY - 1 - p.h - 2 * (n - 1) * p.u;
    // The range test comes first so that the shift in at() is not reached with an aspect outside
    // the known codes; such a value leaves the lamp dark.
    const bool lit = p.aspect >= aspect::Clear && p.aspect <= aspect::Danger &&
                     (lamp.aspects & at(p.aspect)) != 0;
    disc(g, lit ? lamp.colour : Black, p.cx, y, p.s);
    // These types show their cautions as rings.
    if ((p.type == 1 || p.type == 6) &&
        (p.aspect == aspect::DoubleYellow || p.aspect == aspect::SingleYellow))
        disc(g, Black, p.cx, y, p.s - 1);
}

void drawJunctionIndicator(Surface& g, const SignalPicture& p, int k) {
    const int u = p.u, s = p.s;
    // u reaches 4 when the nearness reaches 30, so the indicator appears within a quarter of a
    // mile of the signal.
    if (u < 4) return; // too small to make out
    // The sign of w mirrors the whole outline: it leans left for route 1 and right otherwise.
    const int w = p.route == 1 ? -u : u;
    // With k = (2N - 1)u this is one row below the top edge of the head, so the two shapes join
    // without a gap.
    const int top = p.baseY - p.h - k;
    const int x0 = p.cx - w;
    polygon(g, Black,
            {{x0, top},
             {x0, top - u},
             {x0 + 4 * w, top - 5 * u},
             {x0 + 5 * w, top - 5 * u},
             {x0 + 5 * w, top - 4 * u},
             {x0 + 2 * w, top - u},
             {x0 + 2 * w, top},
             {x0, top}});
    // The diagonal row of five white lights stays dark while the signal is at danger.
    if (p.aspect != aspect::Danger) {
        const int q = w < 0 ? -1 : 1;
        for (int i = 1; i <= 5; ++i)
            g.putPixel(x0 + w + s * q * (i - 1), top - 2 - s * i, White);
    }
}

void drawColourLight(Surface& g, const SignalPicture& p) {
    const Head head = headOf(p.type);
    const int N = head.lamps, s = p.s, u = p.u, h = p.h;
    // The post starts one row below the head's box. For s below 3 the half-width s / 3 is 0 and
    // both edges fall on cx.
    filledBar(g, Black, p.cx - s / 3, p.baseY - h + u, p.cx + s / 3, p.baseY + u);
    // The box is 2N * u high, which leaves u above the top lamp's centre and u below the bottom
    // one's.
    filledBar(g, Black, p.cx - u, p.baseY - 1 - h - (2 * N - 1) * u, p.cx + u, p.baseY - 1 - h + u);
    for (int n = N; n >= 1; --n)
        drawLamp(g, p, head, n);
    if ((p.route == 1 || p.route == 2) && p.type <= 13)
        drawJunctionIndicator(g, p, (2 * N - 1) * u);
}

enum ArmKind { StopArm = 0, DistantArm = 1 };

// The arm stands to the left of its pivot (x, y); cleared, it is inclined up
// (dir -1) or down (dir +1).
void drawSemaphoreArm(Surface& g, int s, int dir, int kind, bool cleared, int x, int y) {
    const int armColour = kind == StopArm ? Red : Yellow;
    const int stripeColour = kind == StopArm ? White : Black;
    if (!cleared) {
        if (kind == StopArm) {
            filledBar(g, armColour, x, y, x - 4 * s, y + s);
            filledBar(g, stripeColour, x - 3 * s, y, x - (5 * s) / 2, y + s);
        } else {
            // The point set in by s / 2 cuts the notch in the distant arm's end; the stripe below
            // repeats that shape as a chevron.
            polygon(g, armColour,
                    {{x, y},
                     {x - 4 * s, y},
                     {x - 4 * s + s / 2, y + s / 2},
                     {x - 4 * s, y + s},
                     {x, y + s},
                     {x, y}});
            polygon(g, stripeColour,
                    {{x - 3 * s, y},
                     {x - (5 * s) / 2, y},
                     {x - 2 * s, y + s / 2},
                     {x - (5 * s) / 2, y + s},
                     {x - 3 * s, y + s},
                     {x - (5 * s) / 2, y + s / 2},
                     {x - 3 * s, y}});
        }
        return;
    }
    // A cleared arm runs 2s left for 3s up or down. The offset (a, b) of about (3s/4, s/2) is at
    // right angles to that run and gives the arm its thickness.
    const int a = (3 * s) / 4, b = s / 2;
    const Point p4{x - 2 * s + a, y + (3 * s + b) * dir};
    // For a distant arm p3 is a separate corner that shapes the notched end; for a stop arm it
    // coincides with p4 and the end is plain.
    const Point p3 = kind == DistantArm ? Point{x - 2 * s + a, y + 3 * s * dir} : p4;
    polygon(g, armColour,
            {{x, y}, {x - 2 * s, y + 3 * s * dir}, p3, p4, {x + a, y + b * dir}, {x, y}});
    // The stripe lies between 5/8 and 3/4 of the arm's length, the same share as on the level arm,
    // where it spans 2.5s to 3s out of 4s.
    const Point q1{x - (3 * s) / 2, y + (9 * s * dir) / 4};
    const Point q2{x - (5 * s) / 4, y + (15 * s * dir) / 8};
    const Point q4{x - (5 * s) / 4 + a, y + b * dir + (15 * s * dir) / 8};
    const Point q5{x - (3 * s) / 2 + a, y + b * dir + (9 * s * dir) / 4};
    const Point q3 = kind == DistantArm ? Point{x - (5 * s) / 4 + a, y + (15 * s * dir) / 8} : q4;
    const Point q6 = kind == DistantArm ? Point{x - (3 * s) / 2 + a, y + (9 * s * dir) / 4} : q5;
    polygon(g, stripeColour, {q1, q2, q3, q4, q5, q6, q1});
}

// -1 raises the cleared arm, since screen y grows downwards; types not listed lower it.
int armDirection(int type) {
    switch (type) {
    case 15:
    case 17:
    case 18:
    case 21:
    case 23:
    case 25:
    case 26:
        return -1;
    default:
        return 1;
    }
}

void drawSemaphore(Surface& g, const SignalPicture& p) {
    const int s = p.s, u = p.u, h = p.h, cx = p.cx, baseY = p.baseY, t = p.type;
    const int dir = armDirection(t);
    const int third = s / 3;
    // At aspect code 2 the stop arm is cleared while the distant arm stays level; below 2 both are
    // cleared.
    const bool stopClear = p.aspect < 3;
    const bool distantClear = p.aspect < 2;
    auto post = [&](int x1, int y1, int x2, int y2) { filledBar(g, White, x1, y1, x2, y2); };
    auto bracket = [&] {
        // Joins the main post to the foot of the doll, which stands 5s to the side and starts at
        // this height.
        filledBar(g, Black, cx, baseY - h + 5 * s, cx - 5 * s, baseY - h + 5 * s - third);
    };
    if (t == 15 || t == 16) {
        post(cx, baseY - h - u, cx + third, baseY + u);
        drawSemaphoreArm(g, s, dir, StopArm, stopClear, cx + third, baseY - h);
    } else if (t >= 17 && t <= 20) {
        post(cx, baseY - h - u, cx + third, baseY + u);
        drawSemaphoreArm(g, s, dir, DistantArm, distantClear, cx + third, baseY - h);
    } else if (t >= 25 && t <= 28) {
        // The post is 3u taller than a single-arm one, to carry the stop arm above the distant.
        post(cx, baseY - h - 4 * u, cx + third, baseY + u);
        drawSemaphoreArm(g, s, dir, StopArm, stopClear, cx + third, baseY - h - 3 * u);
        drawSemaphoreArm(g, s, dir, DistantArm, distantClear, cx + third, baseY - h);
    } else if (t == 23 || t == 24) {
        // Main post on the right, doll for the left-hand route.
        post(cx, baseY - h - 4 * u, cx + third, baseY + u);
        post(cx - 5 * s, baseY - h + 5 * s, cx - 5 * s + third, baseY - h - 2 * u);
        bracket();
        // The route decides which of the two arms may clear, so they are not shown cleared
        // together: route 1 clears the doll's arm, another route the main one.
        drawSemaphoreArm(g, s, dir, StopArm, stopClear && p.route != 1, cx + third,
                         baseY - h - 3 * u);
        drawSemaphoreArm(g, s, dir, StopArm, stopClear && p.route == 1, cx - 5 * s + third,
                         baseY - h - u);
    } else if (t == 21 || t == 22) {
        // Main post on the left, doll for the right-hand route.
        post(cx - 5 * s, baseY - h - 4 * u, cx - 5 * s + third, baseY + u);
        post(cx, baseY - h + 5 * s, cx + third, baseY - h - 2 * u);
        bracket();
        // The mirror image of the case above: here route 2 belongs to the doll.
        drawSemaphoreArm(g, s, dir, StopArm, stopClear && p.route != 2, cx - 5 * s + third,
                         baseY - h - 3 * u);
        drawSemaphoreArm(g, s, dir, StopArm, stopClear && p.route == 2, cx + third, baseY - h - u);
    }
}

} // namespace

int signalDistanceStep(const SimState& state) {
    // 48 steps over 0.6 miles, 80 a mile: a whole number, so that 0.6 miles
    // gives 1 and 0.45 miles gives 13 exactly.
    return nearness(49, 80, state.nextSignalPos - state.trainPosition);
}

// The public drawing functions work out the picture afresh from the state, so they need no earlier
// call to updateLinesideView. A lamp number the head lacks draws nothing.
void drawLamp(Game& game, int n) {
    const SignalPicture p = signalPicture(game.state);
    drawLamp(game.gfx(), p, headOf(p.type), n);
}

void drawJunctionIndicator(Game& game, int k) {
    drawJunctionIndicator(game.gfx(), signalPicture(game.state), k);
}

void drawSemaphoreArm(Game& game, int kind, bool cleared, int x, int y) {
    const SignalPicture p = signalPicture(game.state);
    drawSemaphoreArm(game.gfx(), p.s, armDirection(p.type), kind, cleared, x, y);
}

void updateLinesideView(Game& game) {
    SimState& s = game.state;
    Surface& g = game.gfx();
    const SignalPicture p = signalPicture(s);
    // The post height stands for the distance here: a nearness step that leaves h unchanged causes
    // no redraw.
    if (s.nextSignalIndex == s.lastSignalIndexShown && s.signalAspect == s.lastAspectShown &&
        p.h == s.lastSignalSize)
        return;

    g.setLineStyle(0, 0, 1);
    // This wipes the boards along with the signal, so their last-shown sizes are set to 0 below;
    // otherwise the two update calls would take them as still drawn.
    filledBar(g, LightGrey, s.viewX, s.viewY - 5, s.viewX + 80, s.viewY + 110);
    s.lastSignalIndexShown = s.nextSignalIndex;
    s.lastSignalSize = static_cast<Int16>(p.h);
    s.lastSlackBoardSize = 0;
    s.lastLineSpeedBoardSize = 0;
    // The boards come before the signal, so that the signal is painted over them where they
    // overlap.
    updateLineSpeedBoard(game);
    updateSlackBoard(game);

    // Too far to see: the aspect is taken up once it is in sight.
    if (p.s == 0) return;
    // A one-shot request passed on: signalRedraw makes updateRouteStrip place its strip again, and
    // placeStrip then clears it.
    if (s.linesideRedraw) {
        s.signalRedraw = true;
        s.linesideRedraw = false;
    }
    if (p.type <= 14)
        drawColourLight(g, p);
    else
        drawSemaphore(g, p);
    s.lastAspectShown = s.signalAspect;
}

void updateLineSpeedBoard(Game& game) {
    SimState& s = game.state;
    Surface& g = game.gfx();
    const Real D = s.nextLineSpeedPos - s.trainPosition;
    const int sz = D > 200 ? 0 : boardNearness(D) / 10;
    if (s.nextLineSpeedIndex == s.lastLineSpeedIndex && sz == s.lastLineSpeedBoardSize) return;
    if (s.nextSignalPos > 0.6)
        filledBar(g, LightGrey, s.viewX + 20, s.viewY + 50, s.viewX + 50, s.viewY + 110);
    // Recorded before the early return, so that a board too far off or hidden by a tunnel is not
    // worked on again at each call.
    s.lastLineSpeedIndex = s.nextLineSpeedIndex;
    s.lastLineSpeedBoardSize = static_cast<Int16>(sz);
    if (sz == 0 || s.inTunnel) return;

    const FixedText<24> text = intText(s.lineSpeedTable[s.nextLineSpeedIndex].speed, 0);
    g.setTextStyle(0, 0, 1);
    // The radius is 3 pixels per size unit. The figures are added from size 4, radius 12, which is
    // reached about 0.14 miles from the board.
    const int x = s.viewX + 35, y = s.viewY + 80, r = 3 * sz;
    g.setTextJustify(HJustify::Centre, VJustify::Centre);
    // The year picks the style: yellow ring and figures before 1990, black figures on a white disc
    // with a red ring from then on.
    if (earlierThan1990(s)) {
        g.setColor(Yellow);
        if (sz > 3) g.outTextXY(x, y, text);
        g.circle(x, y, r);
    } else {
        g.circle(x, y, r);
        disc(g, White, x, y, r);
        g.setColor(Red);
        g.circle(x, y, r);
        g.setColor(Black);
        if (sz > 3) g.outTextXY(x, y, text);
    }
    resetJustify(g);
}

void updateSlackBoard(Game& game) {
    SimState& s = game.state;
    Surface& g = game.gfx();
    enum { NoBoard = 0, WarningBoard = 1, SpeedBoard = 2, TerminationBoard = 3 };
    const Real D = s.nextSlackPos - s.trainPosition;
    int boardState = NoBoard;
    // A distance of 1 mile gives nearness 0, so when no case below sets E the size is 0 and
    // nothing is drawn.
    Real E = 1.0;
    if (D > 1.3) {
        // Inside a slack the cursor has already moved on to the next one.
        if (s.slackEndPos > s.trainPosition) {
            boardState = TerminationBoard;
            E = s.slackEndPos - s.trainPosition;
        }
    } else if (D > 0.7) {
        // The warning board stands 0.7 miles before the slack, so its size follows the distance to
        // that point: at D = 1.1, E is 0.4, nearness 51 - 33 = 18 and size 1.
        boardState = WarningBoard;
        E = D - 0.7;
    } else if (D > 0) {
        boardState = SpeedBoard;
        E = D;
    } else {
        // The start of the slack is reached or passed but the cursor still points at it, so the
        // next board is the one at its end.
        boardState = TerminationBoard;
        E = s.slackEndPos - s.trainPosition;
    }
    const int sz = boardNearness(E) / 10;
    if (s.nextSlackIndex == s.lastSlackIndex && sz == s.lastSlackBoardSize) return;
    if (s.nextSignalPos > 0.6)
        filledBar(g, s.inTunnel ? Black : LightGrey, s.viewX + 20, s.viewY + 50, s.viewX + 50,
                  s.viewY + 110);
    s.lastSlackIndex = s.nextSlackIndex;
    s.lastSlackBoardSize = static_cast<Int16>(sz);
    if (sz == 0) return;

    const FixedText<24> text = intText(s.approachSpeed, 0);
    if (s.inTunnel || boardState == NoBoard) return;

    const int x = s.viewX + 35, y = s.viewY + 80;
    g.setTextStyle(0, 0, 1);
    g.setTextJustify(HJustify::Centre, VJustify::Centre);
    g.setColor(White);
    g.setFillStyle(1, Blue);
    switch (boardState) {
    case WarningBoard:
        // This bar relies on the blue fill set above the switch, so it must precede filledBar,
        // which changes the fill to yellow.
        g.bar(x - 2 * sz, y - 2 * sz, x + 2 * sz, y);
        if (sz > 3) g.outTextXY(x, y - sz, text);
        filledBar(g, Yellow, x - 3 * sz, y + 1, x + 3 * sz, y + 1 + sz);
        // The two lamps are single pixels on a small board and ringed discs of radius 2 from size
        // 4.
        for (int lampX : {x - 2 * sz, x + 2 * sz}) {
            if (sz <= 3) {
                g.putPixel(lampX, y + 2, White);
            } else {
                disc(g, White, lampX, y + 3, 2);
                g.setColor(Black);
                g.circle(lampX, y + 3, 2);
            }
        }
        break;
    case SpeedBoard:
        g.bar(x - 2 * sz, y - sz, x + 2 * sz, y + 2 * sz);
        if (sz > 3) g.outTextXY(x, y, text);
        break;
    // NoBoard has already returned, so this is the termination board, with a T in place of the
    // speed.
    default:
        g.bar(x - sz, y - sz, x + sz, y + sz);
        if (sz > 3) g.outTextXY(x, y, "T");
        break;
    }
    resetJustify(g);
}

} // namespace vk
