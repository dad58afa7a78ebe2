// The session's speech service for real: a speech-dispatcher of the test's own
// on a socket of its own, with its dummy voice and ALSA's null device (the
// machine needs no sound card), reached through the library loaded at run
// time. The test starts the service and ends it by its process id.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "backends/speech/DesktopSpeech.h"
#include "support/ScratchDir.h"

extern char** environ;

// libspeechd's spd_open2 leaks its own error text when no service answers;
// the library is built without frame pointers, so only the slow unwinder
// finds the frame to name.
extern "C" const char* __lsan_default_options() {
    return "fast_unwind_on_malloc=0";
}
extern "C" const char* __lsan_default_suppressions() {
    return "leak:spd_open2\n";
}

namespace vk::speech {
namespace {

namespace fs = std::filesystem;

class OwnSpeechService {
public:
    explicit OwnSpeechService(const fs::path& dir) : dir_(dir) {
        fs::create_directories(dir / "home");
        fs::create_directories(dir / "conf");
        std::ofstream(dir / "home" / ".asoundrc") << "pcm.!default { type null }\n";
        std::ofstream(dir / "conf" / "speechd.conf") << "AudioOutputMethod \"alsa\"\n";
        socket_ = (dir / "sock").string();
        // Its own HOME, for the null sound device; everything else as ours.
        std::vector<std::string> env{"HOME=" + (dir / "home").string()};
        for (char** e = environ; *e; ++e)
            if (std::string_view(*e).substr(0, 5) != "HOME=") env.emplace_back(*e);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string log = dir.string(), conf = (dir / "conf").string();
        std::vector<std::string> args{"speech-dispatcher", "-s", "-l",    "4",  "-t", "60", "-c",
                                      "unix_socket",       "-S", socket_, "-L", log,  "-C", conf};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (::posix_spawn(&pid_, "/usr/bin/speech-dispatcher", &actions, nullptr, argv.data(),
                          envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // Ready when its socket is there; ten seconds at most.
        for (int i = 0; i < 200 && !fs::exists(socket_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~OwnSpeechService() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    bool ready() const { return pid_ > 0 && fs::exists(socket_); }
    std::string address() const { return "unix_socket:" + socket_; }
    std::string log() const {
        std::ifstream in(dir_ / "speech-dispatcher.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    fs::path dir_;
    std::string socket_;
    pid_t pid_ = -1;
};

TEST(SpeechDispatcher, SpeaksThroughTheSessionServiceLoadedAtRunTime) {
    ASSERT_TRUE(fs::exists("/usr/bin/speech-dispatcher")) << "speech-dispatcher is a test package";
    test::ScratchDir scratch("speechd");
    OwnSpeechService service(scratch.path());
    ASSERT_TRUE(service.ready()) << service.log();
    ::setenv("SPEECHD_ADDRESS", service.address().c_str(), 1);

    DesktopSpeechOptions options;
    options.espeak.program = "/nonexistent/espeak-ng"; // so only the service can speak
    {
        DesktopSpeech speech(options);
        speech.say(SpeechKind::Signal, "Next signal single yellow, at milepost 14.4.");
        speech.say(SpeechKind::Stop, "Stevenage, 500 yards.");
        // The service says when each message has ended; the queue then goes on.
        ASSERT_TRUE(speech.waitUntilQuiet(60));
        EXPECT_EQ(speech.status(), "speech-dispatcher");
        EXPECT_EQ(speech.counts().spoken, 2);
        EXPECT_EQ(speech.counts().failed, 0);
    }
    ::unsetenv("SPEECHD_ADDRESS");
    // Both reached the service's voice.
    EXPECT_NE(service.log().find("Module speak"), std::string::npos) << service.log();
}

TEST(SpeechDispatcher, WithoutAServiceTheLibrarySaysSoAtOnce) {
    test::ScratchDir scratch("speechd-none");
    ::setenv("SPEECHD_ADDRESS", ("unix_socket:" + (scratch.path() / "none").string()).c_str(), 1);
    std::string error;
    EXPECT_EQ(openSpeechDispatcher(error), nullptr);
    EXPECT_NE(error.find("speech-dispatcher"), std::string::npos) << error;
    ::unsetenv("SPEECHD_ADDRESS");
}

} // namespace
} // namespace vk::speech
