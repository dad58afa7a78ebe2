// The on-demand answers: each figure as the tables give it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "announce/Answers.h"
#include "route/RouteContent.h"
#include "route/RouteQueries.h"
#include "route/Services.h"
#include "support/TestGame.h"

namespace vk::test {
namespace {

using announce::answer;
using announce::Question;

// The line built and a service loaded, the train not yet moved.
struct Line {
    // The member initialiser of t has already run when this body starts, so the game exists
    // although t is declared last. The seed is fixed before buildRoute so that random draws made
    // from here on repeat from run to run.
    explicit Line(int service) {
        t->game.rng.seed(12345);
        buildRoute(t->game);
        loadService(t->game.state, service);
    }
    SimState* operator->() { return &t->game.state; }
    SimState& operator*() { return t->game.state; }
    std::unique_ptr<TestGame> t = std::make_unique<TestGame>(); // large: not on the stack
};

TEST(Answers, TheQuestionsNamesGoBothWays) {
    // The cast relies on the questions being numbered from 0 without gaps.
    for (int i = 0; i < announce::QuestionCount; ++i) {
        const auto q = static_cast<Question>(i);
        EXPECT_EQ(announce::parseQuestion(announce::questionName(q)), q);
    }
    // Matching is exact: a capital letter, an empty name and a valid name with a letter added are
    // each refused.
    EXPECT_FALSE(announce::parseQuestion("Speed"));
    EXPECT_FALSE(announce::parseQuestion(""));
    EXPECT_FALSE(announce::parseQuestion("speedy"));
}

// Along the whole line: the limit said is the route's limit (never above the
// locomotive's), and the next lower limit said is a real drop ahead.
TEST(Answers, TheSpeedAnswerGivesTheLimitInForceAndTheNextDrop) {
    Line s(1);
    s->locoMaxSpeed = 95;
    // A fraction, to show that the speed is said to the nearest whole number: 71.6 is heard as 72.
    s->trainSpeed = 71.6;
    s->powerNotch = 3;
    const RouteQueries route(*s);
    int drops = 0;
    for (Real x = 0.05; x < s->routeEnd; x += 0.25) {
        s->trainPosition = x;
        const std::string t = answer(Question::Speed, *s, "").str();
        const int limit = std::min(route.limitAt(x), 95);
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(t.rfind("Speed 72, limit " + std::to_string(limit) + ". Power 3.", 0), 0u)
            << "at " << x << ": " << t;
        int next = 0;
        double mp = 0;
        // The phrase is optional: where no lower limit is near enough to mention, only the opening
        // is checked.
        if (const auto at = t.find("Next limit "); at != std::string::npos) {
            ASSERT_EQ(std::sscanf(t.c_str() + at, "Next limit %d at milepost %lf", &next, &mp), 2)
                << t;
            ++drops;
            // Strictly lower after the cap of 95: a change from 100 to 95 on the route alters
            // nothing for this locomotive and must not be announced.
            EXPECT_LT(next, limit) << t;
            EXPECT_GT(mp, x - 0.06) << t;
            EXPECT_LE(mp, x + 4.05) << t;
            // The 0.06 steps past the drop even if its milepost was rounded down: one at 7.34,
            // said as 7.3, is looked up at 7.36.
            EXPECT_EQ(std::min(route.limitAt(mp + 0.06), 95), next) << "at " << x << ": " << t;
        }
    }
    // Without this the test would pass even if the next limit were never mentioned.
    EXPECT_GT(drops, 10);
}

TEST(Answers, DistancesAreFineNearAPoint) {
    Line s(1);
    const int stop = s->nextStopIndex;
    ASSERT_GT(stop, 0);
    // From 0.5 miles down the answer turns to yards, in steps that fit 5: 0.1 miles is 176 yards,
    // said as 175, and 11 yards is said as 10.
    const struct {
        Real away; // miles to the stop mark
        const char* said;
    } cases[] = {
        {3.44, "in 3.4 miles."}, {0.75, "in 0.8 miles."},       {0.5, "in 880 yards."},
        {0.1, "in 175 yards."},  {11.0 / 1760, "in 10 yards."}, {0.0, "in 0 yards."},
    };
    for (const auto& c : cases) {
        s->trainPosition = s->nextStopPos - c.away;
        const std::string t = answer(Question::Stop, *s, "").str();
        EXPECT_EQ(t.rfind("Next stop ", 0), 0u) << t;
        EXPECT_NE(t.find(", booked "), std::string::npos) << t;
        EXPECT_NE(t.find(c.said), std::string::npos) << c.away << ": " << t;
    }
}

TEST(Answers, TheStopAnswerFollowsTheStopsStages) {
    Line s(1);
    s->currentStopIndex = 1;
    // Seconds since midnight: 14940 is 04:09:00.
    s->departureTime = 4 * 3600 + 9 * 60;
    EXPECT_NE(answer(Question::Stop, *s, "").view().find("Departure at 04:09:00."),
              std::string_view::npos)
        << answer(Question::Stop, *s, "").view();
    // departureTime is still set here, so a reached stop must take precedence over the waiting
    // departure.
    s->stopReached = true;
    EXPECT_NE(answer(Question::Stop, *s, "").view().find("press C"), std::string_view::npos);
    s->stopReached = false;
    s->departureTime = 0;
    // The next stop's index is still the valid one from loadService, so the request to quit alone
    // ends the stops.
    s->quitRequested = true;
    EXPECT_EQ(answer(Question::Stop, *s, "").view(), "No more stops.");
    // A damaged timetable index is not read.
    s->quitRequested = false;
    s->nextStopIndex = 99;
    EXPECT_EQ(answer(Question::Stop, *s, "").view(), "No more stops.");
}

TEST(Answers, TheSignalAnswerNamesTheAspectAndTheSignalAfter) {
    Line s(1);
    const RouteQueries route(*s);
    // The train never runs in this test, so index, position and aspect are set by hand and must
    // agree with each other.
    s->nextSignalIndex = static_cast<Int16>(route.nextSignalAfter(10.0));
    s->nextSignalPos = s->signalTable[s->nextSignalIndex].position;
    // 0.2 miles is 352 yards, heard as 350.
    s->trainPosition = s->nextSignalPos - 0.2;
    s->signalAspect = 2;
    const std::string t = answer(Question::Signal, *s, "").str();
    char after[16];
    std::snprintf(
        after, sizeof after, "%.1f",
        static_cast<double>(s->signalTable[route.signalAfter(s->nextSignalIndex)].position));
    EXPECT_EQ(t.rfind("Next signal single yellow, at milepost ", 0), 0u) << t;
    EXPECT_NE(t.find("in 350 yards."), std::string::npos) << t;
    EXPECT_NE(t.find(std::string("The one after at milepost ") + after + "."), std::string::npos)
        << t;
    // Index 0 stands for no signal, even though nextSignalPos still holds the old position.
    s->nextSignalIndex = 0;
    EXPECT_EQ(answer(Question::Signal, *s, "").view(), "No signal ahead.");
}

TEST(Answers, TimeAndAgain) {
    Line s(1);
    s->simClock = 4 * 3600 + 25 * 60 + 30;
    // The blanks around the text must be trimmed, or the sentence checked below would not match.
    s->timingText = "  2.5 min late ";
    const std::string t = answer(Question::Time, *s, "").str();
    EXPECT_EQ(t.rfind("The time is 04:25:30. At the last timing point: 2.5 min late.", 0), 0u) << t;
    EXPECT_NE(t.find(" Booked at "), std::string::npos) << t;
    // Again returns the caller's last announcement word for word; an empty one gets a fixed
    // sentence instead.
    EXPECT_EQ(answer(Question::Again, *s, "Line speed now 45.").view(), "Line speed now 45.");
    EXPECT_EQ(answer(Question::Again, *s, "").view(), "Nothing has been announced yet.");
}

} // namespace
} // namespace vk::test
