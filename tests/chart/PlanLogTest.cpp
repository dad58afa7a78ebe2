// The coach's plan on the run chart, over whole runs: each section has its
// plan made at the departure, the plan keeps to every limit of the line
// (slacks too), and a driver who drives by the coach's plans uses, over the
// run, about the energy the chart says was planned.

#include <gtest/gtest.h>

#include <cmath>

#include "chart/PlanLog.h"
#include "route/RouteQueries.h"
#include "stories/Story.h"

namespace vk {
namespace {

struct Case {
    int service, power;
    bool eco;
};

TEST(PlanLog, EachSectionIsPlannedWithinTheLimitsAndTheEcoDriveUsesThePlansEnergy) {
    const Case cases[] = {{1, 1, true}, {3, 2, true}, {1, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("service " + std::to_string(c.service) + " power " + std::to_string(c.power) +
                     (c.eco ? " eco" : ""));
        run::AutopilotPlan plan{c.service, c.power, 6};
        plan.eco = c.eco;
        test::Story story({12, 0, 0, 0}, plan);
        story.autopilotFromStart();
        chart::PlanLog log;
        story.testGame().game.hub.add(&log);
        ASSERT_EQ(story.run().kind, run::Outcome::Kind::Completed);
        const SimState& s = story.state();
        const chart::PlanTrace t = log.trace();

        int stops = 0;
        for (int i = 2; i <= s.timingPointCount; ++i)
            stops += s.timetable[i].kind == TimingPointKind::Stop ? 1 : 0;
        ASSERT_EQ(static_cast<int>(t.sections.size()), stops);
        const RouteQueries route(s);
        double driven = 0, planned = 0;
        for (const chart::SectionEnergy& e : t.sections) {
            SCOPED_TRACE("section from mile " + std::to_string(e.from));
            ASSERT_GE(e.plannedKwh, 0) << "every section planned";
            driven += e.drivenKwh;
            planned += e.plannedKwh;
        }
        // The eco drive re-plans at signals, so a section can take more than
        // its departure plan; over the run it comes close.
        if (c.eco) {
            EXPECT_NEAR(driven / planned, 1.0, 0.10);
        }
        ASSERT_FALSE(t.speeds.empty());
        for (const std::vector<chart::PlanPoint>& run : t.speeds) {
            ASSERT_GE(run.size(), 2u);
            for (const chart::PlanPoint& p : run) {
                ASSERT_LE(p.speed, route.limitAt(p.position) + 0.5) << "at mile " << p.position;
                ASSERT_GE(p.speed, 0);
            }
        }
    }
}

} // namespace
} // namespace vk
