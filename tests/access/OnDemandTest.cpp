// The desktop's say-... commands: spoken answers, and the repeat of the last
// announcement (never of an answer).

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/desktop/OnDemand.h"
#include "route/RouteContent.h"
#include "route/Services.h"
#include "support/TestGame.h"

namespace vk::test {
namespace {

struct HeardSpeech : Speech {
    std::vector<std::pair<SpeechKind, std::string>> said;
    void say(SpeechKind kind, std::string_view text) override {
        said.emplace_back(kind, std::string(text));
    }
    void cancel() override {}
};

TEST(OnDemand, EachCommandSpeaksItsAnswerAndAgainRepeatsTheLastAnnouncement) {
    auto t = std::make_unique<TestGame>();
    buildRoute(t->game);
    loadService(t->game.state, 1);
    HeardSpeech heard;
    app::RememberingSpeech speech(heard);
    app::OnDemandAnswers answers(speech, t->game);

    answers.onCommand(controls::Command::SayAgain);
    speech.say(SpeechKind::Signal, "Next signal red, at milepost 0.0, in 20 yards.");
    using controls::Command;
    for (Command c : {Command::SaySpeed, Command::SaySignal, Command::SayStop, Command::SayTime,
                      Command::SayAgain, Command::Coach, Command::ShowSounds})
        answers.onCommand(c);
    ASSERT_EQ(heard.said.size(), 7u); // the coach's and the cues' commands are not answered
    EXPECT_EQ(heard.said[0].second, "Nothing has been announced yet.");
    EXPECT_EQ(heard.said[1].first, SpeechKind::Signal);
    const char* starts[] = {"Speed 0, limit ", "Next signal ", "Next stop Stevenage, booked ",
                            "The time is "};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(heard.said[2 + i].first, SpeechKind::Answer);
        EXPECT_EQ(heard.said[2 + i].second.rfind(starts[i], 0), 0u) << heard.said[2 + i].second;
    }
    // The answers in between are not what "again" repeats.
    EXPECT_EQ(heard.said[6].second, "Next signal red, at milepost 0.0, in 20 yards.");
    EXPECT_EQ(heard.said[6].first, SpeechKind::Answer);
}

} // namespace
} // namespace vk::test
