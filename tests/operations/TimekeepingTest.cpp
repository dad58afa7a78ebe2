/*
 * Checks how the clock advances and how lateness is worked out and put into words, using plain
 * SimState values without a game around them. Advancing the clock moves both the running seconds
 * and the shown hours, minutes and seconds; arrivals and departures compare the running seconds
 * with booked times, store minutes late and refresh the text.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "operations/Timekeeping.h"
#include "route/RouteState.h"

namespace vk {
namespace {

TEST(TimingText, ExactTextsAndWidths) {
    // The sign appears as the word late or early, not as a minus. The number is padded to five
    // characters and each ending takes ten, so all texts are 15 long.
    const std::pair<Real, std::string_view> rows[] = {
        {0, "on time        "},
        {0.05, "on time        "},
        {-0.05, "on time        "},
        {0.1, "  0.1 min late "},
        {-2.5, "  2.5 min early"},
        {2.5, "  2.5 min late "},
        {12, " 12.0 min late "},
        {-12.04, " 12.0 min early"},
        {8.5, "  8.5 min late "},
        {123.45, "123.5 min late "},
        // Halves away from zero: 15 s, 45 s, 9 s late and 2 min 15 s early.
        {0.25, "  0.3 min late "},
        {0.75, "  0.8 min late "},
        {9.0 / 60, "  0.2 min late "},
        {-2.25, "  2.3 min early"},
    };
    for (const auto& [lateness, text] : rows) {
        SimState s;
        s.lateness = lateness;
        updateTimingText(s);
        EXPECT_EQ(s.timingText.view(), text) << lateness;
    }
}

TEST(TimingText, BothFormsHaveTheSameLength) {
    SimState s;
    s.lateness = 3;
    updateTimingText(s);
    const auto late = s.timingText.size();
    s.lateness = -3;
    updateTimingText(s);
    EXPECT_EQ(s.timingText.size(), late);
    EXPECT_EQ(late, 15u);
}

struct Clock {
    int h, m, sec;
};

// Sets the shown fields and simClock to the same moment, since advanceClock moves both and the
// tests compare both. 23:59:00 becomes 86340.
SimState clockAt(Clock c) {
    SimState s;
    s.clockHours = static_cast<Int16>(c.h);
    s.clockMinutes = static_cast<Int16>(c.m);
    s.clockSeconds = static_cast<Int16>(c.sec);
    s.simClock = c.h * 3600.0 + c.m * 60 + c.sec;
    return s;
}

TEST(ClockAdvance, PastMidnightTheShownHoursWrapButTheClockRunsOn) {
    SimState s = clockAt({23, 59, 0});
    s.effectiveClockRate = 6;
    // Eleven steps of 6 s make 66 s: 86340 + 66 = 86406, shown as 00:00:06. simClock keeps
    // counting past 86400, so differences between times stay right across midnight.
    for (int i = 0; i < 11; ++i)
        advanceClock(s);
    EXPECT_EQ(s.clockHours, 0);
    EXPECT_EQ(s.clockMinutes, 0);
    EXPECT_EQ(s.clockSeconds, 6);
    EXPECT_EQ(s.simClock, 86406.0);
}

TEST(ClockAdvance, CarriesOfOneStep) {
    struct Row {
        Clock from;
        int step;
        Clock to;
    };
    // In the first row 50 + 125 = 175 s carries 2 minutes and leaves 55 s; 58 + 2 = 60 minutes
    // then carries the hour. A single carry of one minute would not be enough.
    const Row rows[] = {
        {{10, 58, 50}, 125, {11, 0, 55}}, // a stop cut short: several minutes at once
        {{4, 7, 0}, 1, {4, 7, 1}},        {{4, 7, 59}, 1, {4, 8, 0}},
        {{4, 59, 58}, 2, {5, 0, 0}},      {{23, 59, 59}, 1, {0, 0, 0}},
        {{12, 0, 0}, 3600, {13, 0, 0}},
    };
    for (const Row& r : rows) {
        SimState s = clockAt(r.from);
        const Real before = s.simClock;
        s.effectiveClockRate = static_cast<Int16>(r.step);
        advanceClock(s);
        EXPECT_EQ(s.clockHours, r.to.h) << r.step;
        EXPECT_EQ(s.clockMinutes, r.to.m) << r.step;
        EXPECT_EQ(s.clockSeconds, r.to.sec) << r.step;
        EXPECT_EQ(s.simClock, before + r.step);
    }
}

TEST(Lateness, ArrivalAgainstTheBookedTime) {
    SimState s;
    s.simClock = 4 * 3600 + 37 * 60 + 150; // 2.5 minutes after 04:37:00
    recordArrival(s, 4 * 3600 + 37 * 60);
    EXPECT_DOUBLE_EQ(s.lateness, 2.5);
    EXPECT_EQ(s.timingText.view(), "  2.5 min late ");
    EXPECT_EQ(s.departureLateness, 0); // only a departure sets it

    // A second arrival replaces both the lateness and the text of the first.
    s.simClock = 4 * 3600 + 36 * 60;
    recordArrival(s, 4 * 3600 + 37 * 60);
    EXPECT_DOUBLE_EQ(s.lateness, -1);
    EXPECT_EQ(s.timingText.view(), "  1.0 min early");
}

TEST(Lateness, DepartureCountsFromTheBookedDeparture) {
    // Booked 04:37:00 with 120 s dwell; arrived 10 minutes late, stood the
    // minimum 30 s and left: 8.5 minutes late, not 10.5.
    SimState s;
    const Real booked = 4 * 3600 + 37 * 60;
    s.timetable[7] = {27.48, 37, booked, TimingPointKind::Stop, 120};
    // recordDeparture finds the booked time and dwell through this index, whereas recordArrival is
    // handed its booked time.
    s.currentStopIndex = 7;
    s.simClock = booked + 600;
    recordArrival(s, booked);
    EXPECT_DOUBLE_EQ(s.lateness, 10);
    s.simClock += 30;
    recordDeparture(s);
    // Booked departure is 04:39:00 and the train leaves at 04:47:30, so 510 s gives 8.5 minutes.
    EXPECT_DOUBLE_EQ(s.lateness, 8.5);
    EXPECT_DOUBLE_EQ(s.departureLateness, 8.5);
    EXPECT_EQ(s.timingText.view(), "  8.5 min late ");
}

} // namespace
} // namespace vk
