/*
 * Holds the route from Kings Cross to Peterborough as constant tables and copies them into the
 * simulation state. buildRoute empties the state's tables, adds the rows in order and points a
 * cursor for each at the first thing ahead of a train standing at mile 0. Entries count from 1,
 * and the five tables added to the state close with a row at tableEndPos. Some cursors are
 * literals that repeat a first row, while others are read back from the filled table and must come
 * after it. A row that cannot be stored ends the program.
 */
#include "route/RouteContent.h"

#include <array>
#include <string>
#include <string_view>

#include "route/RouteQueries.h"
#include "route/RouteTables.h"

namespace vk {

namespace {

using K = LocationKind;

// Rows are in order of position. In the table below, value is nonzero only for tunnels, the
// viaduct and some line changes; what it means goes with the kind, so a row whose kind changes
// needs its value looked at too.
struct LocationRow {
    Real position;
    std::string_view name;
    Code8 kind;
    Real value;
};

// Kings Cross to Peterborough, northbound. Miles from Kings Cross. Timing
// points, services and saved games refer to these rows by number, so the
// order is fixed. A neutral section is named with one space.
constexpr std::array<LocationRow, 63> locations{{
    {0.00, "Kings Cross", K::StopStation, 0},              // 1
    {0.18, "Leaving on Fast line", K::LineChange, 1.00},   // 2
    {0.19, "Gasworks Tunnel", K::Tunnel, 0.30},            // 3
    {0.66, "Belle Isle", K::Landmark, 0},                  // 4
    {0.73, "Copenhagen Tunnel", K::Tunnel, 0.33},          // 5
    {1.41, "Holloway Bank", K::MinorLandmark, 0},          // 6
    {2.43, "Finsbury Park", K::Station, 0},                // 7
    {3.33, "Harringay", K::Station, 0},                    // 8
    {3.60, "Ferme Park", K::MinorLandmark, 0},             // 9
    {3.91, "Hornsey", K::Station, 0},                      // 10
    {4.91, "Alexandra Palace", K::Station, 0},             // 11
    {5.10, " ", K::NeutralSection, 0},                     // 12
    {5.43, "Wood Green Tunnel", K::Tunnel, 0.40},          // 13
    {6.38, "New Southgate", K::Station, 0},                // 14
    {7.44, "Cemetery Tunnel", K::Tunnel, 0.35},            // 15
    {8.30, "Oakleigh Park", K::Station, 0},                // 16
    {9.08, "New Barnet", K::Station, 0},                   // 17
    {10.18, "Hadley Wood S Tunnel", K::Tunnel, 0.22},      // 18
    {10.46, "Hadley Wood", K::Station, 0},                 // 19
    {10.66, "Hadley Wood N Tunnel", K::Tunnel, 0.13},      // 20
    {11.23, "Potters Bar Tunnel", K::Tunnel, 0.75},        // 21
    {12.66, "Potters Bar", K::Station, 0},                 // 22
    {13.18, " ", K::NeutralSection, 0},                    // 23
    {14.40, "Brookmans Park", K::Station, 0},              // 24
    {15.49, "Welham Green", K::Station, 0},                // 25
    {17.61, "Hatfield", K::Station, 0},                    // 26
    {19.28, " ", K::NeutralSection, 0},                    // 27
    {20.24, "Welwyn Garden City", K::Station, 0},          // 28
    {21.20, "Slow line ends", K::LineChange, 0},           // 29
    {21.30, "Welwyn Viaduct", K::Viaduct, 0.26},           // 30
    {21.86, "Welwyn North", K::Station, 0},                // 31
    {22.05, "Welwyn South Tunnel", K::Tunnel, 0.25},       // 32
    {22.46, "Welwyn North Tunnel", K::Tunnel, 0.60},       // 33
    {23.73, "Woolmer Green", K::LineChange, 1.00},         // 34
    {24.91, "Knebworth", K::Station, 0},                   // 35
    {26.66, "Langley Jn", K::Landmark, 0},                 // 36
    {27.48, "Stevenage", K::Station, 0},                   // 37
    {31.86, "Hitchin", K::Station, 0},                     // 38
    {32.50, " ", K::NeutralSection, 0},                    // 39
    {35.54, "Three Counties", K::Landmark, 0},             // 40
    {36.91, "Arlesey", K::Station, 0},                     // 41
    {39.34, "East Road L C", K::LevelCrossing, 0},         // 42
    {39.99, "Holme Green L C", K::LevelCrossing, 0},       // 43
    {41.10, "Biggleswade", K::Station, 0},                 // 44
    {44.04, "Sandy", K::Station, 0},                       // 45
    {46.29, "Everton L C", K::LevelCrossing, 0},           // 46
    {47.39, "Tempsford L C", K::LevelCrossing, 0},         // 47
    {49.79, "Little Barford CEGB", K::Landmark, 0},        // 48
    {51.61, "St Neots", K::Station, 0},                    // 49
    {55.81, "Offord L C", K::LevelCrossing, 0},            // 50
    {58.72, "Huntingdon", K::Station, 0},                  // 51
    {61.91, "Leys Summit", K::Landmark, 0},                // 52
    {67.29, "Connington South", K::Landmark, 0},           // 53
    {68.26, "Connington L C", K::LevelCrossing, 0},        // 54
    {68.88, "Holme Jn", K::LineChange, 0},                 // 55
    {68.91, " ", K::NeutralSection, 0},                    // 56
    {69.24, "Holme L C", K::LevelCrossing, 0},             // 57
    {69.94, "Holme Lode L C", K::LevelCrossing, 0},        // 58
    {72.70, "Yaxley", K::Landmark, 0},                     // 59
    {74.91, "Fletton Jn", K::LineChange, 1.00},            // 60
    {76.03, "Crossing to Slow line", K::LineChange, 2.00}, // 61
    {76.27, "Peterborough", K::Station, 0},                // 62
    {tableEndPos, " ", K::Landmark, 0},                    // 63
}};

// A row holds from its position until the next one: 200 at 4.78 is a climb of 1 in 200 up to
// 12.68, where -342 starts a fall. Level is written as 0, not as a very large N, so anything that
// divides by the gradient has to deal with 0 first.
struct GradientRow {
    Real position;
    Int16 gradient; // 1 in N: + up (rising northbound), - down, 0 level
};

// The size is written out, so an added row must raise it. If it were larger than the list, the
// spare rows would be zeroed and follow the closing row with position 0, out of order.
constexpr std::array<GradientRow, 39> gradients{{
    {0.24, 107},      // 1
    {1.60, 0},        // 2
    {2.41, 445},      // 3
    {3.40, -285},     // 4
    {4.78, 200},      // 5
    {12.68, -342},    // 6
    {18.48, 200},     // 7
    {21.05, 0},       // 8
    {22.39, 200},     // 9
    {23.40, -500},    // 10
    {27.36, 330},     // 11
    {28.59, -200},    // 12
    {33.49, -264},    // 13
    {34.68, -400},    // 14
    {37.12, 264},     // 15
    {38.49, -330},    // 16
    {41.28, -880},    // 17
    {43.19, 786},     // 18
    {44.46, -264},    // 19
    {45.77, 0},       // 20
    {48.11, 330},     // 21
    {49.23, -200},    // 22
    {50.57, 330},     // 23
    {51.93, -200},    // 24
    {53.20, -579},    // 25
    {55.93, 440},     // 26
    {57.06, 0},       // 27
    {58.84, 200},     // 28
    {61.88, 0},       // 29
    {62.62, -200},    // 30
    {67.31, 0},       // 31
    {71.51, 200},     // 32
    {72.60, 0},       // 33
    {74.12, -605},    // 34
    {75.39, 100},     // 35
    {75.80, -237},    // 36
    {76.20, 270},     // 37
    {77.15, 0},       // 38
    {tableEndPos, 0}, // 39
}};

// A limit lasts until the next row's position: a train at 7 miles is under row 5 (100 mph) and
// meets row 6 (115 mph) at 8.30. The stretch before row 1 has no row; buildRoute sets its limit
// directly.
struct LineSpeedRow {
    Real position;
    Int16 speed; // mph from here on
};

// Rows 8 and 9 are the 40 mph through Hitchin's platform line; only the
// service that takes that line keeps them.
constexpr std::array<LineSpeedRow, 16> lineSpeeds{{
    {0.24, 45},         // 1
    {0.73, 65},         // 2
    {1.60, 80},         // 3
    {4.97, 95},         // 4
    {6.35, 100},        // 5
    {8.30, 115},        // 6
    {23.73, 125},       // 7
    {31.40, 40},        // 8
    {32.20, 125},       // 9
    {55.40, 110},       // 10
    {55.94, 125},       // 11
    {69.94, 105},       // 12
    {72.63, 115},       // 13
    {76.01, 30},        // 14
    {76.46, 25},        // 15
    {tableEndPos, 125}, // 16
}};

// Signal positions, ten to a line (signal 1 is the Kings Cross starter).
// clang-format off
constexpr std::array<Real, 99> signalPositions{
    0.01,  0.72,  1.32,  1.85,  2.38,  3.02,  3.59,  4.14,  4.70,  4.92,  // 1-10
    5.41,  6.37,  7.33,  7.82,  8.46,  9.09,  9.90,  10.61, 11.18, 12.05, // 11-20
    12.68, 13.57, 14.45, 15.25, 16.05, 16.86, 17.66, 18.53, 19.40, 20.29, // 21-30
    21.10, 21.61, 22.40, 23.16, 23.63, 24.34, 25.01, 25.84, 26.68, 27.53, // 31-40
    28.27, 29.01, 29.75, 30.59, 31.21, 31.93, 32.77, 33.61, 34.44, 35.28, // 41-50
    36.12, 37.01, 37.82, 38.63, 39.44, 40.32, 41.20, 41.95, 42.74, 43.49, // 51-60
    44.39, 45.29, 46.19, 46.91, 47.86, 48.80, 49.74, 50.42, 51.10, 51.85, // 61-70
    52.81, 53.77, 54.74, 55.71, 56.48, 57.25, 58.02, 58.77, 59.66, 60.59, // 71-80
    61.52, 62.48, 63.43, 64.38, 65.31, 66.24, 67.19, 67.98, 68.78, 69.61, // 81-90
    70.47, 71.33, 72.19, 73.08, 73.95, 74.91, 75.87, 76.30,               // 91-98
    tableEndPos,                                                          // 99
};
// clang-format on

// Signals that are not plain always-clear colour lights (type 0, no route
// indicator, all chances 0).
struct SignalRow {
    // Counted from 1 in the order of signalPositions, so 23 is the signal at 14.45 miles. Putting
    // a position in or taking one out shifts the signals after it, and the numbers here must shift
    // with them.
    int number;
    Code8 signalType;
    // Nonzero only for signals 97 and 98, the last two before the closing entry.
    Code8 routeIndicator;
    // The three chances lie between 0 and 99 in this table.
    Int16 cautionChance;
    Int16 cautionChanceAfterCaution;
    Int16 worsenChance;
};

// Looked up by number, so the order of rows does not matter. If a number stood here twice, the
// later row would win, because the search in buildRoute runs on to the end.
constexpr std::array<SignalRow, 15> nonDefaultSignals{{
    {1, 5, 0, 0, 0, 0}, // Kings Cross starter: cannot show double yellow
    {23, 0, 0, 30, 0, 0},
    {24, 0, 0, 0, 50, 30},
    {25, 0, 0, 0, 50, 30},
    {26, 0, 0, 0, 20, 0},
    {43, 0, 0, 10, 0, 0},
    {44, 0, 0, 10, 99, 50},
    {45, 0, 0, 10, 99, 50},
    {89, 0, 0, 0, 99, 99},
    {90, 0, 0, 0, 50, 0},
    {91, 0, 0, 0, 20, 0},
    {95, 0, 0, 99, 0, 0},
    {96, 0, 0, 0, 99, 99},
    {97, 0, 1, 50, 99, 99},
    {98, 0, 2, 50, 0, 0},
}};

// The speed given here is not necessarily the one the driver meets, so code that needs the day's
// figure must take it from the state and not from this table.
struct SlackRow {
    Real position;
    Int16 nominalSpeed; // mph, before the day's randomising
};

// Three slacks and the closing row. The closing row passes through addSlack like the others.
constexpr std::array<SlackRow, 4> slacks{{
    {21.20, 50},        // 1
    {40.06, 40},        // 2
    {52.05, 60},        // 3
    {tableEndPos, 125}, // 4
}};

// A table that does not hold its content leaves the program unable to run.
void require(Game& game, bool stored, std::string_view table) {
    // Wrapped around each add call, so the first row that does not fit stops the build and no
    // later row is added after a gap.
    if (stored) return;
    // The table's name is made a string because a string and a string_view cannot be joined with +
    // directly.
    game.platform.textLine("Route table full: " + std::string(table));
    game.platform.exitProgram(routeTableFullExitCode);
}

} // namespace

// Works in the order reset, fill, point. With the counts at zero the first row added becomes entry
// 1, which the cursor indexes set below rely on. Call it before anything reads the route from the
// state, and expect it to put all the cursors back to the start of the line.
void buildRoute(Game& game) {
    SimState& state = game.state;
    // Every table is built from index 1.
    state.locationCount = 0;
    state.gradientCount = 0;
    state.lineSpeedCount = 0;
    state.signalCount = 0;
    state.slackCount = 0;

    // Repeats the position of location 2, "Leaving on Fast line". The train starts at location 1,
    // so the cursor begins one further on than those of the other tables. Changing either of the
    // first two rows means changing these lines as well.
    state.nextLocationPos = 0.18;
    state.nextLocationIndex = 2;
    state.currentLocationName = "Kings Cross";
    // Ends short of the next location at 0.18, so the starting place and the one after it do not
    // overlap.
    state.currentLocationEnd = 0.1;
    for (const LocationRow& row : locations)
        require(game, addLocation(state, row.position, row.name, row.kind, row.value), "locations");
    // Looks through the locations, so it has to follow the loop that adds them. In this table the
    // first neutral section is row 12, at 5.10 miles.
    state.nextNeutralSectionPos = nextNeutralSection(state, 1);

    // The first change takes effect at 0.38 miles, although entry 1 is drawn
    // on the profile at 0.24.
    state.nextGradientPos = 0.38;
    // The index still names entry 1, so its 1 in 107 climb is what begins at 0.38; only the
    // position differs from the table.
    state.nextGradientIndex = 1;
    // Level track until the first change is reached.
    state.currentGradient = 0;
    for (const GradientRow& row : gradients)
        require(game, addGradient(state, row.position, row.gradient), "gradients");

    // 15 mph in the platform at Kings Cross until 0.24 miles.
    state.nextLineSpeedPos = 0.24;
    // Index, position and speed repeat row 1 of the line speeds (0.24 miles, 45 mph). They are not
    // read from the table, so an edit to that row must be made here too.
    state.nextLineSpeedIndex = 1;
    state.nextLineSpeed = 45;
    state.lineSpeed = terminusLineSpeed;
    for (const LineSpeedRow& row : lineSpeeds)
        require(game, addLineSpeed(state, row.position, row.speed), "line speeds");

    // The first signal stands at 0.01 miles, just ahead of the start, so none has been passed yet.
    state.nextSignalIndex = 1;
    // The array counts from 0 and the signals from 1, so i = 22 is signal 23: position 14.45 with
    // a caution chance of 30.
    for (std::size_t i = 0; i < signalPositions.size(); ++i) {
        // Starts as a plain signal and is replaced whole if the table of exceptions has its
        // number. The closing entry, 99, has no exception and stays plain.
        SignalRow row{static_cast<int>(i + 1), 0, 0, 0, 0, 0};
        for (const SignalRow& other : nonDefaultSignals)
            if (other.number == row.number) row = other;
        require(game,
                addSignal(state, signalPositions[i], row.signalType, row.routeIndicator,
                          row.cautionChance, row.cautionChanceAfterCaution, row.worsenChance),
                "signals");
    }
    // Read back from entry 1, so these lines must stay below the loop. With the present tables
    // they give type 5, no route indicator and 0.01 miles, and they follow a change to the starter
    // by themselves.
    state.nextSignalType = state.signalTable[1].signalType;
    state.nextSignalRoute = state.signalTable[1].routeIndicator;
    state.nextSignalPos = state.signalTable[1].position;

    // The cursor starts at the slack at 21.20 miles.
    state.nextSlackIndex = 1;
    state.slacksPassed = 0;
    // Unlike the other add calls, this one is given the whole game and not just its state, since
    // the speed stored is randomised for the day.
    for (const SlackRow& row : slacks)
        require(game, addSlack(game, row.position, row.nominalSpeed), "slacks");
    // Left until last because it works on the slack table and cursor, which must both be complete
    // by then.
    settleSlackCursor(state);
}

} // namespace vk
