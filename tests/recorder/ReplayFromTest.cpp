// A replay from a moment: it lands on the first tick at or after that time of
// the cab's clock, in the same state as the whole replay there (the state,
// both pages), having shown, sounded and waited for nothing on the way; and
// a time the run never reached is refused with its first and last times.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "backends/headless/HeadlessPlatform.h"
#include "game/MainProgram.h"
#include "platform/PlatformDecorator.h"
#include "recorder/KeptFiles.h"
#include "recorder/ReplayMoment.h"
#include "recorder/ReplayPlatform.h"
#include "support/ScratchDir.h"

namespace vk::test {
namespace {

// The shell runs the built program with relative file names, so out.txt and err.txt land in the
// current folder and the next call overwrites them: read them before running again. Anything but a
// normal exit, such as a signal, comes back as -1, which no expected code equals.
int runner(const std::string& args) {
    const std::string command = "'" VELKRANE_RUN_PATH "' " + args + " >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Counts what reaches the real platform.
class Counting : public PlatformDecorator {
public:
    using PlatformDecorator::PlatformDecorator;
    void present() override {
        ++presents;
        PlatformDecorator::present();
    }
    void soundOn(int hz) override {
        ++sounds;
        PlatformDecorator::soundOn(hz);
    }
    void sleepMs(int ms) override {
        ++sleeps;
        PlatformDecorator::sleepMs(ms);
    }
    // Thrown instead of forwarded, so the end of the replayed program does not end the test
    // process. replay() catches it and can still read the game's last state.
    [[noreturn]] void exitProgram(int code) override { throw ProgramExit{code}; }
    int presents = 0, sounds = 0, sleeps = 0;
};

// What one replay leaves behind for comparison: the state at the landing, the platform calls made
// before it, and the state at the end. The three counts are filled in only by a replay that starts
// from the moment; after a whole replay they stay 0.
struct Landing {
    bool landed = false;
    int clock = 0;
    int score = 0;
    double position = 0, speed = 0, simClock = 0;
    std::vector<std::uint8_t> pages;
    int presentsBefore = 0, soundsBefore = 0, sleepsBefore = 0;
    int finalScore = 0;
    double finalPosition = 0;
};

// Everything is copied by value, because the game plays on after the landing and changes its state
// and pages.
void take(Landing& l, const Game& g) {
    l.landed = true;
    l.clock = rec::cabClockSeconds(g.state);
    l.score = g.state.score;
    l.position = g.state.trainPosition;
    l.speed = g.state.trainSpeed;
    l.simClock = g.state.simClock;
    const Surface& s = const_cast<Game&>(g).platform.surface();
    // Both pages go into one vector, page 0 first, 640 * 350 = 224,000 pixels each and 448,000
    // together.
    for (int p = 0; p < 2; ++p)
        l.pages.insert(l.pages.end(), s.pixels(p), s.pixels(p) + 640 * 350);
}

// The whole replay, looking at the first tick at or after the moment (the
// run does not cross midnight: a plain comparison).
class Watch : public RunObserver {
public:
    Watch(int moment, Landing& l) : moment_(moment), landing_(l) {}
    void afterDrivingChecks(const Game& g) override {
        // The landed flag keeps the first match. Without it each later tick would overwrite the
        // state and append two more pages.
        if (!landing_.landed && rec::cabClockSeconds(g.state) >= moment_) take(landing_, g);
    }

private:
    int moment_;
    Landing& landing_;
};

// Both ways of replaying share this set-up, with a fresh reader and game each time, so they differ
// only in how the landing is found.
Landing replay(const std::string& text, const rec::ClockSpan& span, int moment, bool fromThere) {
    Landing l;
    rec::JournalReader reader;
    std::string error;
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
    // function returns a Landing.
    EXPECT_TRUE(reader.open(text, error)) << error;
    rec::ReplayFolder folder;
    EXPECT_TRUE(folder.enter(reader.header().files, {}, error)) << error;
    auto headless = std::make_unique<HeadlessPlatform>();
    // The counter sits beneath the replay platform, so it sees only the calls that the replay
    // passes on, not those the game makes.
    Counting counting(*headless);
    rec::ReplayPlatform platform(counting, reader);
    auto game = std::make_unique<Game>(platform);
    game->hub.add(&platform);
    Watch watch(moment, l);
    if (fromThere) {
        // The callback reads the counters at the landing itself; they go on counting during the
        // rest of the replay.
        platform.setFastForward(rec::reachesMoment(span, moment), [&](const Game& g) {
            take(l, g);
            l.presentsBefore = counting.presents;
            l.soundsBefore = counting.sounds;
            l.sleepsBefore = counting.sleeps;
        });
    } else {
        game->hub.add(&watch);
    }
    // The game is created outside the try block, so it outlives the exception and its final values
    // can be read below.
    try {
        mainProgram(*game);
    } catch (const ProgramExit&) {}
    l.finalScore = game->state.score;
    l.finalPosition = game->state.trainPosition;
    return l;
}

TEST(ReplayFrom, LandsWhereTheWholeReplayIsAtThatMoment) {
    ScratchDir dir("replay-from");
    ASSERT_EQ(runner("--autopilot 3,2 --start 23:59:30 --record run.rec"), 0)
        << readFile("err.txt");
    const std::string text = readFile("run.rec");
    HeadlessPlatform unseen;
    rec::ClockSpan span;
    std::string error;
    // A first pass over the recording finds the span of its clock, so the moments below follow
    // from the run itself and not from fixed times.
    ASSERT_TRUE(rec::recordedClockSpan(
        "run.rec", unseen, [](Game& g) { return mainProgram(g); }, span, error))
        << error;
    ASSERT_TRUE(span.ticked);

    // Half the elapsed time added to the first time: a span from 21600 to 25200 gives 21600 + 3600
    // / 2 = 23400.
    const int mid = span.first + span.since(span.last) / 2;
    // Both ends, the second before the last one, and two neighbouring seconds in the middle, where
    // an error of one tick would show.
    const int moments[] = {span.first, span.first + 7, mid, mid + 1, span.last - 1, span.last};
    for (int moment : moments) {
        SCOPED_TRACE(rec::clockText(moment));
        ASSERT_TRUE(span.holds(moment));
        const Landing whole = replay(text, span, moment, false);
        const Landing from = replay(text, span, moment, true);
        ASSERT_TRUE(whole.landed);
        ASSERT_TRUE(from.landed);
        // Compared as time since the start of the span; the landing may be later than the moment
        // but not earlier.
        EXPECT_GE(span.since(from.clock), span.since(moment));
        EXPECT_EQ(from.clock, whole.clock);
        EXPECT_EQ(from.score, whole.score);
        // Exact equality of doubles is meant: both replays must go through the same arithmetic, so
        // no tolerance is allowed.
        EXPECT_EQ(from.position, whole.position);
        EXPECT_EQ(from.speed, whole.speed);
        EXPECT_EQ(from.simClock, whole.simClock);
        // A plain comparison, so that a failure does not print the pixel vectors.
        EXPECT_TRUE(from.pages == whole.pages) << "the pages differ";
        EXPECT_EQ(from.presentsBefore, 0);
        EXPECT_EQ(from.soundsBefore, 0);
        EXPECT_EQ(from.sleepsBefore, 0);
        // Skipping ahead must not disturb what follows either, so both replays have to finish
        // alike.
        EXPECT_EQ(from.finalScore, whole.finalScore);
        EXPECT_EQ(from.finalPosition, whole.finalPosition);
    }
    EXPECT_FALSE(span.holds(span.first - 60));
    EXPECT_FALSE(span.holds(span.last + 60));
}

// A run through midnight: the cab's clock wraps, the span does not.
TEST(ReplayFrom, ASpanAcrossMidnightHoldsItsTimesOnly) {
    rec::ClockSpan span;
    span.ticked = true;
    span.first = 23 * 3600 + 50 * 60; // 23:50:00
    span.last = 10 * 60;              // 00:10:00
    // 86399 and 0 are the seconds on either side of midnight; both ends of the span belong to it.
    for (int t : {span.first, 86399, 0, 5 * 60, span.last})
        EXPECT_TRUE(span.holds(t)) << rec::clockText(t);
    for (int t : {span.first - 1, span.last + 1, 12 * 3600})
        EXPECT_FALSE(span.holds(t)) << rec::clockText(t);
    // Counted from 23:50:00 (85800), 86399 is 599 seconds in and 0 is 600, so the order holds
    // although the plain number drops.
    EXPECT_LT(span.since(86399), span.since(0));
}

TEST(ReplayFrom, ATimeTheRunNeverReachedIsRefusedWithItsTimes) {
    ScratchDir dir("replay-from-range");
    ASSERT_EQ(runner("--autopilot 1,1 --start 06:00:00 --record run.rec"), 0);
    HeadlessPlatform unseen;
    rec::ClockSpan span;
    std::string error;
    ASSERT_TRUE(rec::recordedClockSpan(
        "run.rec", unseen, [](Game& g) { return mainProgram(g); }, span, error));
    EXPECT_EQ(runner("--replay run.rec --from 03:00:00"), 64);
    const std::string err = readFile("err.txt");
    // The expected times come from the separate pass above, so the message is checked against the
    // recording.
    EXPECT_NE(err.find("never reached it; its clock goes from " + rec::clockText(span.first) +
                       " to " + rec::clockText(span.last)),
              std::string::npos)
        << err;
    EXPECT_EQ(readFile("out.txt"), "") << "nothing was played";
    // A one-digit hour, an hour past 23, missing seconds, a trailing character and no time at all.
    // They share exit code 64 with a time out of range.
    for (const char* bad : {"7:00:00", "25:00:00", "07:00", "07:00:00x", "--"}) {
        EXPECT_EQ(runner(std::string("--replay run.rec --from ") + bad), 64) << bad;
    }
    EXPECT_EQ(runner("--autopilot 1,1 --from 07:00:00"), 64) << "--from goes with --replay";
    // The runner says where it landed.
    ASSERT_EQ(runner("--replay run.rec --from " + rec::clockText(span.first + 120)), 0);
    EXPECT_NE(readFile("err.txt").find("from "), std::string::npos);
}

} // namespace
} // namespace vk::test
