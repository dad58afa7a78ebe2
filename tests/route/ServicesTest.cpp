/*
 * Builds the route, loads one of the services 1 to 4 onto it and checks what the load leaves in
 * SimState: names, clock, timetable, station kinds, line speeds and signals. The route has to come
 * first, because loading a service edits entries the route has already placed. Comparing services
 * on the same route shows which edits belong to which service. The timetable's own limit is tested
 * on a bare state without a route.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "route/RouteContent.h"
#include "route/RouteTables.h"
#include "route/Services.h"
#include "support/TestGame.h"

namespace vk {
namespace {

using TP = TimingPointKind;

// A route with service n loaded, ready for checking. The generator is seeded before buildRoute so
// that the random parts of the route repeat. Do not copy a Loaded: s is a reference, and in a copy
// it would still point into the first object's game.
struct Loaded {
    explicit Loaded(int n) {
        t.game.rng.seed(7);
        buildRoute(t.game);
        loadService(t.game.state, n);
    }
    test::TestGame t;
    SimState& s = t.game.state;
};

// Seconds since midnight, the unit of simClock and of the timetable's times: 04:09:00 gives 14940.
Real hms(int h, int m, int sec) {
    return h * 3600.0 + m * 60.0 + sec;
}

TEST(Services, ServiceValues) {
    struct Row {
        int n;
        std::string_view headcode, title;
        int points, nextStop;
        int h, m;
        int coaches;
        Real length;
        int booked;
    };
    const Row rows[] = {
        {1, "1D13", "04.09 Kings Cross - Leeds", 12, 7, 4, 7, 5, 0.09, 16},
        {2, "1N22", "15.33 Kings Cross - Newcastle", 11, 11, 15, 31, 8, 0.11, 16},
        {3, "1N00", "06.50 Kings Cross - Newcastle", 12, 7, 6, 48, 8, 0.14, 24},
        {4, "1S21", "11.00 Kings Cross - Edinburgh", 12, 12, 10, 58, 8, 0.14, 24},
    };
    for (const Row& r : rows) {
        Loaded l(r.n);
        const SimState& s = l.s;
        EXPECT_EQ(s.headcode.view(), r.headcode) << r.n;
        EXPECT_EQ(s.serviceTitle.view(), r.title) << r.n;
        EXPECT_EQ(s.timingPointCount, r.points) << r.n;
        // The index of the first timing point after the start where the train stops. Services 2
        // and 4 stop nowhere on the way, so theirs equals the number of points.
        EXPECT_EQ(s.nextStopIndex, r.nextStop) << r.n;
        EXPECT_EQ(s.timetable[r.nextStop].kind, TP::Stop) << r.n;
        EXPECT_EQ(s.nextStopPos, s.timetable[r.nextStop].position) << r.n;
        EXPECT_EQ(s.currentStopIndex, 1);
        EXPECT_EQ(s.routeEnd, 76.27);
        // The next timing point may be one the train only passes, so it is entry 2 for all four
        // services even where the next stop is entry 12.
        EXPECT_EQ(s.nextTimingIndex, 2);
        EXPECT_EQ(s.nextTimingPos, 2.43);
        EXPECT_EQ(s.coachCount, r.coaches) << r.n;
        EXPECT_EQ(s.trainLength, r.length) << r.n;
        EXPECT_EQ(s.bookedLocoType, r.booked) << r.n;
        // The clock starts two minutes before the booked departure.
        EXPECT_EQ(s.clockHours, r.h) << r.n;
        EXPECT_EQ(s.clockMinutes, r.m) << r.n;
        EXPECT_EQ(s.clockSeconds, 0) << r.n;
        // The time is held twice, as separate hours, minutes and seconds and as one number of
        // seconds; both must agree. Service 1 starts at 04:07:00, which is 14820.
        EXPECT_EQ(s.simClock, hms(r.h, r.m, 0)) << r.n;
        EXPECT_EQ(s.simClock, s.timetable[1].time - 120) << r.n;
    }
}

TEST(Services, StockTypeIsLeftAloneByService3Only) {
    for (int n = 1; n <= 4; ++n) {
        test::TestGame t;
        buildRoute(t.game);
        // Set before loading to a value that no service writes, so a 3 afterwards proves the field
        // was not touched.
        t.state().stockType = 3;
        loadService(t.state(), n);
        EXPECT_EQ(t.state().stockType, n == 3 ? 3 : 1) << n;
    }
}

TEST(Services, EveryTimingPointStandsOnItsLocation) {
    for (int n = 1; n <= 4; ++n) {
        Loaded l(n);
        const SimState& s = l.s;
        EXPECT_EQ(s.timetable[1].locationIndex, 1);
        EXPECT_EQ(s.timetable[2].locationIndex, 7);
        EXPECT_EQ(s.timetable[s.timingPointCount].locationIndex, 62) << n;
        EXPECT_EQ(s.timetable[s.timingPointCount].kind, TP::Stop) << n;
        for (int i = 1; i <= s.timingPointCount; ++i) {
            const TimingPoint& p = s.timetable[i];
            // The timetable keeps its own copy of the position next to the location index. If a
            // location is moved in the route, the timing points on it must follow.
            EXPECT_EQ(p.position, s.locationTable[p.locationIndex].position) << n << ":" << i;
            // Times must rise strictly from point to point. Entry 1 is left out because the one
            // before it is the spare entry 0.
            if (i > 1) {
                EXPECT_GT(p.time, s.timetable[i - 1].time) << n << ":" << i;
            }
        }
    }
}

// Samples of stops, passes and an allowance. For a stop the time is the arrival and the dwell
// follows in seconds: service 1 is due at point 7 at 04:37:00 with 120, so it is booked to leave
// at 04:39:00.
TEST(Services, TimingPointSpotChecks) {
    struct Row {
        int n, index, location;
        Real time;
        Code8 kind;
        int dwell;
    };
    const Row rows[] = {
        {1, 1, 1, hms(4, 9, 0), TP::Stop, 0},         {1, 2, 7, hms(4, 14, 30), TP::Pass, 0},
        {1, 7, 37, hms(4, 37, 0), TP::Stop, 120},     {1, 8, 38, hms(4, 54, 30), TP::Stop, 30},
        {1, 11, 60, hms(5, 31, 0), TP::Allowance, 5}, {1, 12, 62, hms(5, 34, 30), TP::Stop, 150},
        {2, 7, 37, hms(15, 56, 0), TP::Pass, 0},      {2, 9, 45, hms(16, 7, 30), TP::Pass, 0},
        {2, 11, 62, hms(16, 31, 30), TP::Stop, 150},  {3, 7, 37, hms(7, 10, 30), TP::Stop, 90},
        {3, 11, 55, hms(7, 34, 30), TP::Pass, 0},     {3, 12, 62, hms(7, 40, 30), TP::Stop, 150},
        {4, 1, 1, hms(11, 0, 0), TP::Stop, 0},        {4, 10, 51, hms(11, 34, 30), TP::Pass, 0},
        {4, 12, 62, hms(11, 46, 0), TP::Stop, 150},
    };
    for (const Row& r : rows) {
        Loaded l(r.n);
        const TimingPoint& p = l.s.timetable[r.index];
        EXPECT_EQ(p.locationIndex, r.location) << r.n << ":" << r.index;
        EXPECT_EQ(p.time, r.time) << r.n << ":" << r.index;
        EXPECT_EQ(p.kind, r.kind) << r.n << ":" << r.index;
        EXPECT_EQ(p.dwell, r.dwell) << r.n << ":" << r.index;
    }
}

// Adding a timing point also changes its location's kind: a plain station becomes StopStation for
// a stop and TimedStation for a pass. A LineChange location keeps its kind, so its speed change is
// not lost to the timetable.
TEST(Services, StationKindsFollowTheTimetable) {
    Loaded one(1);
    const LocationTable& a = one.s.locationTable;
    EXPECT_EQ(a[37].kind, LocationKind::StopStation); // Stevenage
    EXPECT_EQ(a[38].kind, LocationKind::StopStation); // Hitchin
    EXPECT_EQ(a[62].kind, LocationKind::StopStation); // Peterborough
    EXPECT_EQ(a[7].kind, LocationKind::TimedStation); // Finsbury Park
    EXPECT_EQ(a[14].kind, LocationKind::Station);     // New Southgate, not a timing point
    EXPECT_EQ(a[1].kind, LocationKind::StopStation);  // Kings Cross
    EXPECT_EQ(a[34].kind, LocationKind::LineChange);  // Woolmer Green keeps its kind
    EXPECT_EQ(a[60].kind, LocationKind::LineChange);  // Fletton Jn too

    Loaded two(2);
    const LocationTable& b = two.s.locationTable;
    // Service 1 stops here but service 2 passes, so the same location ends up with another kind.
    EXPECT_EQ(b[37].kind, LocationKind::TimedStation);
    EXPECT_EQ(b[38].kind, LocationKind::TimedStation);
    EXPECT_EQ(b[62].kind, LocationKind::StopStation);

    Loaded three(3);
    EXPECT_EQ(three.s.locationTable[55].kind, LocationKind::LineChange); // Holme Jn
}

TEST(Services, OnlyService1KeepsTheHitchin40) {
    for (int n = 1; n <= 4; ++n) {
        Loaded l(n);
        SimState& s = l.s;
        const bool kept = n == 1;
        // Entries are dropped by setting the position to 0, not by closing the gap, so the numbers
        // of later entries stay valid.
        EXPECT_EQ(s.lineSpeedTable[8].position, kept ? 31.40 : 0.0) << n;
        EXPECT_EQ(s.lineSpeedTable[9].position, kept ? 32.20 : 0.0) << n;
        // Walk the line-speed cursor from Woolmer Green's 125.
        s.nextLineSpeedIndex = 7;
        advanceLineSpeedCursor(s);
        // With entries 8 and 9 disabled, one advance from 7 goes straight to 10 and its 110; for
        // service 1 it stops at 8 with 40.
        EXPECT_EQ(s.nextLineSpeedIndex, kept ? 8 : 10) << n;
        EXPECT_EQ(s.nextLineSpeed, kept ? 40 : 110) << n;
    }
}

TEST(Services, Service1SetsTheHitchinPlatformRoute) {
    Loaded one(1);
    const SignalTable& a = one.s.signalTable;
    EXPECT_EQ(a[43].cautionChance, 99);
    EXPECT_EQ(a[44].worsenChance, 99);
    EXPECT_EQ(a[45].worsenChance, 99);
    EXPECT_EQ(a[45].routeIndicator, 1);
    EXPECT_EQ(a[46].routeIndicator, 2);
    // What the changes leave alone.
    EXPECT_EQ(a[44].cautionChance, 10);
    EXPECT_EQ(a[44].cautionChanceAfterCaution, 99);
    EXPECT_EQ(a[44].routeIndicator, 0);

    for (int n = 2; n <= 4; ++n) {
        Loaded l(n);
        const SignalTable& b = l.s.signalTable;
        // The values of the plain route. They show that the 99s and route indicators above come
        // from loading service 1.
        EXPECT_EQ(b[43].cautionChance, 10) << n;
        EXPECT_EQ(b[44].worsenChance, 50) << n;
        EXPECT_EQ(b[45].worsenChance, 50) << n;
        EXPECT_EQ(b[45].routeIndicator, 0) << n;
        EXPECT_EQ(b[46].routeIndicator, 0) << n;
    }
}

TEST(Services, AddTimingPointRefusesBeyondTheTimetable) {
    SimState s;
    addLocation(s, 0, "Start", LocationKind::StopStation, 0);
    addLocation(s, 3.0, "Halt", LocationKind::Station, 0);
    // While the timetable is being filled, nextTimingIndex is the number of the last entry
    // written, so 0 makes the first call use entry 1.
    s.nextTimingIndex = 0;
    for (int i = 1; i <= Timetable::capacity; ++i)
        ASSERT_TRUE(addTimingPoint(s, 0, 1, 10, 0, i, TP::Pass, 0));
    // Were it accepted, this stop would turn location 2 into a StopStation. The capacity check
    // therefore has to come before the change of kind.
    EXPECT_FALSE(addTimingPoint(s, 3.0, 2, 10, 30, 0, TP::Stop, 60));
    EXPECT_EQ(s.nextTimingIndex, 31);
    EXPECT_EQ(s.locationTable[2].kind, LocationKind::Station); // no side effect either
    EXPECT_EQ(s.timetable[31].time, hms(10, 0, 31));
}

// Tries the numbers just outside 1 to 4. The 31.40 still in place shows that an unknown number is
// not treated like services 2 to 4, which clear that entry.
TEST(Services, AnUnknownServiceChangesNothing) {
    test::TestGame t;
    buildRoute(t.game);
    loadService(t.state(), 5);
    loadService(t.state(), 0);
    EXPECT_EQ(t.state().timingPointCount, 0);
    EXPECT_EQ(t.state().simClock, 0);
    EXPECT_EQ(t.state().lineSpeedTable[8].position, 31.40);
}

} // namespace
} // namespace vk
