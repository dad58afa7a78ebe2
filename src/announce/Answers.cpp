/*
 * Answers a question put during the run with a short text made from the simulation state as it
 * stands at that moment. A typed or spoken name is turned into a question by a name table, and a
 * single entry point hands the question to the builder for speed, signal, stop or time. The
 * builders read the state through const references and keep nothing between calls, so they may be
 * asked in any order. Repeating the last announcement is the exception: its text comes from the
 * caller.
 */
#include "announce/Answers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "announce/Words.h"
#include "route/RouteQueries.h"

namespace vk::announce {

namespace {

// Indexed by the value of Question, and searched to get that value back, so the order here must
// match the order of the enumerators.
constexpr std::array<std::string_view, QuestionCount> kNames{"speed", "signal", "stop", "time",
                                                             "again"};
constexpr Real limitLookAhead = 4.0; // miles: the route-ahead strip's reach

// Text longer than the buffer is cut by snprintf, not overrun. String views go in as %.*s with an
// int length, since they need not end in a zero.
AnswerText format(const char* pattern, auto... args) {
    char b[AnswerText::capacity() + 1];
    std::snprintf(b, sizeof b, pattern, args...);
    return b;
}

// Far off in tenths of a mile; within three quarters of a mile in yards, to
// ten yards, and to five within two hundred: fine enough to stop at a mark.
FixedText<24> distance(Real miles) {
    char b[24];
    if (miles >= 0.75) {
        // The choice of unit is made before rounding, so 0.75 miles is already spoken as "0.8
        // miles".
        std::snprintf(b, sizeof b, "%.1f miles", std::round(miles * 10) / 10);
    } else {
        const Real yards = std::max<Real>(miles, 0) * 1760;
        const int step = yards < 200 ? 5 : 10;
        // Rounds to the nearest step: 0.1 miles is 176 yards, 35.2 steps of five, spoken as "175
        // yards". A place already passed gives "0 yards".
        std::snprintf(b, sizeof b, "%d yards", static_cast<int>(std::lround(yards / step)) * step);
    }
    return b;
}

FixedText<16> milepost(Real miles) {
    char b[16];
    std::snprintf(b, sizeof b, "%.1f", miles);
    return b;
}

FixedText<12> clockText(Real seconds, bool withSeconds) {
    // Times past midnight wrap: 90000 seconds reads 01:00. Negative times are held at 00:00.
    const long t = static_cast<long>(std::max<Real>(seconds, 0)) % 86400;
    char b[12];
    if (withSeconds)
        std::snprintf(b, sizeof b, "%02ld:%02ld:%02ld", t / 3600, t / 60 % 60, t % 60);
    else
        std::snprintf(b, sizeof b, "%02ld:%02ld", t / 3600, t / 60 % 60);
    return b;
}

// The timing index is used unchecked, so callers pass it through validStop first; the location
// found there is checked here.
std::string_view stopName(const SimState& s, int timingIndex) {
    const int location = s.timetable[timingIndex].locationIndex;
    if (!LocationTable::inRange(location)) return "the next stop";
    return trimmed(s.locationTable[location].name.view());
}

// Timing points count from 1, so an index of 0 means no stop.
bool validStop(const SimState& s, int i) {
    return i >= 1 && i <= s.timingPointCount && Timetable::inRange(i);
}

// The limit the train must keep to: the line's (or a slack's) and never
// above what the locomotive may run at.
int trainLimit(const SimState& s, int lineLimit) {
    // A locomotive maximum of zero or less counts as no cap.
    return s.locoMaxSpeed > 0 ? std::min<int>(lineLimit, s.locoMaxSpeed) : lineLimit;
}

AnswerText speedAnswer(const SimState& s) {
    const RouteQueries route(s);
    // Both sides of the later comparison carry the locomotive's cap: with a 75 mph locomotive, a
    // line dropping from 100 to 90 is no drop and is not mentioned.
    const int now = trainLimit(s, route.limitAt(s.trainPosition));
    AnswerText t = format("Speed %d, limit %d.", static_cast<int>(std::lround(s.trainSpeed)), now);
    // The handles, as the dials show them: keys give nothing to feel.
    if (s.powerNotch > 0) t += format(" Power %d.", s.powerNotch).view();
    if (s.brakeStep > 0) t += format(" Brake %d.", s.brakeStep).view();
    // The first point ahead where the limit drops below today's: a line
    // speed board or a slack, whichever comes first.
    Real at = 0;
    int speed = 0;
    // Finds the nearest lower line limit first; the slack walk below then replaces it if a slack
    // bites sooner. With 90 now, a board for 60 at milepost 12 and a slack of 20 at milepost 11,
    // the answer names the 20.
    walkTable(s.lineSpeedTable, std::max<int>(s.nextLineSpeedIndex, 1), false,
              [&](int, const LineSpeedEntry& e) {
                  if (e.position >= beyondRoutePos || e.position - s.trainPosition > limitLookAhead)
                      return false;
                  if (e.position <= s.trainPosition) return true;
                  const int there = trainLimit(s, route.limitAt(e.position));
                  if (there < now) {
                      at = e.position;
                      speed = there;
                      return false;
                  }
                  return true;
              });
    walkTable(s.slackTable, false, [&](int, const SlackEntry& e) {
        if (e.position >= beyondRoutePos || e.position - s.trainPosition > limitLookAhead)
            return false;
        // A slack at or beyond the drop already found cannot come first. Here at is still 0 when
        // the first walk found nothing.
        if (e.position <= s.trainPosition || (at != 0 && e.position >= at)) return true;
        // A slack never raises the limit: one of 50 on a 40 line counts as 40.
        const int there = trainLimit(s, std::min<int>(e.speed, route.lineSpeedAt(e.position)));
        if (there < now) {
            at = e.position;
            speed = there;
            return false;
        }
        return true;
    });
    // Speed is still 0 when neither walk found a drop, and the sentence is left out.
    if (speed > 0)
        t += format(" Next limit %d at milepost %s, in %s.", speed, milepost(at).c_str(),
                    distance(at - s.trainPosition).c_str())
                 .view();
    return t;
}

AnswerText signalAnswer(const SimState& s) {
    const int i = s.nextSignalIndex;
    // The position is tested as well as the index, because an entry at beyondRoutePos is no real
    // signal to report.
    if (!SignalTable::inRange(i) || s.nextSignalPos <= 0 || s.nextSignalPos >= beyondRoutePos)
        return "No signal ahead.";
    AnswerText t = format("Next signal %s, at milepost %s, in %s.",
                          aspectName(s.signalAspect).data(), milepost(s.nextSignalPos).c_str(),
                          distance(s.nextSignalPos - s.trainPosition).c_str());
    // Just the place of the following signal is given, not its aspect.
    const int after = RouteQueries(s).signalAfter(i);
    if (SignalTable::inRange(after) && s.signalTable[after].position < beyondRoutePos)
        t += format(" The one after at milepost %s.",
                    milepost(s.signalTable[after].position).c_str())
                 .view();
    return t;
}

AnswerText stopAnswer(const SimState& s) {
    // The order of the tests matters: the report at a stop comes before waiting for departure, and
    // both come before the next stop, which would otherwise be announced while the train stands.
    if (s.stopReached && validStop(s, s.currentStopIndex)) {
        const std::string_view name = stopName(s, s.currentStopIndex);
        return format("At %.*s: the inspector's report, press C to continue.",
                      static_cast<int>(name.size()), name.data());
    }
    if (s.departureTime != 0 && validStop(s, s.currentStopIndex)) {
        const std::string_view name = stopName(s, s.currentStopIndex);
        return format("Standing at %.*s. Departure at %s.", static_cast<int>(name.size()),
                      name.data(), clockText(s.departureTime, true).c_str());
    }
    const int i = s.nextStopIndex;
    if (s.quitRequested || !validStop(s, i) || s.nextStopPos <= 0 ||
        s.nextStopPos >= beyondRoutePos)
        return "No more stops.";
    const std::string_view name = stopName(s, i);
    return format("Next stop %.*s, booked %s, in %s.", static_cast<int>(name.size()), name.data(),
                  clockText(s.timetable[i].time, false).c_str(),
                  distance(s.nextStopPos - s.trainPosition).c_str());
}

AnswerText timeAnswer(const SimState& s) {
    AnswerText t = format("The time is %s.", clockText(s.simClock, true).c_str());
    const std::string_view reported = trimmed(s.timingText.view());
    // Left out while there is no timing result to repeat.
    if (!reported.empty())
        t += format(" At the last timing point: %.*s.", static_cast<int>(reported.size()),
                    reported.data())
                 .view();
    const int i = s.nextStopIndex;
    // The same conditions under which stopAnswer names a next stop, so the two answers agree on
    // whether one remains.
    if (!s.quitRequested && validStop(s, i) && s.nextStopPos > 0 &&
        s.nextStopPos < beyondRoutePos) {
        const std::string_view name = stopName(s, i);
        t += format(" Booked at %.*s %s.", static_cast<int>(name.size()), name.data(),
                    clockText(s.timetable[i].time, false).c_str())
                 .view();
    }
    return t;
}

} // namespace

std::string_view questionName(Question q) {
    return kNames[static_cast<std::size_t>(q)];
}

// The match is exact, including case; an unknown name gives an empty optional, not a default
// question.
std::optional<Question> parseQuestion(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<Question>(i);
    return std::nullopt;
}

AnswerText answer(Question q, const SimState& s, std::string_view lastAnnouncement) {
    switch (q) {
    case Question::Speed:
        return speedAnswer(s);
    case Question::Signal:
        return signalAnswer(s);
    case Question::Stop:
        return stopAnswer(s);
    case Question::Time:
        return timeAnswer(s);
    case Question::Again:
        // Again leaves the switch for the code below, which repeats the caller's text or says that
        // there is none.
        break;
    }
    if (lastAnnouncement.empty()) return "Nothing has been announced yet.";
    return lastAnnouncement;
}

} // namespace vk::announce
