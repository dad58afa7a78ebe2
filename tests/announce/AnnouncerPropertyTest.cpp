// Whole autopilot runs of every service and power with the announcer
// watching, tick by tick, as the runner's --announcements does. Whatever the
// driver must act on is announced while the train is still short of the point
// where a normal brake application (step 3) from its speed then has to begin:
// every signal that showed a restrictive aspect, every reduction of the line
// speed and every slack passed, every station stop made (by the approach's own
// announcements, not the one at the departure before); every AWS warning in
// the tick it sounds, well inside its four seconds. No sentence comes twice
// in a row.
//
// The braking distances here are worked out apart from the announcer's: at
// the lowest full-brake rate over the whole slowing (the rate at the higher
// speed), which is never shorter than the announcer's slice by slice sum.

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "announce/Announcer.h"
#include "announce/Braking.h"
#include "dynamics/Motion.h"
#include "stories/Story.h"
#include "support/AllocationCounter.h"
#include "support/ScratchDir.h"

namespace vk::test {
namespace {

using announce::Announcement;
using announce::Subject;

// Miles to come down from v to u at brake step 3 on the least helpful
// gradient before the target, at the rate of the speed v throughout.
double stepThreeDistance(const SimState& s, double v, double u, double target) {
    if (v <= u) return 0;
    const int g = announce::leastHelpfulGradientAhead(s, target);
    const double gravity = g == 0 ? 0 : 2.24 * 9.7403 / g;
    const double rate = 3 * fullBrakeRate(s, v) / 5 + gravity;
    return (v * v - u * u) / (2 * rate) / 3600;
}

// What the run owes the driver, and when it was paid.
struct Obligation {
    bool due = false;         // the braking point was reached while it applied
    bool inTime = false;      // an announcement came before the braking point
    bool unavoidable = false; // known only inside its braking distance: said at once is in time
    std::string what;
};

class Watch : public RunObserver {
public:
    void afterDrivingChecks(const Game& game) override {
        const SimState& s = game.state;
        // Watching a tick allocates nothing, as the tick itself does not.
        const long before = allocationCount.load();
        allocationCounting = true;
        announcer.observe(s);
        allocationCounting = false;
        allocations += allocationCount.load() - before;
        take(s);
        check(s);
        previousAws_ = s.awsState;
    }
    void pointsChanged(const Game& game, int points, std::string_view reason) override {
        announcer.pointsChanged(game.state, points, reason);
        take(game.state);
    }

    announce::Announcer announcer;
    std::vector<Announcement> log;
    std::map<std::pair<int, int>, Obligation> owed; // (what, index)
    int awsWarnings = 0;
    int awsAnnounced = 0;
    long allocations = 0;
    std::vector<std::string> failures;

    enum What { SignalOwed = 1, LineSpeedOwed, SlackOwed, StopOwed };

private:
    // Announcements of this tick, and for each whether it came before the
    // braking point of what it is about.
    void take(const SimState& s) {
        for (const Announcement& a : announcer.made()) {
            log.push_back(a);
            const double v = std::max(0.0, s.trainSpeed);
            // What lies ahead on the line must be said in time for a driver
            // running at the limit, whatever the autopilot (which reads the
            // cab's own warnings) happens to be doing.
            const double atLimit = std::max<double>(v, std::min<int>(s.lineSpeed, s.locoMaxSpeed));
            switch (a.subject) {
            case Subject::SignalAhead:
            case Subject::SignalInSight:
            case Subject::SignalChanged:
            case Subject::SignalBrake:
                if (a.detail != 0 && a.index == s.nextSignalIndex)
                    paid(SignalOwed, a.index,
                         s.nextSignalPos - s.trainPosition >
                             stepThreeDistance(s, v, 0, s.nextSignalPos));
                break;
            case Subject::Restriction: {
                const LineSpeedEntry& e = s.lineSpeedTable[a.index];
                paid(LineSpeedOwed, a.index,
                     e.position - s.trainPosition >
                         stepThreeDistance(s, atLimit, e.speed, e.position));
                break;
            }
            case Subject::Slack: {
                const SlackEntry& e = s.slackTable[a.index];
                paid(SlackOwed, a.index,
                     e.position - s.trainPosition >
                         stepThreeDistance(s, atLimit, e.speed, e.position));
                break;
            }
            case Subject::StopBrake:
            case Subject::StopDistance:
                paid(StopOwed, a.index,
                     s.nextStopPos - s.trainPosition >
                         stepThreeDistance(s, atLimit, 0, s.nextStopPos));
                break;
            case Subject::Aws:
                ++awsAnnounced;
                break;
            default:
                break;
            }
        }
        announcer.clearMade();
    }

    void paid(int what, int index, bool beforeBrakingPoint) {
        Obligation& o = owed[{what, index}];
        if (!o.due && beforeBrakingPoint) o.inTime = true;
    }

