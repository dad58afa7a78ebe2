/*
 * Answers questions about the line at or ahead of a mile by walking the route tables afresh on
 * each call. A visitor either overwrites a running answer until an entry lies too far ahead, or
 * stops at the first entry that fits. Those early stops rely on positions rising with the index.
 * Nothing is written to the route state, so the run's cursors stay put.
 */
#include "route/RouteQueries.h"

namespace vk {

int RouteQueries::lineSpeedAt(Real mile) const {
    int speed = terminusLineSpeed;
    walkTable(r_.lineSpeedTable, false, [&](int, const LineSpeedEntry& e) {
        // A board exactly at mile already counts, so nextLineSpeedAfter passes it over; the two
        // comparisons must change together.
        if (e.position > mile) return false;
        speed = e.speed;
        return true;
    });
    return speed;
}

int RouteQueries::nextLineSpeedAfter(Real mile) const {
    int found = 0;
    walkTable(r_.lineSpeedTable, false, [&](int i, const LineSpeedEntry& e) {
        if (e.position <= mile) return true;
        found = i;
        return false;
    });
    return found;
}

Int16 RouteQueries::gradientAt(Real mile) const {
    Int16 gradient = 0;
    walkTable(r_.gradientTable, true, [&](int, const GradientEntry& e) {
        // A change exactly at mile is not yet in force, and nextGradientAfter still returns it.
        if (!(mile > e.position)) return false;
        gradient = e.gradient;
        return true;
    });
    return gradient;
}

int RouteQueries::nextGradientAfter(Real mile) const {
    int found = 0;
    walkTable(r_.gradientTable, true, [&](int i, const GradientEntry& e) {
        if (mile > e.position) return true;
        found = i;
        return false;
    });
    return found;
}

int RouteQueries::nextSignalAfter(Real mile) const {
    int found = 0;
    walkTable(r_.signalTable, false, [&](int i, const SignalEntry& e) {
        if (e.position < mile) return true;
        found = i;
        return false;
    });
    return found;
}

int RouteQueries::signalAfter(int index) const {
    int found = 0;
    walkTable(r_.signalTable, index + 1, false, [&](int i, const SignalEntry&) {
        found = i;
        return false;
    });
    return found;
}

int RouteQueries::slackSpeedAt(Real mile) const {
    int speed = 0;
    walkTable(r_.slackTable, false, [&](int, const SlackEntry& e) {
        if (e.position >= beyondRoutePos) return false;
        // A slack at 10.0 of length 0.5 holds from 10.0 to just short of 10.5; where two overlap,
        // the later entry wins.
        if (e.position <= mile && mile < e.position + e.length) speed = e.speed;
        return true;
    });
    return speed;
}

int RouteQueries::nextSlackAfter(Real mile) const {
    int found = 0;
    walkTable(r_.slackTable, false, [&](int i, const SlackEntry& e) {
        if (e.position >= beyondRoutePos) return false;
        if (e.position <= mile) return true;
        found = i;
        return false;
    });
    return found;
}

int RouteQueries::limitAt(Real mile) const {
    const int line = lineSpeedAt(mile);
    const int slack = slackSpeedAt(mile);
    // The zero test keeps "no slack" from winning as the lower speed.
    return slack != 0 && slack < line ? slack : line;
}

int RouteQueries::nextStopAfter(Real mile) const {
    for (int i = 1; i <= r_.timingPointCount && i <= Timetable::capacity; ++i) {
        const TimingPoint& t = r_.timetable[i];
        // At mile 27.48 in service 1 this passes over point 7 and returns point 8, at 31.86.
        if (t.kind == TimingPointKind::Stop && t.position > mile) return i;
    }
    return 0;
}

} // namespace vk
