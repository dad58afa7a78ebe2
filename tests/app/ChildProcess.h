/*
 * Runs a program for a test and brings back its exit code, standard output and error output. The
 * child is forked with each output stream tied to a pipe; the parent reads both pipes side by side
 * until they end or the time limit passes, then collects the child's status.
 */
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace vk::test {

// A program run to its end with its output captured. A run that outlives
// its limit is killed and marked, so a hang fails a test instead of holding
// it up.
struct ChildResult {
    // A program that cannot be executed gives 127 instead, from the forked child's own _exit;
    // death by a signal leaves -1.
    int exitCode = -1; // -1 when killed or not started
    bool timedOut = false;
    std::string out, err;
};

// `unset` names variables removed from the child's environment, `set` holds
// "NAME=value" entries added to it.
inline ChildResult runChild(const std::string& program, const std::vector<std::string>& args,
                            const std::vector<std::string>& unset = {},
                            const std::vector<std::string>& set = {}, int limitSeconds = 60) {
    ChildResult result;
    int outPipe[2], errPipe[2];
    // Close-on-exec keeps the pipe's own descriptors out of the new program. The dup2 copies on 1
    // and 2 do not inherit the flag and stay open.
    if (::pipe2(outPipe, O_CLOEXEC) != 0) return result;
    if (::pipe2(errPipe, O_CLOEXEC) != 0) return result;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(outPipe[1], 1);
        ::dup2(errPipe[1], 2);
        // Removals come before additions, so a name given in both lists ends up set.
        for (const std::string& name : unset)
            ::unsetenv(name.c_str());
        for (const std::string& entry : set) {
            // Split at the first equals sign, so the value may contain others.
            std::size_t eq = entry.find('=');
            ::setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (pid < 0) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        return result;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    // Pipes not yet at end of file. A pipe ends only when every write end is closed, which is why
    // the parent gave up its own copies above.
    int open = 2;
    while (open > 0) {
        // Worked out anew on each turn, so the limit covers the whole of the reading and not each
        // single wait.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) {
            result.timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        if (::poll(fds, 2, static_cast<int>(left)) < 0) continue;
        for (int i = 0; i < 2; ++i) {
            // Any event counts, not just POLLIN: a closed pipe may report only a hang-up, and the
            // read must still run to see the end.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                ::close(fds[i].fd);
                // poll ignores negative descriptors, so the other pipe can be waited for alone.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (pollfd& f : fds)
        if (f.fd >= 0) ::close(f.fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!result.timedOut && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}

} // namespace vk::test
