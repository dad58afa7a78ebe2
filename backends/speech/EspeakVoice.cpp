/*
 * Speaks each text by running the configured program once, with the text piped to its standard
 * input and its output discarded. speak() starts the process, writes the line, closes the pipe so
 * the program sees the end of its input, then waits for it to exit. Meanwhile interrupt() may come
 * from another thread; the two share the process id, guarded by the mutex and zero when there is
 * nothing to signal.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <vector>

#include "backends/speech/Voice.h"

extern char** environ;

namespace vk::speech {

namespace {

class EspeakVoice : public Voice {
public:
    explicit EspeakVoice(EspeakOptions options) : options_(std::move(options)) {}

    bool speak(std::string_view text) override {
        std::vector<std::string> args{options_.program, "-v", options_.voice};
        if (options_.wordsPerMinute > 0) {
            args.push_back("-s");
            args.push_back(std::to_string(options_.wordsPerMinute));
        }
        if (!options_.wavPath.empty()) {
            args.push_back("-w");
            args.push_back(options_.wavPath);
        }
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        int in[2];
        // Close-on-exec keeps the child from inheriting the write end; holding that itself, it
        // would never reach the end of its input.
        if (::pipe2(in, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // The speaking thread blocks every signal; the program must not
        // inherit that, or it could not be stopped.
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        // An ignored signal stays ignored across exec, so these two go back to their default
        // action, or SIGTERM might not end the program.
        sigaddset(&defaults, SIGPIPE);
        sigaddset(&defaults, SIGTERM);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        pid_t pid = 0;
        // Held across the spawn, so interrupt() finds either no process or the id of one that has
        // started.
        std::unique_lock lock(mutex_);
        const int spawned = ::posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
        if (spawned == 0) pid_ = pid;
        lock.unlock();
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
        ::close(in[0]);
        if (spawned != 0) {
            ::close(in[1]);
            return false;
        }

        // A short sentence fits the pipe; a program that stops reading gives
        // EPIPE (SIGPIPE is blocked on this thread), not a hang.
        std::string line(text);
        line += '\n';
        const char* p = line.data();
        std::size_t left = line.size();
        while (left > 0) {
            const ssize_t n = ::write(in[1], p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        ::close(in[1]);

        // Wait without reaping, so that interrupt() can never signal a
        // process id that has been given to another program meanwhile.
        siginfo_t info{};
        while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 &&
               errno == EINTR) {}
        lock.lock();
        pid_ = 0;
        lock.unlock();
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        // Exit code 0 gives true and 1 gives false, which makes the speaking thread drop this
        // voice. Death by a signal counts as true, so a text stopped by interrupt() does not cost
        // the voice.
        return WIFEXITED(status) ? WEXITSTATUS(status) == 0 : WIFSIGNALED(status);
    }

    void interrupt() override {
        std::lock_guard lock(mutex_);
        // Zero must not reach kill(), which would signal this whole process group.
        if (pid_ > 0) ::kill(pid_, SIGTERM);
    }

    std::string_view name() const override { return "espeak-ng"; }

private:
    EspeakOptions options_;
    std::mutex mutex_;
    pid_t pid_ = 0;
};

} // namespace

std::unique_ptr<Voice> makeEspeakVoice(const EspeakOptions& options) {
    return std::make_unique<EspeakVoice>(options);
}

} // namespace vk::speech
