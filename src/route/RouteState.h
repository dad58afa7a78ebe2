#pragma once

#include <array>
#include <cstddef>

#include "core/FixedText.h"
#include "core/Types.h"

namespace vk {

// Every lineside table ends with an entry at this position; no train gets there.
inline constexpr Real tableEndPos = 999.99;
// Positions from here on lie beyond the end of the route: the slack builder
// never removes such an entry and the saved game stops its line speeds there.
inline constexpr Real beyondRoutePos = 900.0;

// A fixed-capacity table numbered from 1 (entry 0 is a spare that is never
// part of the table). An index outside 1..capacity refers to that spare, so a
// bad index read from a file can never reach memory past the table's end.
template <typename Entry, std::size_t Capacity> class RouteTable {
public:
    static constexpr int capacity = static_cast<int>(Capacity);

    Entry& operator[](int i) { return entries_[slot(i)]; }
    const Entry& operator[](int i) const { return entries_[slot(i)]; }

    static constexpr bool inRange(int i) { return i >= 1 && i <= capacity; }

private:
    static constexpr std::size_t slot(int i) {
        return inRange(i) ? static_cast<std::size_t>(i) : std::size_t{0};
    }
    std::array<Entry, Capacity + 1> entries_{};
};

// What a location is (the route-ahead strip and the location step act on it).
struct LocationKind {
    enum : Code8 {
        Landmark = 0,
        StopStation = 1,
        TimedStation = 2,
        Station = 3,
        AwsGapEnd = 4,
        AwsGapStart = 5,
        Tunnel = 6,
        Viaduct = 7,
        LevelCrossing = 8,
        LineChange = 9,
        MinorLandmark = 10,
        NeutralSection = 12,
        DarkCrossing = 13,
    };
};

struct LocationEntry {
    Real position = 0; // miles; 0 = disabled (except location 1)
    FixedText<28> name;
    Code8 kind = 0; // LocationKind
    Real value = 0; // tunnel/viaduct length in miles, line number for a line change
};

struct GradientEntry {
    Real position = 0;
    Int16 gradient = 0; // N of 1 in N, + rising, - falling, 0 level
};

struct LineSpeedEntry {
    Real position = 0; // 0 = disabled
    Int16 speed = 0;   // mph
};

struct SignalEntry {
    Real position = 0; // 0 = disabled
    Code8 signalType = 0;
    Code8 routeIndicator = 0; // 0 none, 1 left, 2 right, 3 no indicator; 1-3 approach-released
    Int16 cautionChance = 0;  // percent; 99 = caution expected
    Int16 cautionChanceAfterCaution = 0;
    Int16 worsenChance = 0;
};

struct SlackEntry {
    Real position = 0; // 0 = not imposed today
    Int16 speed = 0;   // mph
    Real length = 0;   // miles
};

using LocationTable = RouteTable<LocationEntry, 150>;
using GradientTable = RouteTable<GradientEntry, 300>;
using LineSpeedTable = RouteTable<LineSpeedEntry, 120>;
using SignalTable = RouteTable<SignalEntry, 300>;
using SlackTable = RouteTable<SlackEntry, 20>;

struct TimingPointKind {
    enum : Code8 { Allowance = 0, Pass = 1, Stop = 2 };
};

struct TimingPoint {
    Real position = 0;       // miles, that of its location
    Int16 locationIndex = 0; // into the location table
    Real time = 0;           // booked time, seconds since midnight
    Code8 kind = 0;          // TimingPointKind
    Int16 dwell = 0;         // Stop: booked dwell in seconds; otherwise allowance in minutes
};

using Timetable = RouteTable<TimingPoint, 31>;

// The five lineside tables with their cursors, the timetable and the service,
// and the allocated locomotive.
struct RouteState {
    LocationTable locationTable;
    GradientTable gradientTable;
    LineSpeedTable lineSpeedTable;
    SignalTable signalTable;
    SlackTable slackTable;

    // Entries used, the sentinel included. The gradient and line-speed counts
    // are only the builders' fill marks: their tables are read up to the sentinel.
    Int16 locationCount = 0;
    Int16 gradientCount = 0;
    Int16 lineSpeedCount = 0;
    Int16 signalCount = 0;
    Int16 slackCount = 0;

    // Cursors: the next entry ahead of the train and its trigger position.
    Int16 nextLocationIndex = 0;
    Real nextLocationPos = 0;
    Int16 nextGradientIndex = 0;
    Real nextGradientPos = 0;
    Int16 nextLineSpeedIndex = 0;
    Real nextLineSpeedPos = 0;
    Int16 nextSignalIndex = 0;
    Real nextSignalPos = 0;
    Int16 nextSlackIndex = 0;
    Real nextSlackPos = 0;

    // Values taken from the tables.
    Int16 nextLineSpeed = 0; // mph: the next change, or a slack being approached
    Code8 nextSignalType = 0;
    FixedText<30> currentLocationName;
    Real currentLocationEnd = 0; // 0 = no location being passed
    Real nextNeutralSectionPos = 0;

    // The service.
    Timetable timetable;
    Int16 timingPointCount = 0;
    FixedText<4> headcode;
    FixedText<30> serviceTitle;
    Int16 currentStopIndex = 0;
    Int16 nextStopIndex = 0;
    Real nextStopPos = 0;
    Real routeEnd = 0;
    Int16 nextTimingIndex = 0;
    Real nextTimingPos = 0;
    Real trainLength = 0; // miles

    // The allocated locomotive.
    FixedText<6> locoNumber;
    FixedText<8> conditionText;
};

} // namespace vk
