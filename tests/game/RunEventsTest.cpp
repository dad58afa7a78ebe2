// The run's event hub: observers in order, texts of the shown page only (the
// hidden page's texts when it comes to view), prompts, points, a fixed
// capacity, and a whole program's run start and end around its ticks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assessment/Ledger.h"
#include "support/TestGame.h"

namespace vk::test {
namespace {

// Turns each event into one line of text in a vector that the test owns and that must outlive the
// log. Logs may share one vector, so the order of its lines also shows which observer was called
// first; a name such as "a" marks its lines, as in "a: tick".
class Log : public RunObserver {
public:
    explicit Log(std::vector<std::string>& out, std::string name = "")
        : out_(out), name_(std::move(name)) {}
    void afterDrivingChecks(const Game&) override { put("tick"); }
    void pointsChanged(const Game&, int points, std::string_view reason) override {
        put("points " + std::to_string(points) + " " + std::string(reason));
    }
    void promptChanged(const Game&, Prompt p) override {
        put("prompt " + std::to_string(static_cast<int>(p)));
    }
    void textShown(const Game&, std::string_view text, Point at, int colour) override {
        put("text " + std::string(text) + " " + std::to_string(at.x) + "," + std::to_string(at.y) +
            " " + std::to_string(colour));
    }
    void pageCleared(const Game&) override { put("cleared"); }
    void runStarted(const Game&) override { put("start"); }
    void runEnded(const Game&) override { put("end"); }

private:
    void put(const std::string& s) { out_.push_back(name_.empty() ? s : name_ + ": " + s); }
    std::vector<std::string>& out_;
    std::string name_;
};

TEST(RunEvents, TextsOfTheHiddenPageGoOutWhenItIsShown) {
    TestGame t;
    std::vector<std::string> got;
    Log log(got);
    ASSERT_TRUE(t.game.hub.add(&log));
    Surface& g = t.surface();
    g.setActivePage(0);
    g.setVisualPage(0);
    g.setColor(Yellow);
    g.outTextXY(10, 20, "shown");
    g.setActivePage(1);
    g.clearDevice(); // the hidden page: nobody sees it
    g.setColor(White);
    g.outTextXY(30, 40, "hidden");
    g.moveTo(50, 60);
    g.outText("second");
    // Page 0 is still in view, so the clear and both texts on page 1 have gone unreported.
    EXPECT_EQ(got, (std::vector<std::string>{"text shown 10,20 14"}));
    g.setVisualPage(1);
    g.setVisualPage(1); // no flip, nothing again
    g.outTextXY(70, 80, "now");
    g.clearDevice();
    // The flip sends "cleared" first, then the held texts in drawing order, each with its own
    // place and colour. What is drawn after it lands on the page in view and goes out at once.
    EXPECT_EQ(got,
              (std::vector<std::string>{"text shown 10,20 14", "cleared", "text hidden 30,40 15",
                                        "text second 50,60 15", "text now 70,80 15", "cleared"}));
    // Page 0 held nothing drawn while it was hidden.
    got.clear();
    // "shown" went out when it was drawn, so the flip back does not repeat it.
    g.setVisualPage(0);
    EXPECT_EQ(got, (std::vector<std::string>{"cleared"}));
}

TEST(RunEvents, ObserversInOrderPromptsPointsAndCapacity) {
    TestGame t;
    std::vector<std::string> got;
    Log a(got, "a"), b(got, "b");
    ASSERT_TRUE(t.game.hub.add(&a));
    ASSERT_TRUE(t.game.hub.add(&b));
    // The second add still returns true, but the size stays at 2 and later events reach this
    // observer once.
    ASSERT_TRUE(t.game.hub.add(&a)); // once only
    EXPECT_EQ(t.game.hub.size(), 2);
    {
        PromptScope p(t.platform, Prompt::Cab);
        PromptScope same(t.platform, Prompt::Cab); // no change, no event
    }
    writeScoreLog(t.game, -3, "use of emergency brake");
    t.game.hub.tick();
    EXPECT_EQ(got, (std::vector<std::string>{"a: prompt 1", "b: prompt 1", "a: prompt 0",
                                             "b: prompt 0", "a: points -3 use of emergency brake",
                                             "b: points -3 use of emergency brake", "a: tick",
                                             "b: tick"}));
    t.game.hub.remove(&a);
    EXPECT_EQ(t.game.hub.size(), 1);
    // These logs are separate objects, so none counts as already added. "b" still holds a place,
    // which leaves room for one fewer than the capacity: the last add returns false.
    std::vector<Log> many(RunHub::Capacity, Log(got));
    int added = 0;
    for (Log& l : many)
        added += t.game.hub.add(&l) ? 1 : 0;
    EXPECT_EQ(added, RunHub::Capacity - 1);
}

TEST(RunEvents, TheHubHearsTheSurfaceWhileWatchedAndLetsGoWithItsGame) {
    HeadlessPlatform platform;
    std::vector<std::string> got;
    Log log(got);
    {
        // The platform outlives this game, and the log is still registered when the block ends.
        // The game's destructor must therefore clear both sinks, or the platform would keep
        // pointers to a hub that is gone.
        Game game(platform);
        EXPECT_EQ(platform.surface().textSink(), nullptr); // nobody watches yet
        game.hub.add(&log);
        EXPECT_EQ(platform.surface().textSink(), &game.hub);
        EXPECT_EQ(platform.promptSink(), &game.hub);
        game.hub.remove(&log);
        EXPECT_EQ(platform.surface().textSink(), nullptr);
        game.hub.add(&log);
    }
    EXPECT_EQ(platform.surface().textSink(), nullptr);
    EXPECT_EQ(platform.promptSink(), nullptr);
    // A copy of the surface never reports to the game's hub.
    Game game(platform);
    game.hub.add(&log);
    // The hub is the source surface's sink at this moment, so a copy that took the pointer along
    // would fail here.
    Surface copy(platform.surface());
    EXPECT_EQ(copy.textSink(), nullptr);
}

} // namespace
} // namespace vk::test
