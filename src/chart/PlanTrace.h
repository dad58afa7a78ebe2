#pragma once

#include <vector>

// The coach's plan for the run chart: the speed the least-energy plan made at
// each departure would have run at, and the traction energy of each section
// driven and planned.
namespace vk::chart {

struct PlanPoint {
    double position = 0; // miles
    double speed = 0;    // mph
};

struct SectionEnergy {
    double from = 0; // miles
    double to = 0;
    double drivenKwh = 0;
    double plannedKwh = -1; // -1: no plan was made for it
};

struct PlanTrace {
    // One run of points for each section planned; a section starts a new run.
    std::vector<std::vector<PlanPoint>> speeds;
    std::vector<SectionEnergy> sections;
    bool empty() const { return speeds.empty() && sections.empty(); }
};

} // namespace vk::chart
