/*
 * Advances the simulated clock and turns the gap between it and a booked time into lateness in
 * minutes, negative when early. Both record functions store lateness before updateTimingText words
 * it.
 */
#include "operations/Timekeeping.h"

#include <cmath>
#include <cstdio>

#include "core/Rounding.h"

namespace vk {

void advanceClock(SimState& state) {
    const int s = state.effectiveClockRate;
    state.simClock += s;
    // A loop, not one carry: cutting a stop short advances several minutes at once.
    int seconds = state.clockSeconds + s;
    int minutes = state.clockMinutes;
    int hours = state.clockHours;
    // From 10:59:50 with a rate of 150, 200 seconds take three turns and give 11:02:20.
    while (seconds > 59) {
        seconds -= 60;
        minutes += 1;
        if (minutes > 59) {
            minutes -= 60;
            hours += 1;
            if (hours > 23) hours = 0;
        }
    }
    state.clockSeconds = static_cast<Int16>(seconds);
    state.clockMinutes = static_cast<Int16>(minutes);
    state.clockHours = static_cast<Int16>(hours);
}

void recordArrival(SimState& state, Real bookedTime) {
    state.lateness = (state.simClock - bookedTime) / 60;
    updateTimingText(state);
}

void recordDeparture(SimState& state) {
    const TimingPoint& stop = state.timetable[state.currentStopIndex];
    const Real bookedDeparture = stop.time + stop.dwell;
    state.lateness = (state.simClock - bookedDeparture) / 60;
    // Kept apart because the next recordArrival overwrites lateness.
    state.departureLateness = state.lateness;
    updateTimingText(state);
}

void updateTimingText(SimState& state) {
    const Real minutes = std::fabs(state.lateness);
    if (!(minutes >= 0.1)) { // below 0.1, or not a number at all
        state.timingText = "on time        ";
        return;
    }
    // Five characters of number and ten of wording match the padded "on time" at 15, so 90 seconds
    // early reads "  1.5 min early".
    FixedText<32> text = fixedPointText(minutes, 5, 1).view();
    text += state.lateness < 0 ? " min early" : " min late ";
    state.timingText = text.view();
}

} // namespace vk