    // Reached or passed: what was owed must have been said in time.
    void settle(int what, int index, const std::string& text, double mile) {
        Obligation& o = owed[{what, index}];
        if (o.due) return;
        o.due = true;
        o.what = text;
        if (!o.inTime)
            failures.push_back(text + ": not announced before its braking point (reached at mile " +
                               std::to_string(mile) + ")");
    }

    void check(const SimState& s) {
        const double v = std::max(0.0, s.trainSpeed);
        const double at = s.trainPosition;

        // The AWS: announced in the tick it starts to sound.
        if (s.awsState == 1 && previousAws_ != 1) {
            ++awsWarnings;
            if (awsAnnounced != awsWarnings)
                failures.push_back("AWS warning at mile " + std::to_string(at) +
                                   " not announced at once");
            awsAnnounced = awsWarnings;
        }

        // Signals: one that showed a restrictive aspect while it was the next
        // is owed when it is passed. Its aspect is drawn when the train passes
        // the signal before it, so one already inside its braking distance
        // then can only be said at once.
        if (s.nextSignalIndex != signal_) {
            if (signalRestrictive_)
                settle(SignalOwed, signal_, "signal at mile " + std::to_string(signalPos_), at);
            signal_ = s.nextSignalIndex;
            signalPos_ = s.nextSignalPos;
            signalRestrictive_ = false;
            if (s.signalAspect != 0 && v > 1 &&
                s.nextSignalPos - at <= stepThreeDistance(s, v, 0, s.nextSignalPos)) {
                Obligation& o = owed[{SignalOwed, signal_}];
                o.unavoidable = true;
                o.inTime = o.inTime || said(Subject::SignalAhead, signal_);
            }
        }
        if (s.signalAspect != 0) signalRestrictive_ = true;

        // Reductions of the line speed (below the limit before them and the
        // locomotive's own) and slacks, when passed: their cursors move on.
        if (lineSpeedCursor_ == 0) lineSpeedCursor_ = s.nextLineSpeedIndex;
        if (slackCursor_ == 0) slackCursor_ = s.nextSlackIndex;
        for (int j = lineSpeedCursor_; j < s.nextLineSpeedIndex; ++j) {
            const LineSpeedEntry& e = s.lineSpeedTable[j];
            if (e.position == 0) continue;
            int previous = 0;
            for (int k = j - 1; k >= 1 && previous == 0; --k)
                if (s.lineSpeedTable[k].position != 0) previous = s.lineSpeedTable[k].speed;
            if (e.speed < previous && e.speed < s.locoMaxSpeed)
                settle(LineSpeedOwed, j,
                       "reduction to " + std::to_string(e.speed) + " at mile " +
                           std::to_string(e.position),
                       at);
        }
        lineSpeedCursor_ = s.nextLineSpeedIndex;
        for (int j = slackCursor_; j < s.nextSlackIndex; ++j) {
            const SlackEntry& e = s.slackTable[j];
            if (e.position == 0) continue;
            settle(SlackOwed, j,
                   "slack of " + std::to_string(e.speed) + " at mile " + std::to_string(e.position),
                   at);
        }
        slackCursor_ = s.nextSlackIndex;
        // Station stops, when made (the first is the start).
        if (s.currentStopIndex != stopMade_) {
            if (stopMade_ != -1)
                settle(StopOwed, s.currentStopIndex,
                       "stop at mile " + std::to_string(s.nextStopPos), at);
            stopMade_ = s.currentStopIndex;
        }
    }

    bool said(Subject subject, int index) const {
        for (auto it = log.rbegin(); it != log.rend(); ++it)
            if (it->subject == subject && it->index == index) return true;
        return false;
    }

