#include "route/Services.h"

#include <array>
#include <span>
#include <string_view>

#include "core/StateCodes.h"
#include "route/RouteTables.h"

namespace vk {

namespace {

using TP = TimingPointKind;

struct TimingRow {
    int locationIndex;
    Real position; // miles, that of the location
    int hours, minutes, seconds;
    Code8 kind;
    int dwell; // Stop: seconds of booked dwell; otherwise minutes of allowance
};

// 1D13, 04.09 Kings Cross - Leeds (parcels; calls at Stevenage and Hitchin).
constexpr std::array<TimingRow, 12> service1{{
    {1, 0.00, 4, 9, 0, TP::Stop, 0},         // Kings Cross
    {7, 2.43, 4, 14, 30, TP::Pass, 0},       // Finsbury Park
    {11, 4.91, 4, 17, 0, TP::Pass, 0},       // Alexandra Palace
    {22, 12.66, 4, 24, 30, TP::Pass, 0},     // Potters Bar
    {28, 20.24, 4, 30, 30, TP::Pass, 0},     // Welwyn Garden City
    {34, 23.73, 4, 33, 30, TP::Pass, 0},     // Woolmer Green
    {37, 27.48, 4, 37, 0, TP::Stop, 120},    // Stevenage
    {38, 31.86, 4, 54, 30, TP::Stop, 30},    // Hitchin
    {45, 44.04, 5, 4, 30, TP::Pass, 0},      // Sandy
    {51, 58.72, 5, 14, 30, TP::Pass, 0},     // Huntingdon
    {60, 74.91, 5, 31, 0, TP::Allowance, 5}, // Fletton Jn
    {62, 76.27, 5, 34, 30, TP::Stop, 150},   // Peterborough
}};

// 1N22, 15.33 Kings Cross - Newcastle (non-stop to Peterborough).
constexpr std::array<TimingRow, 11> service2{{
    {1, 0.00, 15, 33, 0, TP::Stop, 0},      // Kings Cross
    {7, 2.43, 15, 38, 0, TP::Pass, 0},      // Finsbury Park
    {11, 4.91, 15, 40, 0, TP::Pass, 0},     // Alexandra Palace
    {22, 12.66, 15, 46, 0, TP::Pass, 0},    // Potters Bar
    {28, 20.24, 15, 51, 0, TP::Pass, 0},    // Welwyn Garden City
    {34, 23.73, 15, 53, 0, TP::Pass, 0},    // Woolmer Green
    {37, 27.48, 15, 56, 0, TP::Pass, 0},    // Stevenage
    {38, 31.86, 15, 59, 0, TP::Pass, 0},    // Hitchin
    {45, 44.04, 16, 7, 30, TP::Pass, 0},    // Sandy
    {51, 58.72, 16, 17, 30, TP::Pass, 0},   // Huntingdon
    {62, 76.27, 16, 31, 30, TP::Stop, 150}, // Peterborough
}};

// 1N00, 06.50 Kings Cross - Newcastle (calls at Stevenage).
constexpr std::array<TimingRow, 12> service3{{
    {1, 0.00, 6, 50, 0, TP::Stop, 0},      // Kings Cross
    {7, 2.43, 6, 54, 0, TP::Pass, 0},      // Finsbury Park
    {11, 4.91, 6, 56, 0, TP::Pass, 0},     // Alexandra Palace
    {22, 12.66, 7, 1, 0, TP::Pass, 0},     // Potters Bar
    {28, 20.24, 7, 5, 30, TP::Pass, 0},    // Welwyn Garden City
    {34, 23.73, 7, 7, 30, TP::Pass, 0},    // Woolmer Green
    {37, 27.48, 7, 10, 30, TP::Stop, 90},  // Stevenage
    {38, 31.86, 7, 16, 0, TP::Pass, 0},    // Hitchin
    {45, 44.04, 7, 22, 0, TP::Pass, 0},    // Sandy
    {51, 58.72, 7, 29, 0, TP::Pass, 0},    // Huntingdon
    {55, 68.88, 7, 34, 30, TP::Pass, 0},   // Holme Jn
    {62, 76.27, 7, 40, 30, TP::Stop, 150}, // Peterborough
}};

// 1S21, 11.00 Kings Cross - Edinburgh (non-stop to Peterborough).
constexpr std::array<TimingRow, 12> service4{{
    {1, 0.00, 11, 0, 0, TP::Stop, 0},      // Kings Cross
    {7, 2.43, 11, 4, 0, TP::Pass, 0},      // Finsbury Park
    {11, 4.91, 11, 6, 0, TP::Pass, 0},     // Alexandra Palace
    {22, 12.66, 11, 11, 0, TP::Pass, 0},   // Potters Bar
    {28, 20.24, 11, 15, 30, TP::Pass, 0},  // Welwyn Garden City
    {34, 23.73, 11, 17, 30, TP::Pass, 0},  // Woolmer Green
    {37, 27.48, 11, 19, 30, TP::Pass, 0},  // Stevenage
    {38, 31.86, 11, 21, 30, TP::Pass, 0},  // Hitchin
    {45, 44.04, 11, 27, 30, TP::Pass, 0},  // Sandy
    {51, 58.72, 11, 34, 30, TP::Pass, 0},  // Huntingdon
    {55, 68.88, 11, 40, 0, TP::Pass, 0},   // Holme Jn
    {62, 76.27, 11, 46, 0, TP::Stop, 150}, // Peterborough
}};

constexpr int stockNotSet = -1; // the service leaves stockType as it was

struct ServiceRow {
    std::string_view headcode;
    std::string_view title;
    std::span<const TimingRow> points;
    int nextStopIndex;
    int startHours, startMinutes, startSeconds; // two minutes before departure
    int coachCount;
    int stockType;
    Real trainLength; // miles
    Code8 bookedLocoType;
};

constexpr std::array<ServiceRow, 4> services{{
    {"1D13", "04.09 Kings Cross - Leeds", service1, 7, 4, 7, 0, 5, stock::Mk2, 0.09, 16},
    {"1N22", "15.33 Kings Cross - Newcastle", service2, 11, 15, 31, 0, 8, stock::Mk2, 0.11, 16},
    {"1N00", "06.50 Kings Cross - Newcastle", service3, 7, 6, 48, 0, 8, stockNotSet, 0.14, 24},
    {"1S21", "11.00 Kings Cross - Edinburgh", service4, 12, 10, 58, 0, 8, stock::Mk2, 0.14, 24},
}};

// Service 1 runs through Hitchin by the platform line: cautions expected on
// the approach and the junction indicators set for the turnout.
void setHitchinPlatformRoute(SimState& state) {
    state.signalTable[43].cautionChance = 99;
    state.signalTable[44].worsenChance = 99;
    state.signalTable[45].worsenChance = 99;
    state.signalTable[45].routeIndicator = 1;
    state.signalTable[46].routeIndicator = 2;
}

// The other services take the fast line: the 40 mph for the platform line
// does not apply to them.
void removeHitchinPlatformSpeed(SimState& state) {
    state.lineSpeedTable[8].position = 0;
    state.lineSpeedTable[9].position = 0;
}

} // namespace

bool addTimingPoint(SimState& state, Real position, int locationIndex, int hours, int minutes,
                    int seconds, Code8 kind, int dwell) {
    const int i = state.nextTimingIndex + 1;
    if (!Timetable::inRange(i)) return false;
    TimingPoint& p = state.timetable[i];
    p.position = position;
    p.locationIndex = static_cast<Int16>(locationIndex);
    p.time = hours * 3600.0 + minutes * 60.0 + seconds;
    p.kind = kind;
    p.dwell = static_cast<Int16>(dwell);
    state.nextTimingIndex = static_cast<Int16>(i);

    if (LocationTable::inRange(locationIndex)) {
        Code8& locationKind = state.locationTable[locationIndex].kind;
        if (locationKind == LocationKind::Station) {
            if (kind == TimingPointKind::Stop) locationKind = LocationKind::StopStation;
            if (kind == TimingPointKind::Pass) locationKind = LocationKind::TimedStation;
        }
    }
    return true;
}

void loadService(SimState& state, int n) {
    if (n < 1 || n > static_cast<int>(services.size())) return;
    const ServiceRow& service = services[static_cast<std::size_t>(n - 1)];

    state.nextTimingIndex = 0;
    for (const TimingRow& row : service.points)
        addTimingPoint(state, row.position, row.locationIndex, row.hours, row.minutes, row.seconds,
                       row.kind, row.dwell);

    state.currentStopIndex = 1;
    state.nextStopIndex = static_cast<Int16>(service.nextStopIndex);
    state.timingPointCount = static_cast<Int16>(service.points.size());

    if (n == 1)
        setHitchinPlatformRoute(state);
    else
        removeHitchinPlatformSpeed(state);

    state.nextStopPos = state.timetable[state.nextStopIndex].position;
    state.routeEnd = 76.27;

    state.clockHours = static_cast<Int16>(service.startHours);
    state.clockMinutes = static_cast<Int16>(service.startMinutes);
    state.clockSeconds = static_cast<Int16>(service.startSeconds);
    state.simClock = state.timetable[1].time - 120;

    state.nextTimingIndex = 2;
    state.nextTimingPos = state.timetable[2].position;

    state.headcode = service.headcode;
    state.serviceTitle = service.title;
    state.coachCount = static_cast<Int16>(service.coachCount);
    if (service.stockType != stockNotSet) state.stockType = static_cast<Code8>(service.stockType);
    state.trainLength = service.trainLength;
    state.bookedLocoType = service.bookedLocoType;
}

} // namespace vk
