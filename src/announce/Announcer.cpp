#include "announce/Announcer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "announce/Braking.h"
#include "announce/Words.h"
#include "assessment/Report.h"
#include "core/StateCodes.h"
#include "core/TrainStatus.h"

namespace vk::announce {

namespace {

using Text = FixedText<160>;

constexpr Real sightingDistance = 0.6;   // miles: the lineside view shows the signal
constexpr Real restrictionNotice = 1.6;  // miles: never later than this, ahead of any magnet
constexpr Real lookAhead = 6.0;          // miles of the tables searched each tick
constexpr Real awsSignalMagnet = 0.12;   // miles before the signal
constexpr Real awsLineSpeedMagnet = 1.4; // before a large reduction
constexpr Real awsSlackMagnet = 1.0;     // before a slack
constexpr std::array<int, 6> stopMarks{1000, 500, 200, 100, 50, 20}; // yards

// "MP 12.3" is what the cab shows; spoken as a milepost.
FixedText<16> milepost(Real miles) {
    char b[16];
    std::snprintf(b, sizeof b, "%.1f", miles);
    return b;
}

// A distance as a driver says it: miles and tenths far off, yards near.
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

// The line speed the table gives just before entry j (0 before the first).
int tableSpeedBefore(const SimState& s, int j) {
    for (int k = j - 1; k >= 1; --k)
        if (s.lineSpeedTable[k].position != 0) return s.lineSpeedTable[k].speed;
    return 0;
}

std::string_view stopName(const SimState& s, int timingIndex) {
    return trimmed(s.locationTable[s.timetable[timingIndex].locationIndex].name.view());
}

FixedText<8> clockText(Real seconds) {
    const long t = static_cast<long>(seconds) % 86400;
    char b[8];
    std::snprintf(b, sizeof b, "%02ld:%02ld", t / 3600 % 24, t / 60 % 60);
    return b;
}

// The status line's texts as they should sound.
std::string_view spokenStatus(int code) {
    switch (code) {
    case status::GenFieldChange:
        return "Generator field change";
    case status::HighGenCurrent:
        return "High generator current";
    case status::MaxOutputCurrent:
        return "Maximum output current";
    default:
        return trimmed(trainStatus(code).text);
    }
}

Text format(const char* pattern, auto... args) {
    char b[Text::capacity() + 1];
    std::snprintf(b, sizeof b, pattern, args...);
    return b;
}

// The driver message as drawn: the header line (headcode and title) is not
// read, a second line that carries on the first's sentence joins it with a
// blank, and runs of blanks (figures are padded) become one.
Text messageText(const SimState& s) {
    std::string_view l1 = trimmed(s.lastMessageLine1Shown.view());
    const std::string_view l2 = trimmed(s.lastMessageLine2Shown.view());
    if (!s.headcode.empty() && l1.substr(0, s.headcode.size()) == s.headcode.view()) l1 = {};
    Text joined = l1;
    if (!l1.empty() && !l2.empty()) {
        const bool carriesOn = l2.front() >= 'a' && l2.front() <= 'z';
        joined += carriesOn ? " " : ". ";
    }
    joined += l2;
    Text out;
    bool blank = false;
    for (char c : joined.view()) {
        if (c == ' ' && blank) continue;
        blank = c == ' ';
        const char one[2] = {c, '\0'};
        out += one;
    }
    return out;
}

} // namespace

void Announcer::say(const SimState& s, SpeechKind kind, Subject subject, int index, int detail,
                    std::string_view text) {
    if (count_ == Capacity) {
        ++overflowed_;
        return;
    }
    Announcement& a = made_[count_++];
    a.kind = kind;
    a.subject = subject;
    a.index = index;
    a.detail = detail;
    a.simClock = s.simClock;
    a.position = s.trainPosition;
    a.text = text;
    a.revises = false;
}

void Announcer::start(const SimState& s) {
    started_ = true;
    signalIndex_ = 0;
    lineSpeed_ = s.lineSpeed;
    stopIndex_ = 0;
    reportedStop_ = s.currentStopIndex;
    awsState_ = s.awsState;
    status_ = 0;
}

void Announcer::observe(const SimState& s) {
    if (!started_) start(s);
    // In the order a driver needs them: the warning that wants an answer first.
    aws(s);
    reportHeader(s);
    signals(s);
    restrictions(s);
    stops(s);
    messages(s);
    finalReport(s);
}

void Announcer::aws(const SimState& s) {
    const bool warning = s.awsState == aws::Warning && awsState_ != aws::Warning;
    awsState_ = s.awsState;
    if (!warning) return;
    // Which magnet it was, from where it lay.
    auto near = [&](Real p) { return std::fabs(s.awsMagnetPos - p) < 1e-6; };
    Text t = "AWS warning, press Space.";
    if (near(s.nextSignalPos - awsSignalMagnet))
        t += format(" Signal at milepost %s.", milepost(s.nextSignalPos).c_str()).view();
    else if (near(s.nextSlackPos - awsSlackMagnet))
        t += format(" Speed restriction at milepost %s.", milepost(s.nextSlackPos).c_str()).view();
    else if (near(s.nextLineSpeedPos - awsLineSpeedMagnet))
        t += format(" Speed restriction at milepost %s.", milepost(s.nextLineSpeedPos).c_str())
                 .view();
    say(s, SpeechKind::Aws, Subject::Aws, 0, 0, t.view());
}

void Announcer::signals(const SimState& s) {
    const int i = s.nextSignalIndex;
    const int aspect = s.signalAspect;
    const Real away = s.nextSignalPos - s.trainPosition;
    const Real v = std::max<Real>(s.trainSpeed, 0);
    // Only a restrictive aspect has a braking point to give.
    const bool brakeNow =
        aspect != 0 && v > 1 &&
        away <= brakingDistance(s, v, 0, leastHelpfulGradientAhead(s, s.nextSignalPos)) +
                    reactionDistance(s, v);

    if (i != signalIndex_) {
        signalIndex_ = i;
        signalAspect_ = aspect;
        signalSighted_ = away < sightingDistance;
        signalBrakeSaid_ = brakeNow;
        if (aspect != 0 || signalSighted_) {
            Text t = format("Next signal %s, at milepost %s, in %s.", aspectName(aspect).data(),
                            milepost(s.nextSignalPos).c_str(), distance(away).c_str());
            if (brakeNow) t += " Brake.";
            say(s, SpeechKind::Signal, Subject::SignalAhead, i, aspect, t.view());
        }
        return;
    }
    if (aspect != signalAspect_) {
        const FixedText<16> mp = milepost(s.nextSignalPos);
        const bool better = aspect < signalAspect_;
        signalAspect_ = aspect;
        if (!better) signalBrakeSaid_ = false;
        if (brakeNow && !signalBrakeSaid_) signalBrakeSaid_ = true;
        const Text t = aspect == 0 ? format("Signal at milepost %s cleared to green.", mp.c_str())
                                   : format("Signal at milepost %s now %s.", mp.c_str(),
                                            aspectName(aspect).data());
        say(s, SpeechKind::Signal, Subject::SignalChanged, i, aspect, t.view());
        if (away < sightingDistance) signalSighted_ = true;
        return;
    }
    if (brakeNow && !signalBrakeSaid_) {
        signalBrakeSaid_ = true;
        signalSighted_ = signalSighted_ || away < sightingDistance;
        const Text t =
            aspect == 3
                ? format("Red signal in %s. Brake to stop.", distance(away).c_str())
                : format("%s in %s. Brake.", aspect == 1 ? "Double yellow" : "Single yellow",
                         distance(away).c_str());
        say(s, SpeechKind::Signal, Subject::SignalBrake, i, aspect, t.view());
        return;
    }
    if (!signalSighted_ && away < sightingDistance) {
        signalSighted_ = true;
        say(s, SpeechKind::Signal, Subject::SignalInSight, i, aspect,
            format("Signal at milepost %s, %s.", milepost(s.nextSignalPos).c_str(),
                   aspectName(aspect).data())
                .view());
    }
}

namespace {
// The speed to brake from for what lies ahead: the train's, or the limit it
// may run at until told otherwise, whichever is higher.
Real plannedSpeed(const SimState& s) {
    const Real permitted = std::min<Real>(s.lineSpeed, s.locoMaxSpeed);
    return std::max<Real>({s.trainSpeed, permitted, 0});
}
} // namespace

void Announcer::restrictions(const SimState& s) {
    const Real v = plannedSpeed(s);
    const Real react = reactionDistance(s, v);
    auto dueAt = [&](Real position, int speed) {
        const Real brake =
            brakingDistance(s, v, speed, leastHelpfulGradientAhead(s, position)) + react;
        return std::max(brake, restrictionNotice);
    };

    // The line speed rising again is news too: the driver may open up.
    if (s.lineSpeed > lineSpeed_) {
        say(s, SpeechKind::Restriction, Subject::RestrictionEnd, s.nextLineSpeedIndex, s.lineSpeed,
            format("Line speed now %d.", s.lineSpeed).view());
    }
    lineSpeed_ = s.lineSpeed;

    // Every reduction of the line speed within reach, not only the next
    // change: a rise followed closely by a cut must not hide the cut.
    int before = s.lineSpeed;
    for (int j = s.nextLineSpeedIndex; LineSpeedTable::inRange(j); ++j) {
        const LineSpeedEntry& e = s.lineSpeedTable[j];
        if (e.position == 0) continue;
        if (e.position >= beyondRoutePos || e.position - s.trainPosition > lookAhead) break;
        // In a slack the line speed in force is the slack's: the limit a cut
        // comes down from is the table's.
        const int limitBefore =
            j == s.nextLineSpeedIndex ? std::max<int>(s.lineSpeed, tableSpeedBefore(s, j)) : before;
        before = e.speed;
        if (e.speed >= limitBefore || e.speed >= s.locoMaxSpeed || lineSpeedSaid_[j]) continue;
        const Real away = e.position - s.trainPosition;
        if (away > dueAt(e.position, e.speed)) continue;
        lineSpeedSaid_[j] = true;
        say(s, SpeechKind::Restriction, Subject::Restriction, j, e.speed,
            format("Speed restriction %d at milepost %s, in %s.", e.speed,
                   milepost(e.position).c_str(), distance(away).c_str())
                .view());
    }
    for (int j = s.nextSlackIndex; SlackTable::inRange(j); ++j) {
        const SlackEntry& e = s.slackTable[j];
        if (e.position == 0) continue;
        if (e.position >= beyondRoutePos || e.position - s.trainPosition > lookAhead) break;
        if (slackSaid_[j]) continue;
        const Real away = e.position - s.trainPosition;
        if (away > dueAt(e.position, e.speed)) continue;
        slackSaid_[j] = true;
        say(s, SpeechKind::Restriction, Subject::Slack, j, e.speed,
            format("Temporary speed restriction %d at milepost %s, in %s, for %s.", e.speed,
                   milepost(e.position).c_str(), distance(away).c_str(), distance(e.length).c_str())
                .view());
    }
}

void Announcer::stops(const SimState& s) {
    if (s.quitRequested) return; // the last stop is made: the report follows
    const int i = s.nextStopIndex;
    const Real away = s.nextStopPos - s.trainPosition;
    const std::string_view name = stopName(s, i);
    if (i != stopIndex_) {
        stopIndex_ = i;
        stopBrakeSaid_ = false;
        stopMark_ = 0;
        while (stopMark_ < static_cast<int>(stopMarks.size()) &&
               away * 1760 <= stopMarks[static_cast<std::size_t>(stopMark_)])
            ++stopMark_;
        say(s, SpeechKind::Stop, Subject::NextStop, i, 0,
            format("Next stop %.*s, booked %s, in %s.", static_cast<int>(name.size()), name.data(),
                   clockText(s.timetable[i].time).c_str(), distance(away).c_str())
                .view());
        return;
    }
    const Real v = plannedSpeed(s);
    int crossed = 0;
    while (stopMark_ < static_cast<int>(stopMarks.size()) &&
           away * 1760 <= stopMarks[static_cast<std::size_t>(stopMark_)])
        crossed = stopMarks[static_cast<std::size_t>(stopMark_++)];
    if (!stopBrakeSaid_ && s.trainSpeed > 1 &&
        away <= brakingDistance(s, v, 0, leastHelpfulGradientAhead(s, s.nextStopPos)) +
                    reactionDistance(s, v)) {
        stopBrakeSaid_ = true;
        say(s, SpeechKind::Stop, Subject::StopBrake, i, static_cast<int>(away * 1760),
            format("%.*s in %s. Brake for the stop.", static_cast<int>(name.size()), name.data(),
                   distance(away).c_str())
                .view());
        return;
    }
    if (crossed > 0)
        say(s, SpeechKind::Stop, Subject::StopDistance, i, crossed,
            format("%.*s, %d yards.", static_cast<int>(name.size()), name.data(), crossed).view());
}

void Announcer::messages(const SimState& s) {
    // Most ticks the panel shows what it showed: compare the drawn lines first.
    if (s.lastMessageLine1Shown.view() != line1_.view() ||
        s.lastMessageLine2Shown.view() != line2_.view()) {
        line1_ = s.lastMessageLine1Shown.view();
        line2_ = s.lastMessageLine2Shown.view();
        const Text m = messageText(s);
        if (m.view() != message_.view()) {
            message_ = m;
            if (!m.empty())
                say(s, SpeechKind::Message, Subject::Message, s.displayMode, 0, m.view());
        }
    }
    if (s.statusCode != status_) {
        status_ = s.statusCode;
        // The white statuses only report the traction at work; the coloured
        // ones warn. The AWS warning has its own announcement.
        if (s.statusCode != 0 && s.statusCode != status::AwsWarning &&
            trainStatus(s.statusCode).colour != White)
            say(s, SpeechKind::Message, Subject::Status, s.statusCode, 0,
                spokenStatus(s.statusCode));
    }
}

void Announcer::reportHeader(const SimState& s) {
    if (s.currentStopIndex == reportedStop_) return;
    reportedStop_ = s.currentStopIndex;
    const std::string_view name = stopName(s, s.currentStopIndex);
    say(s, SpeechKind::Report, Subject::Report, s.currentStopIndex, 0,
        format("Inspector's report at %.*s. Arrival was %.*s.", static_cast<int>(name.size()),
               name.data(), static_cast<int>(trimmed(s.timingText.view()).size()),
               trimmed(s.timingText.view()).data())
            .view());
}

namespace {

// How many awards the final report will announce before its rating: -1 when
// it gives no rating (no run, or quit at the start).
int finalAwards(const SimState& s) {
    if (s.trainPosition < 0.5 || s.currentStopIndex == 1) return -1;
    // A quit while standing at a stop: that stop's report judged the leg.
    if (!s.stopReached && s.departureTime != 0) return 0;
    return judgeLeg(s).count;
}

} // namespace

// The report of a run the driver quit between stops.
void Announcer::quitHeader(const SimState& s) {
    if (!s.quitRequested || s.stopReached || quitHeaderSaid_) return;
    quitHeaderSaid_ = true;
    const std::string_view reported = trimmed(s.timingText.view());
    say(s, SpeechKind::Report, Subject::Report, s.currentStopIndex, 0,
        format("End of simulation, inspector's report. At the last timing point you were "
               "reported %.*s.",
               static_cast<int>(reported.size()), reported.data())
            .view());
}

void Announcer::sayRating(const SimState& s) {
    quitHeader(s);
    ratingSaid_ = true;
    const ReportRating rating = rateScore(s.score);
    say(s, SpeechKind::Report, Subject::Report, s.currentStopIndex, rating.shownScore,
        // The word carries its own stop ("good.", "excellent!").
        format("Your rating is %.*s Score was %d percent.", static_cast<int>(rating.word.size()),
               rating.word.data(), rating.shownScore)
            .view());
}

void Announcer::finalReport(const SimState& s) {
    // The rating comes on the screen after the last award, and the report
    // then waits for the driver: say it there, not after the driver has gone.
    if (!s.quitRequested || ratingSaid_) return;
    if (awardsToCome_ < 0) awardsToCome_ = finalAwards(s);
    if (awardsToCome_ == 0) sayRating(s);
}

void Announcer::pointsChanged(const SimState& s, int signedPoints, std::string_view reason) {
    // Only the inspector's awards are shown to the driver; the penalties of
    // the driving are silent, and stay so.
    if (!s.stopReached && !s.quitRequested) return;
    if (!started_) start(s);
    if (s.stopReached) reportHeader(s);
    quitHeader(s);
    if (s.quitRequested && awardsToCome_ < 0) awardsToCome_ = finalAwards(s);
    const int points = signedPoints < 0 ? -signedPoints : signedPoints;
    const Text t =
        signedPoints < 0
            ? format("You lose %d point%s for %.*s.", points, points > 1 ? "s" : "",
                     static_cast<int>(reason.size()), reason.data())
            : format("You gain %d bonus point%s for %.*s.", points, points > 1 ? "s" : "",
                     static_cast<int>(reason.size()), reason.data());
    say(s, SpeechKind::Report, Subject::Report, s.currentStopIndex, signedPoints, t.view());
    if (s.quitRequested && awardsToCome_ > 0 && --awardsToCome_ == 0 && !ratingSaid_) sayRating(s);
}

void Announcer::finish(const SimState& s) {
    if (!s.breachReason.empty()) {
        say(s, SpeechKind::Report, Subject::Report, 0, 0,
            format("Relieved of duty: %s.", s.breachReason.c_str()).view());
        return;
    }
    if (!s.quitRequested || s.currentStopIndex == 1 || ratingSaid_) return;
    sayRating(s);
}

namespace {

constexpr int bannerBottom = 30;    // the title and version lines: not read again
constexpr int messageLineTop = 318; // the message line at the foot of the page

bool waitsForAnswer(Prompt p) {
    return p != Prompt::None && p != Prompt::Cab;
}

// One blank for a run of them (figures and columns are padded).
FixedText<160> spokenRow(std::string_view t) {
    FixedText<160> out;
    bool blank = false;
    for (char c : trimmed(t)) {
        if (c == ' ' && blank) continue;
        blank = c == ' ';
        const char one[2] = {c, '\0'};
        out += one;
    }
    return out;
}

} // namespace

void Announcer::sayRow(const SimState& s, bool revises) {
    const FixedText<160> t = spokenRow(row_.view());
    if (t.empty()) return;
    say(s, SpeechKind::Prompt, Subject::Screen, static_cast<int>(prompt_), rowY_, t.view());
    if (count_ > 0) made_[count_ - 1].revises = revises;
    rowSaid_ = true;
}

// The row is complete: one not said yet waits for the game to wait.
void Announcer::endRow() {
    if (!rowSaid_ && !spokenRow(row_.view()).empty() && pendingRows_ < pending_.size())
        pending_[pendingRows_++] = row_.view();
    row_ = "";
    rowY_ = -1;
    rowSaid_ = false;
}

void Announcer::textShown(const SimState& s, std::string_view text, int y) {
    if (trimmed(text).empty() || trimmed(text) == "_") return; // a cursor, drawn and wiped
    if (driving_) {
        // The questions and prompts of the message line; the awards it shows
        // are said from the score's changes.
        if (y < messageLineTop || !waitsForAnswer(prompt_) || prompt_ == Prompt::Cab) return;
    } else if (y < bannerBottom || prompt_ == Prompt::Cab) {
        return;
    }
    if (y != rowY_) endRow();
    const bool grows = rowSaid_;
    rowY_ = y;
    row_ += text;
    if (driving_ && (row_.view().starts_with("You lose") || row_.view().starts_with("You gain")))
        return;
    if (waitsForAnswer(prompt_)) sayRow(s, grows);
}

void Announcer::promptChanged(const SimState& s, Prompt prompt) {
    endRow();
    prompt_ = prompt;
    if (prompt == Prompt::Cab) {
        pendingRows_ = 0; // the cab: told from the state, not read out
        return;
    }
    if (!waitsForAnswer(prompt)) return;
    // The game waits: what the screen showed since it last waited, as one
    // text (a row that carries on the one before joins it with a blank).
    FixedText<768> screen;
    for (std::size_t i = 0; i < pendingRows_; ++i) {
        const FixedText<160> row = spokenRow(pending_[i].view());
        if (!screen.empty()) {
            const char last = screen[screen.size() - 1];
            const bool carriesOn = row[0] >= 'a' && row[0] <= 'z';
            const bool stopped = last == '.' || last == ':' || last == '?' || last == '!';
            screen += carriesOn || stopped ? " " : ". ";
        }
        screen += row.view();
    }
    pendingRows_ = 0;
    if (!screen.empty())
        say(s, SpeechKind::Screen, Subject::Screen, static_cast<int>(prompt), 0, screen.view());
}

void Announcer::pageCleared() {
    endRow();
}

} // namespace vk::announce
