#pragma once

#include "chart/Chart.h"
#include "chart/PlanTrace.h"

// The coach's plan on the run chart: its speed beside the speed driven, and
// under the plot the traction energy of each section against the plan's.
namespace vk::chart {

// Where the plot is, for the layers drawn over and under it.
struct PlotBox {
    double left = 0, right = 0, top = 0, bottom = 0;
    double from = 0, to = 1; // miles
    double topSpeed = 130;
    double x(double miles) const;
    double y(double mph) const;
};

inline constexpr Colour PlanGreen{0, 150, 110};
inline constexpr Colour PlanBar{150, 215, 195};
inline constexpr Colour DrivenBar{30, 80, 210};

// The plan's speed over the plot.
void drawPlanSpeed(const PlanTrace& plan, const PlotBox& box, Canvas& c);
// Each section's traction energy, driven and planned, as two bars in a lane
// of this height from `top`, labelled "412 kWh, plan 356".
void drawSectionEnergy(const PlanTrace& plan, const PlotBox& box, double top, double height,
                       Canvas& c);

} // namespace vk::chart
