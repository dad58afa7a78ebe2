#pragma once

#include <array>

#include "core/Game.h"

namespace vk::coach {

// klbf over a mile in kWh: 4448.2216 N x 1609.344 m / 3.6 MJ.
inline constexpr double kwhPerKlbfMile = 1.988539;
// Diesel used for a kWh at the rail: the rail-to-fuel efficiency of a
// diesel-electric locomotive (engine about 36%, generator and traction
// motors about 85%) and diesel's heating value of 9.94 kWh a litre.
inline constexpr double railEfficiency = 0.30;
inline constexpr double dieselKwhPerLitre = 9.94;

// Energy over a stretch of the run.
struct EnergyTotals {
    double tractionKwh = 0; // positive tractive force times the distance it moved the train
    double brakeKwh = 0;    // the brakes' force times the distance, and what they stop dead
    double fuelLitres() const { return tractionKwh / (railEfficiency * dieselKwhPerLitre); }
    void add(const EnergyTotals& o) {
        tractionKwh += o.tractionKwh;
        brakeKwh += o.brakeKwh;
    }
};

// One section of the run: from a departure (or the start) to the next stop.
struct EnergySection {
    double fromMile = 0;
    double toMile = 0;
    int stopIndex = 0; // timetable index of the stop that ended it; 0 while running
    EnergyTotals totals;
};

// Works out the energy of each tick from the game's own forces, as the
// motion applied them, and keeps the totals per section and for the run.
// It reads the state after each tick and writes nothing.
class EnergyMeter {
public:
    static constexpr int maxSections = 32;

    // The tick just done; call once a tick, after its driving checks.
    void observe(const SimState& state);

    const EnergyTotals& run() const { return run_; }
    // This tick's traction energy and its mean power at the rail, kW.
    double tickTractionKwh() const { return tickTraction_; }
    double tractionKw() const { return tickKw_; }
    int sectionCount() const { return sectionCount_; }
    // 1..sectionCount(); the last is the one under way (or the last ended).
    const EnergySection& section(int i) const {
        return sections_[static_cast<std::size_t>(i < 1 || i > maxSections ? 0 : i - 1)];
    }
    const EnergySection& current() const { return section(sectionCount_); }

private:
    bool started_ = false;
    double lastPosition_ = 0;
    double lastSpeed_ = 0;
    int lastStopIndex_ = 0;
    bool between_ = false; // standing at a stop that ended a section
    double tickTraction_ = 0;
    double tickKw_ = 0;
    EnergyTotals run_;
    std::array<EnergySection, maxSections> sections_{};
    int sectionCount_ = 0;
};

// The meter as a tick observer of the game.
class EnergyObserver : public TickObserver {
public:
    void afterDrivingChecks(const Game& game) override { meter.observe(game.state); }
    EnergyMeter meter;
};

} // namespace vk::coach
