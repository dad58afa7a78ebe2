#include "announce/Mirror.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/TrainStatus.h"
#include "route/RouteQueries.h"

namespace vk::announce {

namespace {

using Line = Mirror::Line;

std::string_view aspectName(int aspect) {
    switch (aspect) {
    case 0:
        return "green";
    case 1:
        return "double yellow";
    case 2:
        return "single yellow";
    default:
        return "red";
    }
}

std::string_view trimmed(std::string_view t) {
    while (!t.empty() && t.back() == ' ')
        t.remove_suffix(1);
    while (!t.empty() && t.front() == ' ')
        t.remove_prefix(1);
    return t;
}

Line format(const char* pattern, auto... args) {
    char b[Line::capacity() + 1];
    std::snprintf(b, sizeof b, pattern, args...);
    return b;
}

// As the announcements say it: miles and tenths far off, yards near.
FixedText<24> distance(Real miles) {
    char b[24];
    if (miles >= 0.75) {
        const Real tenths = std::round(miles * 10) / 10;
        if (tenths == 1.0)
            std::snprintf(b, sizeof b, "1 mile");
        else
            std::snprintf(b, sizeof b, "%.1f miles", tenths);
    } else {
        const int yards = static_cast<int>(std::max<Real>(miles, 0) * 1760);
        const int step = yards >= 100 ? 50 : 10;
        std::snprintf(b, sizeof b, "%d yards", std::max(step, (yards + step / 2) / step * step));
    }
    return b;
}

FixedText<12> clockText(Real seconds, bool withSeconds) {
    const long t = static_cast<long>(std::max<Real>(seconds, 0)) % 86400;
    char b[12];
    if (withSeconds)
        std::snprintf(b, sizeof b, "%02ld:%02ld:%02ld", t / 3600, t / 60 % 60, t % 60);
    else
        std::snprintf(b, sizeof b, "%02ld:%02ld", t / 3600, t / 60 % 60);
    return b;
}

bool validStop(const SimState& s, int i) {
    return i >= 1 && i <= s.timingPointCount && Timetable::inRange(i);
}

std::string_view stopName(const SimState& s, int timingIndex) {
    const int location = s.timetable[timingIndex].locationIndex;
    if (!LocationTable::inRange(location)) return "the next stop";
    return trimmed(s.locationTable[location].name.view());
}

Line speedLine(const SimState& s) {
    int limit = RouteQueries(s).limitAt(s.trainPosition);
    if (s.locoMaxSpeed > 0) limit = std::min<int>(limit, s.locoMaxSpeed);
    Line t = format("Speed %d, limit %d.", static_cast<int>(std::lround(s.trainSpeed)), limit);
    t += format(" Power %d, brake %d.", s.powerNotch, s.brakeStep).view();
    return t;
}

Line signalLine(const SimState& s) {
    if (!SignalTable::inRange(s.nextSignalIndex) || s.nextSignalPos <= 0 ||
        s.nextSignalPos >= beyondRoutePos)
        return "No signal ahead.";
    return format("Next signal %s, at milepost %.1f, in %s.", aspectName(s.signalAspect).data(),
                  s.nextSignalPos, distance(s.nextSignalPos - s.trainPosition).c_str());
}

Line stopLine(const SimState& s) {
    if ((s.stopReached || s.departureTime != 0) && validStop(s, s.currentStopIndex)) {
        const std::string_view name = stopName(s, s.currentStopIndex);
        if (s.departureTime != 0)
            return format("Standing at %.*s. Departure at %s.", static_cast<int>(name.size()),
                          name.data(), clockText(s.departureTime, true).c_str());
        return format("Standing at %.*s.", static_cast<int>(name.size()), name.data());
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

Line timeLine(const SimState& s) {
    Line t = format("The time is %s.", clockText(s.simClock, true).c_str());
    const std::string_view reported = trimmed(s.timingText.view());
    if (!reported.empty())
        t += format(" Running %.*s.", static_cast<int>(reported.size()), reported.data()).view();
    return t;
}

// The status line, then the driver message of the panel as drawn (its
// header, the headcode and title, left out), runs of blanks made one.
Line statusLine(const SimState& s) {
    Line t = "Status: ";
    const std::string_view status = trimmed(trainStatus(s.statusCode).text);
    t += status.empty() ? std::string_view{"none"} : status;
    t += ".";
    std::string_view l1 = trimmed(s.lastMessageLine1Shown.view());
    const std::string_view l2 = trimmed(s.lastMessageLine2Shown.view());
    if (!s.headcode.empty() && l1.substr(0, s.headcode.size()) == s.headcode.view()) l1 = {};
    if (l1.empty() && l2.empty()) return t;
    t += " Message: ";
    bool blank = false;
    for (std::string_view part : {l1, std::string_view{" "}, l2}) {
        for (char c : part) {
            if (c == ' ' && blank) continue;
            blank = c == ' ';
            t += std::string_view{&c, 1};
        }
    }
    return t;
}

} // namespace

std::string_view promptChoices(Prompt prompt) {
    switch (prompt) {
    case Prompt::None:
        return "";
    case Prompt::Cab:
        return "Driving: the cab's keys.";
    case Prompt::Question:
        return "A question: Y for yes, N for no.";
    case Prompt::Service:
        return "Choose a service: keys 1 to 4.";
    case Prompt::Power:
        return "Choose the motive power: keys 1 or 2.";
    case Prompt::Number:
        return "Type a locomotive number, or Enter for the depot's choice.";
    case Prompt::Report:
        return "The inspector's report: C to continue.";
    case Prompt::Message:
        return "A message: the + key to go on.";
    case Prompt::AnyKey:
        return "Any key to go on.";
    case Prompt::Options:
        return "The options: one letter.";
    }
    return "";
}

Mirror composeMirror(const SimState& s, Prompt prompt, bool driving, std::string_view asked) {
    Mirror m;
    m.prompt = promptChoices(prompt);
    if (prompt != Prompt::Cab && prompt != Prompt::None && !asked.empty()) {
        m.prompt += " ";
        m.prompt += trimmed(asked);
    }
    if (!driving) return m;
    m.speed = speedLine(s);
    m.signal = signalLine(s);
    m.stop = stopLine(s);
    m.time = timeLine(s);
    m.status = statusLine(s);
    return m;
}

} // namespace vk::announce
