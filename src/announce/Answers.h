#pragma once

#include <optional>
#include <string_view>

#include "core/FixedText.h"
#include "core/SimState.h"

namespace vk::announce {

// What a driver who cannot see the cab may ask at any time.
enum class Question : std::uint8_t {
    Speed,  // the speed, the limit now, the power and brake, the next lower limit ahead
    Signal, // the next signal: aspect, milepost, distance; where the one after is
    Stop,   // the next stop with its booked time and distance, or the wait at this one
    Time,   // the clock, how early or late the train ran at the last timing point
    Again,  // the last announcement once more
};
inline constexpr int QuestionCount = 5;

// "speed", "signal", "stop", "time", "again".
std::string_view questionName(Question q);
std::optional<Question> parseQuestion(std::string_view name);

using AnswerText = FixedText<160>;

// The spoken answer, from a read-only state and the route's tables as the
// cab's dials, panel and route-ahead strip show them. lastAnnouncement is
// the text repeated for Again (empty when nothing was said yet). Distances
// near a point are in yards fine enough to stop by.
AnswerText answer(Question q, const SimState& state, std::string_view lastAnnouncement);

} // namespace vk::announce
