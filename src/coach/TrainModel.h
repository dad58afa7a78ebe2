#pragma once

#include <array>

#include "core/SimState.h"

namespace vk::coach {

// The train as the planner sees it: tractive force per notch and whole
// speed from the game's own traction stage (no wheel slip), resistance, the
// brake's rate, the mass. Built once from the state; nothing per tick.
struct TrainModel {
    static constexpr int maxSpeed = 140; // mph, whole; the tables' last entry
    static constexpr int notches = 6;    // 0..5
    static constexpr int brakeSteps = 6; // 0..5

    std::array<std::array<double, maxSpeed + 1>, notches> force{}; // klbf
    std::array<double, maxSpeed + 1> resistance{};                 // klbf
    std::array<double, maxSpeed + 1> fullBrake{};                  // mph/s at step 5
    double mass = 1;                                               // tonnes
    int topSpeed = 95; // the locomotive's top speed, mph
    double condition = 1;

    // Acceleration in mph/s at speed v (mph, >= 0) with a notch or a brake
    // step (one of them 0) on a gradient of 1 in `gradient` (0 level).
    double acceleration(int notch, int brake, double v, int gradient) const;
    // Tractive force at speed v with a notch, klbf.
    double tractiveForce(int notch, double v) const;
};

// mph/s of gravity along the track on a gradient of 1 in N (rising positive N
// slows the train).
double gravityAcceleration(int gradient);

// The model of the train the state holds (locomotive, condition, formation).
TrainModel trainModelOf(const SimState& state);

} // namespace vk::coach
