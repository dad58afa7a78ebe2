#pragma once

// The whole runs the eco autopilot is judged on: every service and power,
// each from the six start times of scripts/whole-runs.sh.

#include <gtest/gtest.h>

#include <string>

#include "platform/Platform.h"

namespace vk::test {

struct Pair {
    int service;
    int power;
};

inline constexpr TimeOfDay sixStarts[] = {{6, 0, 0, 0},    {9, 13, 27, 0}, {12, 0, 0, 0},
                                          {15, 45, 10, 0}, {21, 7, 33, 0}, {23, 59, 30, 0}};

inline auto everyPair() {
    return ::testing::Values(Pair{1, 1}, Pair{2, 1}, Pair{3, 1}, Pair{3, 2}, Pair{4, 1},
                             Pair{4, 2});
}

inline std::string pairName(const ::testing::TestParamInfo<Pair>& info) {
    return "Service" + std::to_string(info.param.service) + "Power" +
           std::to_string(info.param.power);
}

} // namespace vk::test
