/*
 * Turns a PlanTrace into canvas calls: planned speed as strokes over the plot, and section energy
 * as pairs of bars in a lane. Both take their horizontal scale from one PlotBox, which keeps the
 * bars in line with the miles above them.
 */
#include "chart/PlanLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vk::chart {

namespace {

constexpr Colour Ink{20, 20, 20};

} // namespace

// Not clamped: miles outside the range land outside the plot. from and to must differ, or this
// divides by zero.
double PlotBox::x(double miles) const {
    return left + (miles - from) / (to - from) * (right - left);
}

double PlotBox::y(double mph) const {
    // Speeds are held within the plot; with topSpeed 130, 65 mph sits halfway up.
    const double v = std::clamp(mph, 0.0, topSpeed);
    return bottom - v / topSpeed * (bottom - top);
}

void drawPlanSpeed(const PlanTrace& plan, const PlotBox& box, Canvas& c) {
    for (const std::vector<PlanPoint>& run : plan.speeds) {
        // Strokes join points within one run only, and a run of one point draws nothing.
        for (std::size_t i = 1; i < run.size(); ++i) {
            const PlanPoint& p = run[i - 1];
            const PlanPoint& q = run[i];
            if (p.position < box.from || q.position > box.to) continue;
            c.line(box.x(p.position), box.y(p.speed), box.x(q.position), box.y(q.speed), PlanGreen,
                   2);
        }
    }
}

void drawSectionEnergy(const PlanTrace& plan, const PlotBox& box, double top, double height,
                       Canvas& c) {
    c.text(box.left - 14, top + height / 2 - 4, "kWh", Ink, 1, Anchor::End);
    // Starting at 1 avoids dividing by zero when no energy was used.
    double most = 1;
    for (const SectionEnergy& e : plan.sections)
        most = std::max({most, e.drivenKwh, e.plannedKwh});
    const double barRoom = height - 12; // the label's row under the bars
    for (const SectionEnergy& e : plan.sections) {
        // The bars are fitted to the visible part of a section, but their heights and label still
        // give the energy of the whole.
        const double a = std::max(e.from, box.from);
        const double b = std::min(e.to, box.to);
        if (!(a < b)) continue;
        const double x1 = box.x(a), x2 = box.x(b);
        const double w = std::max(x2 - x1 - 4, 2.0);
        const double driven = e.drivenKwh / most * barRoom;
        c.rect(x1 + 2, top + barRoom - driven, w / 2, driven, DrivenBar);
        if (e.plannedKwh >= 0) {
            const double planned = e.plannedKwh / most * barRoom;
            c.rect(x1 + 2 + w / 2, top + barRoom - planned, w / 2, planned, PlanBar);
        }
        char label[64];
        if (e.plannedKwh >= 0)
            std::snprintf(label, sizeof label, "%.0f kWh, plan %.0f", e.drivenKwh, e.plannedKwh);
        else
            std::snprintf(label, sizeof label, "%.0f kWh", e.drivenKwh);
        // Where the section is too narrow for its words, the number alone.
        std::string text = label;
        // At 8 units a character, "412 kWh, plan 356" needs 136 and "412" needs 24; below that
        // there is no label.
        if (static_cast<double>(text.size()) * 8 > x2 - x1) {
            std::snprintf(label, sizeof label, "%.0f", e.drivenKwh);
            text = label;
        }
        if (static_cast<double>(text.size()) * 8 <= x2 - x1)
            c.text((x1 + x2) / 2, top + barRoom + 3, text, Ink, 1, Anchor::Middle);
    }
}

} // namespace vk::chart