    Code8 previousAws_ = 0;
    int signal_ = 0;
    double signalPos_ = 0;
    bool signalRestrictive_ = false;
    int lineSpeedCursor_ = 0;
    int slackCursor_ = 0;
    int stopMade_ = -1;
};

struct RunCase {
    int service;
    int power;
    TimeOfDay start;
};

std::string caseName(const ::testing::TestParamInfo<RunCase>& info) {
    return "Service" + std::to_string(info.param.service) + "Power" +
           std::to_string(info.param.power);
}

// What every run must show, however it was driven and however it ended.
void expectInTimeAndNeverTwice(Watch& watch) {
    EXPECT_EQ(watch.announcer.overflowed(), 0);
    EXPECT_EQ(watch.allocations, 0);
    for (const std::string& f : watch.failures)
        ADD_FAILURE() << f;
    for (std::size_t i = 1; i < watch.log.size(); ++i)
        EXPECT_NE(watch.log[i].text.view(), watch.log[i - 1].text.view())
            << "said twice in a row at mile " << watch.log[i].position;
}

struct Counts {
    int signals = 0, reductions = 0, slacks = 0, stops = 0;
};

Counts met(const Watch& watch) {
    Counts c;
    for (const auto& [key, o] : watch.owed) {
        if (!o.due) continue;
        if (key.first == Watch::SignalOwed) ++c.signals;
        if (key.first == Watch::LineSpeedOwed) ++c.reductions;
        if (key.first == Watch::SlackOwed) ++c.slacks;
        if (key.first == Watch::StopOwed) ++c.stops;
    }
    return c;
}

void report(const std::string& what, const Watch& watch, const std::string& summary) {
    const Counts c = met(watch);
    std::cout << what << ": " << summary << "; " << watch.log.size()
              << " announcements; met in time: signals " << c.signals << ", reductions "
              << c.reductions << ", slacks " << c.slacks << ", stops " << c.stops
              << "; AWS warnings " << watch.awsWarnings << std::endl;
}

class AnnouncedInTime : public ::testing::TestWithParam<RunCase> {};

TEST_P(AnnouncedInTime, EverythingToActOnIsSaidBeforeItsBrakingPoint) {
    const RunCase& c = GetParam();
    ScratchDir dir("announce-" + std::to_string(c.service) + std::to_string(c.power));
    Story story(c.start, run::AutopilotPlan{c.service, c.power, 6});
    story.autopilotFromStart();
    Game& game = story.testGame().game;
    Watch watch;
    game.hub.add(&watch);

    const run::Outcome outcome = story.run();
    watch.announcer.finish(story.state());
    for (const Announcement& a : watch.announcer.made())
        watch.log.push_back(a);
    ASSERT_EQ(outcome.kind, run::Outcome::Kind::Completed) << story.summary();
    report("service " + std::to_string(c.service) + " power " + std::to_string(c.power), watch,
           story.summary());
    expectInTimeAndNeverTwice(watch);

    // Each run meets stops, reductions and AWS warnings; restrictive signals
    // and slacks are drawn at random.
    const Counts counts = met(watch);
    EXPECT_GE(counts.stops, 1);
    EXPECT_GE(counts.reductions, 1);
    EXPECT_GE(watch.awsWarnings, 1);

    // The end of the run: the inspector's report and the rating.
    ASSERT_FALSE(watch.log.empty());
    EXPECT_EQ(watch.log.back().subject, Subject::Report);
    EXPECT_NE(watch.log.back().text.view().find("Your rating is"), std::string_view::npos);
    int ratings = 0;
    for (const Announcement& a : watch.log)
        if (a.text.view().find("Your rating is") != std::string_view::npos) ++ratings;
    EXPECT_EQ(ratings, 1);
}

const RunCase cases[] = {
    {1, 1, {6, 0, 0, 0}},   {2, 1, {12, 0, 0, 0}},   {3, 1, {21, 7, 33, 0}},
    {3, 2, {8, 54, 35, 0}}, {4, 1, {15, 45, 10, 0}}, {4, 2, {23, 59, 30, 0}},
};

INSTANTIATE_TEST_SUITE_P(AllServices, AnnouncedInTime, ::testing::ValuesIn(cases), caseName);

// The autopilot drives, and a meddling hand moves the power and the brake,
// presses the AWS key and changes the clock rate at random ticks on the move:
// the train
// runs faster or slower than a careful driver's, AWS warnings may go
// unanswered, and a run may end in a breach. The announcements stay in time.
class AnnouncedWhateverTheDriving : public ::testing::TestWithParam<unsigned> {};

TEST_P(AnnouncedWhateverTheDriving, RandomHandsOnTheControls) {
    const unsigned seed = GetParam();
    std::mt19937 rng(seed);
    const RunCase& c = cases[seed % std::size(cases)];
    ScratchDir dir("announce-meddled-" + std::to_string(seed));
    Story story(c.start, run::AutopilotPlan{c.service, c.power, 6});
    story.autopilotFromStart();
    Game& game = story.testGame().game;
    Watch watch;
    game.hub.add(&watch);
    std::size_t ticksSeen = 0;
    int presses = 0;
    story.hook = [&](Story& st) {
        if (st.ticks().size() == ticksSeen) return false;
        ticksSeen = st.ticks().size();
        // Power at a platform is a breach at once: meddle on the move only.
        if (st.state().trainSpeed < 10) return false;
        if (std::uniform_int_distribution<int>(0, 3)(rng) != 0) return false;
        static const char meddling[] = {'.', '.', '.', ',', 'X', 'Z', ' ', '+', '-'};
        st.press(
            meddling[std::uniform_int_distribution<std::size_t>(0, std::size(meddling) - 1)(rng)]);
        ++presses;
        return false;
    };
    story.run();
    watch.announcer.finish(story.state());
    for (const Announcement& a : watch.announcer.made())
        watch.log.push_back(a);
    report("seed " + std::to_string(seed) + ", " + std::to_string(presses) + " presses", watch,
           story.summary());
    EXPECT_GT(presses, 20);
    expectInTimeAndNeverTwice(watch);
}

INSTANTIATE_TEST_SUITE_P(Seeds, AnnouncedWhateverTheDriving, ::testing::Range(1u, 9u));

} // namespace
} // namespace vk::test
