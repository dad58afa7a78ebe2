#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "lessons/LessonRun.h"
#include "support/AllocationCounter.h"
#include "support/TestGame.h"

namespace vk::lessons {
namespace {

// Every line the judge shows, in order, kept without allocating.
class BandRecord : public Band {
public:
    void show(BandSource source, std::string_view text, int) override {
        if (count_ >= lines_.size()) return;
        std::snprintf(lines_[count_++].data(), Band::Columns + 16, "%.*s: %.*s",
                      static_cast<int>(Band::sourceName(source).size()),
                      Band::sourceName(source).data(), static_cast<int>(text.size()), text.data());
    }
    void clear(BandSource) override {}
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < count_; ++i)
            out.emplace_back(lines_[i].data());
        return out;
    }

private:
    std::array<std::array<char, Band::Columns + 16>, 16> lines_{};
    std::size_t count_ = 0;
};

Lesson drive() {
    Lesson l;
    l.number = 1;
    l.introduction = "First part. | Second part with {aws}.";
    l.hints = {{0.5, "Half a mile."}, {0.9, "Nearly."}};
    l.success = "Good.";
    l.failure = "Again.";
    Check restriction;
    restriction.kind = CheckKind::Restriction;
    restriction.miles = 0.2;
    restriction.toMiles = 0.4;
    restriction.number = 40;
    Check aws;
    aws.kind = CheckKind::AwsWithin;
    aws.number = 3;
    Check reach;
    reach.kind = CheckKind::Reach;
    reach.miles = 1.0;
    Check energy;
    energy.kind = CheckKind::KwhAtMost;
    energy.number = 1000;
    l.checks = {restriction, aws, reach, energy};
    return l;
}

// A run fed to the judge a tick at a time: the train at `mph` from mile 0,
// the AWS warning sounding from `awsFrom` for `awsTicks` ticks, then
// answered (or, with answered false, cancelled by the brake).
struct Feed {
    double mph = 36;
    int awsFrom = 30;
    int awsTicks = 2;
    bool answered = true;
};

Verdict play(const Lesson& lesson, const Feed& feed, BandRecord& band, long* allocations) {
    test::TestGame g;
    g.platform.setBand(&band);
    LessonJudge judge(lesson, keyboardNamer(controls::Layout::defaults()));
    SimState& s = g.state();
    s.trainPosition = 0;
    judge.runStarted(g.game);
    test::allocationCount = 0;
    long beforeVerdict = 0;
    for (int tick = 1; tick < 400 && !judge.endDrive(g.game); ++tick) {
        s.trainSpeed = feed.mph;
        s.speedMphInt = static_cast<Int16>(feed.mph);
        s.trainPosition += feed.mph / 3600;
        s.awsState = tick < feed.awsFrom                   ? 0
                     : tick < feed.awsFrom + feed.awsTicks ? 1
                     : feed.answered                       ? 2
                                                           : 0;
        const long before = test::allocationCount.load();
        test::allocationCounting = true;
        judge.afterDrivingChecks(g.game);
        test::allocationCounting = false;
        // The verdict's own texts are made once, at the verdict.
        if (judge.endDrive(g.game)) break;
        beforeVerdict += test::allocationCount.load() - before;
    }
    if (allocations) *allocations = beforeVerdict;
    judge.runEnded(g.game);
    return judge.verdict();
}

TEST(LessonJudge, ARunThatKeepsEveryCheckPassesAllocatingNothingBeforeTheVerdict) {
    BandRecord band;
    const Lesson lesson = drive();
    long allocations = -1;
    const Verdict v = play(lesson, Feed{}, band, &allocations);
    EXPECT_EQ(v.kind, Verdict::Kind::Passed) << v.check << ": " << v.why;
    EXPECT_EQ(allocations, 0);
    const std::vector<std::string> want = {
        "lesson: First part.", "lesson: Second part with Space.", "lesson: Half a mile.",
        "lesson: Nearly.", "lesson: Passed! Every check held: 0 kWh of the 1000 allowed."};
    EXPECT_EQ(band.shown(), want);
}

TEST(LessonJudge, EachBrokenCheckIsNamed) {
    const Lesson lesson = drive();
    const struct {
        Feed feed;
        const char* check;
    } cases[] = {
        {Feed{41, 30, 2, true}, "restriction"}, // one mph over the limit
        {Feed{36, 30, 4, true}, "aws-within"},  // answered four seconds after
        {Feed{36, 30, 2, false}, "aws-within"}, // never answered
    };
    for (const auto& c : cases) {
        BandRecord band;
        const Verdict v = play(lesson, c.feed, band, nullptr);
        EXPECT_EQ(v.kind, Verdict::Kind::Failed);
        EXPECT_EQ(v.check, c.check) << v.why;
    }
    // Answered three seconds after the horn: in time.
    BandRecord inTime;
    EXPECT_EQ(play(lesson, Feed{36, 30, 3, true}, inTime, nullptr).kind, Verdict::Kind::Passed);
    // No goal met: the drive's end fails the first one.
    Lesson far = drive();
    far.checks[2].miles = 70;
    BandRecord band;
    const Verdict v = play(far, Feed{}, band, nullptr);
    EXPECT_EQ(v.check, "reach");
}

// The hint key: before any hint has been reached it gives the introduction
// again, part by part (a beginner who missed it at the start needs it, and a
// hint for a place not reached yet would be wrong); after one, that hint.
TEST(LessonJudge, TheHintKeyRepeatsTheIntroductionThenTheHintPassedLast) {
    test::TestGame g;
    BandRecord band;
    g.platform.setBand(&band);
    const Lesson lesson = drive();
    LessonJudge judge(lesson, keyboardNamer(controls::Layout::defaults()));
    SimState& s = g.state();
    s.trainPosition = 0;
    judge.runStarted(g.game);
    auto ticks = [&](int n, double mph) {
        for (int i = 0; i < n; ++i) {
            s.trainSpeed = mph;
            s.speedMphInt = static_cast<Int16>(mph);
            s.trainPosition += mph / 3600;
            judge.afterDrivingChecks(g.game);
        }
    };
    ticks(3 * PartTicks, 0); // standing: the introduction has run through
    judge.onCommand(controls::Command::LessonHint);
    ticks(PartTicks, 0);
    ticks(0.6 * 3600 / 36, 36); // past the first hint at half a mile
    judge.onCommand(controls::Command::LessonHint);
    judge.onCommand(controls::Command::PowerUp); // not the judge's
    const std::vector<std::string> want = {
        "lesson: First part.",  "lesson: Second part with Space.",
        "lesson: First part.",  "lesson: Second part with Space.",
        "lesson: Half a mile.", "lesson: Half a mile."};
    EXPECT_EQ(band.shown(), want);
}

} // namespace
} // namespace vk::lessons
