/*
 * Checks a speech queue from the outside, first with a scripted voice and then with the real
 * espeak-ng program. In the scripted tests a Gate shared by the test and the voice holds each text
 * inside speak, so the test can queue more, cancel or shut down at a known moment. The usual order
 * is say, waitEntered, further calls, openGate, waitUntilQuiet, and then a look at what was said.
 * The last tests run without the scripted voice: one names a program that does not exist, the
 * other has sox measure the sound file produced.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "app/ChildProcess.h"
#include "backends/speech/DesktopSpeech.h"

namespace vk::speech {
namespace {

// A voice that holds each text until the test lets it go or it is
// interrupted, and remembers what it said.
struct Gate {
    // Guards the fields below once a voice exists; a test may set them without it only before
    // creating the DesktopSpeech.
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    bool ignoreInterrupt = false;
    int interrupts = 0;
    // Counts speak calls begun, not finished, so a test can tell that a text has reached the
    // voice.
    int entered = 0;
    std::vector<std::string> said;
};

class GateVoice : public Voice {
public:
    // Shared ownership keeps the Gate alive for a voice still inside speak after its DesktopSpeech
    // is gone.
    explicit GateVoice(std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {}
    bool speak(std::string_view text) override {
        std::unique_lock lock(gate_->mutex);
        ++gate_->entered;
        gate_->changed.notify_all();
        // Only an interrupt arriving after this point ends the wait. A second text entering with
        // interrupts already at 1 stays held until the count reaches 2 or the gate opens.
        const int before = gate_->interrupts;
        gate_->changed.wait(lock, [&] {
            return gate_->open || (!gate_->ignoreInterrupt && gate_->interrupts != before);
        });
        // Recorded on either way out, so an interrupted text is listed too, and one spoken again
        // is listed twice.
        gate_->said.emplace_back(text);
        return true;
    }
    void interrupt() override {
        std::lock_guard lock(gate_->mutex);
        ++gate_->interrupts;
        gate_->changed.notify_all();
    }
    std::string_view name() const override { return "gate"; }

private:
    std::shared_ptr<Gate> gate_;
};

// The count is cumulative: n = 2 waits for the second speak call to start, whether or not the
// first has returned. There is no time limit.
void waitEntered(Gate& g, int n) {
    std::unique_lock lock(g.mutex);
    g.changed.wait(lock, [&] { return g.entered >= n; });
}

// The gate is never closed again, so later texts pass straight through.
void openGate(Gate& g) {
    std::lock_guard lock(g.mutex);
    g.open = true;
    g.changed.notify_all();
}

TEST(DesktopSpeech, SpeaksInOrderAndDropsStaleTextsWhileTheVoiceIsBusy) {
    auto gate = std::make_shared<Gate>();
    DesktopSpeech speech({[gate](std::string&) { return std::make_unique<GateVoice>(gate); }});
    speech.say(SpeechKind::Signal, "first");
    waitEntered(*gate, 1);
    // The voice is stuck on "first": these calls must come straight back.
    speech.say(SpeechKind::Stop, "1000 yards");
    speech.say(SpeechKind::Message, "Line clear ahead");
    // Replaces "1000 yards" and is itself replaced by "200 yards", which makes the two counted
    // below. The surviving Stop is said after the Message, although the first Stop was queued
    // before it.
    speech.say(SpeechKind::Stop, "500 yards");
    speech.say(SpeechKind::Stop, "200 yards");
    openGate(*gate);
    ASSERT_TRUE(speech.waitUntilQuiet(60));
    // Taken only after the queue is quiet, since the voice needs this mutex to finish. Being
    // declared after speech, the lock is released before speech is destroyed.
    std::lock_guard lock(gate->mutex);
    EXPECT_EQ(gate->said, (std::vector<std::string>{"first", "Line clear ahead", "200 yards"}));
    EXPECT_EQ(speech.counts().spoken, 3);
    EXPECT_EQ(speech.counts().replaced, 2);
    EXPECT_EQ(speech.status(), "gate");
}

TEST(DesktopSpeech, CancelSilencesTheVoiceAndEmptiesTheQueue) {
    auto gate = std::make_shared<Gate>();
    DesktopSpeech speech({[gate](std::string&) { return std::make_unique<GateVoice>(gate); }});
    speech.say(SpeechKind::Report, "a long report");
    waitEntered(*gate, 1);
    speech.say(SpeechKind::Signal, "never said");
    // The gate stays closed in this test, so only the interrupt can let speak return.
    speech.cancel();
    ASSERT_TRUE(speech.waitUntilQuiet(60));
    std::lock_guard lock(gate->mutex);
    EXPECT_EQ(gate->interrupts, 1);
    EXPECT_EQ(gate->said, (std::vector<std::string>{"a long report"}));
}

TEST(DesktopSpeech, AnAwsWarningCutsInAndTheCutSentenceIsSaidAgain) {
    auto gate = std::make_shared<Gate>();
    DesktopSpeech speech({[gate](std::string&) { return std::make_unique<GateVoice>(gate); }});
    speech.say(SpeechKind::Report, "Inspector's report at Stevenage");
    waitEntered(*gate, 1);
    speech.say(SpeechKind::Stop, "Stevenage, 500 yards.");
    speech.say(SpeechKind::Aws, "AWS warning, press Space.");
    waitEntered(*gate, 2); // the report gave way at once, before the gate opened
    openGate(*gate);
    ASSERT_TRUE(speech.waitUntilQuiet(60));
    std::lock_guard lock(gate->mutex);
    EXPECT_EQ(gate->interrupts, 1);
    // The report appears first where it was cut and again at the end, behind the Stop that was
    // queued while it was being spoken.
    EXPECT_EQ(gate->said, (std::vector<std::string>{
                              "Inspector's report at Stevenage", "AWS warning, press Space.",
                              "Stevenage, 500 yards.", "Inspector's report at Stevenage"}));
}

TEST(DesktopSpeech, AVoiceThatHangsDoesNotHoldUpTheEnd) {
    auto gate = std::make_shared<Gate>();
    // With the gate closed as well, nothing can make speak return until openGate below.
    gate->ignoreInterrupt = true;
    {
        DesktopSpeech speech({[gate](std::string&) { return std::make_unique<GateVoice>(gate); }});
        speech.say(SpeechKind::Signal, "stuck");
        waitEntered(*gate, 1);
        speech.say(SpeechKind::Stop, "queued");
        EXPECT_FALSE(speech.waitUntilQuiet(0.05));
    }                // the destructor gives up on the voice and returns
    openGate(*gate); // the left-behind thread can still finish safely
}

TEST(DesktopSpeech, FallsBackWhenTheFirstVoiceIsMissingOrFails) {
    auto gate = std::make_shared<Gate>();
    gate->open = true;
    struct Broken : Voice {
        bool speak(std::string_view) override { return false; }
        void interrupt() override {}
        std::string_view name() const override { return "broken"; }
    };
    // Covers both kinds of failure: a factory that yields no voice, and a voice whose speak
    // returns false. The text Broken refuses must still reach the third voice.
    DesktopSpeech speech({
        [](std::string& error) -> std::unique_ptr<Voice> {
            error = "no service answered";
            return nullptr;
        },
        [](std::string&) -> std::unique_ptr<Voice> { return std::make_unique<Broken>(); },
        [gate](std::string&) { return std::make_unique<GateVoice>(gate); },
    });
    speech.say(SpeechKind::Aws, "AWS warning");
    speech.say(SpeechKind::Signal, "Signal at green");
    ASSERT_TRUE(speech.waitUntilQuiet(60));
    std::lock_guard lock(gate->mutex);
    EXPECT_EQ(gate->said, (std::vector<std::string>{"AWS warning", "Signal at green"}));
    EXPECT_EQ(speech.status(), "gate");
}

TEST(DesktopSpeech, AMissingProgramIsAFailureNotAHang) {
    DesktopSpeechOptions options;
    options.trySpeechDispatcher = false;
    options.espeak.program = "/nonexistent/espeak-ng";
    DesktopSpeech speech(options);
    speech.say(SpeechKind::Message, "nobody hears this");
    // A failed text must also leave the queue, or this would not become quiet.
    ASSERT_TRUE(speech.waitUntilQuiet(60));
    EXPECT_EQ(speech.counts().failed, 1);
    EXPECT_EQ(speech.status(), "espeak-ng could not speak");
}

// sox's statistics of a sound file: the length in seconds and the RMS amplitude.
struct SoundStats {
    double seconds = 0;
    double rms = 0;
};

SoundStats measure(const std::string& wav) {
    // The -n output discards the audio; sox prints its statistics on stderr, hence the parsing of
    // r.err.
    const test::ChildResult r = test::runChild("/usr/bin/sox", {wav, "-n", "stat"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    SoundStats s;
    // Reads the number after the first colon following the name: "Length (seconds):  2.5" gives
    // 2.5. A missing name gives -1, which fails the lower bounds checked by the caller.
    auto field = [&](const std::string& name) {
        const std::size_t at = r.err.find(name);
        if (at == std::string::npos) return -1.0;
        return std::atof(r.err.c_str() + r.err.find(':', at) + 1);
    };
    s.seconds = field("Length (seconds)");
    // The run of spaces has to match sox's column padding exactly.
    s.rms = field("RMS     amplitude");
    return s;
}

// The fallback voice for real: espeak-ng through its process, into a file
// that sox measures. (The test packages install both.)
TEST(DesktopSpeech, EspeakSpeaksAnAnnouncementThatIsNotSilence) {
    ASSERT_TRUE(std::filesystem::exists("/usr/bin/sox")) << "sox is a test package";
    // The process id keeps test processes running side by side from sharing a file.
    const std::string wav = (std::filesystem::temp_directory_path() /
                             ("vk-speech-" + std::to_string(::getpid()) + ".wav"))
                                .string();
    DesktopSpeechOptions options;
    options.trySpeechDispatcher = false;
    options.espeak.wavPath = wav;
    {
        DesktopSpeech speech(options);
        // A text that looks like an option must be read, not obeyed.
        speech.say(SpeechKind::Signal, "-w /dev/null Signal ahead at double yellow");
        ASSERT_TRUE(speech.waitUntilQuiet(60));
        EXPECT_EQ(speech.status(), "espeak-ng");
        EXPECT_EQ(speech.counts().spoken, 1);
    }
    const SoundStats s = measure(wav);
    std::filesystem::remove(wav);
    EXPECT_GT(s.seconds, 1.0);
    EXPECT_GT(s.rms, 0.01);
}

} // namespace
} // namespace vk::speech
