// The rules through the effects port: with the null effects the state
// changes exactly as with the game's (score, score-log counters, status,
// brake), while nothing is drawn, sounded, written or published; a breach
// returns there and the rules go no further.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "assessment/Ledger.h"
#include "game/MainProgram.h"
#include "support/ScratchDir.h"
#include "support/TestGame.h"

namespace vk::test {
namespace {

class Heard : public RunObserver {
public:
    void pointsChanged(const Game&, int points, std::string_view reason) override {
        events.push_back(std::to_string(points) + " " + std::string(reason));
    }
    void breach(const Game&, std::string_view reason) override {
        events.push_back("breach " + std::string(reason));
    }
    std::vector<std::string> events;
};

// A standing train whose AWS warning has gone unanswered for four ticks, its
// score log on: the next driving check applies the brakes and takes 5 points.
void ignoredAwsWarning(SimState& s) {
    s.programCode = "VLRP";
    s.fileSuffix = "001";
    s.scoreLogOn = true;
    s.logLineCount = 0;
    s.awsState = 1;
    s.awsWarningTicks = 4;
    s.brakeStep = 0;
    s.beepOn = true;
    s.lineSpeed = 90;
    s.locoMaxSpeed = 95;
}

struct After {
    int score, logLines, brakeStep, statusCode, awsState;
    bool logOn;
    friend bool operator==(const After&, const After&) = default;
};

After afterOf(const SimState& s) {
    return {s.score, s.logLineCount, s.brakeStep, s.statusCode, s.awsState, s.scoreLogOn};
}

TEST(Effects, NullEffectsChangeTheStateAsTheGamesDoAndShowNothing) {
    ScratchDir dir("effects-null");
    After withGame{}, withNull{};
    for (const bool null : {false, true}) {
        SCOPED_TRACE(null ? "null effects" : "the game's effects");
        TestGame t;
        if (null) t.game.effects = nullptr;
        Heard heard;
        t.game.hub.add(&heard);
        ignoredAwsWarning(t.state());
        const std::uint64_t drawn = t.surface().drawCount();
        drivingChecks(t.game);
        (null ? withNull : withGame) = afterOf(t.state());
        const bool logWritten = std::filesystem::exists("VLRPLOG.001");
        if (null) {
            EXPECT_EQ(t.surface().drawCount(), drawn);
            EXPECT_EQ(t.platform.soundHz(), 0);
            EXPECT_TRUE(heard.events.empty());
            EXPECT_FALSE(logWritten);
        } else {
            EXPECT_EQ(t.platform.soundHz(), 440); // the AWS horn
            EXPECT_EQ(heard.events,
                      (std::vector<std::string>{"-5 brakes applied after AWS warning ignored"}));
            EXPECT_TRUE(logWritten);
            std::filesystem::remove("VLRPLOG.001");
        }
    }
    EXPECT_EQ(withGame.score, -5);
    EXPECT_EQ(withGame.logLines, 1);
    EXPECT_EQ(withGame.brakeStep, 5);
    EXPECT_TRUE(withNull == withGame);
}

TEST(Effects, ABreachReturnsThroughTheNullEffectsAndTheChecksStop) {
    TestGame t;
    t.game.effects = nullptr;
    Heard heard;
    t.game.hub.add(&heard);
    SimState& s = t.state();
    s.lineSpeed = 50;
    s.trainSpeed = 80; // 30 over: a breach, then nothing more of the checks
    s.score = 0;
    s.lineSpeedExcess = 0;
    drivingChecks(t.game);
    EXPECT_EQ(s.breachReason, "Exceeding line speed by 30 mph");
    EXPECT_EQ(s.score, 0);
    EXPECT_TRUE(heard.events.empty());
}

} // namespace
} // namespace vk::test
