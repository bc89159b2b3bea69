/*
 * Asks for the GL driver's name in a child process, so that a driver that crashes or hangs there
 * does not take this process with it. The constructor starts the child without waiting, its output
 * on a pipe; finish() reads the first line before a deadline and then ends the child. Start
 * failures are kept as text and come out of finish() too.
 */
#include "sdl/GlProbe.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "engine/GlProbePath.hpp"

extern char** environ;

namespace engine::sdl {

namespace {

std::string errnoText(const char* what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

} // namespace

GlProbe::GlProbe(const std::vector<std::string>& argv) {
    if (argv.empty()) {
        startFailure_ = "no probe program";
        return;
    }
    int fds[2];
    // Both ends close on exec; the copy that adddup2 puts on descriptor 1 does not, so the child
    // keeps its output.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        startFailure_ = errnoText("pipe", errno);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    // The driver's own complaints are not the game's.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // The game's own files and sockets are none of the probe's business.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // args[0] is taken as a path, with no search of PATH. The error is the return value, not
    // errno.
    const int error = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child has its own copy; left open here, this one would keep read() from seeing the end
    // of the output when the child exits.
    close(fds[1]);
    if (error != 0) {
        pid_ = -1;
        close(fds[0]);
        startFailure_ = errnoText(("cannot start " + argv[0]).c_str(), error);
        return;
    }
    out_ = fds[0];
}

GlProbe::~GlProbe() {
    stop();
}

void GlProbe::stop() {
    if (out_ >= 0) close(out_);
    out_ = -1;
    // A pid of -1 must not reach kill(), where it means every process that may be signalled;
    // setting it back below also makes a second stop() do nothing.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    pid_ = -1;
}

// The first call settles the answer; later ones return it again and ignore their timeout.
GlProbeResult GlProbe::finish(int timeoutMs) {
    if (finished_) return result_;
    finished_ = true;
    if (!startFailure_.empty()) return result_ = {{}, startFailure_};
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string line;
    bool ended = false; // the child closed its output
    // The line may come in pieces. Output with no line feed is given up once 4096 bytes are in.
    while (line.find('\n') == std::string::npos && line.size() < 4096) {
        // Worked out anew each turn, so pieces and interrupted calls share one deadline.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        pollfd p{out_, POLLIN, 0};
        const int ready = poll(&p, 1, int(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[512];
        const ssize_t n = read(out_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ended = true;
            break;
        }
        line.append(buffer, size_t(n));
    }
    const auto newline = line.find('\n');
    // Without a line feed the text is no answer; from "abc\ndef" the name is "abc".
    if (newline != std::string::npos) {
        line.resize(newline);
        if (!line.empty()) result_.renderer = line;
    }
    if (result_.renderer.empty()) {
        int status = 0;
        pid_t reaped = 0;
        // A child that closed its output may still linger: it is waited for until the deadline only.
        while (ended) {
            reaped = waitpid(pid_, &status, WNOHANG);
            if (reaped < 0 && errno == EINTR) continue;
            if (reaped != 0 || Clock::now() >= deadline) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (reaped == pid_) {
            // Already reaped, so the number may belong to another process by the time stop() runs
            // and must not be killed.
            pid_ = -1;
            result_.failure = WIFEXITED(status) ? "the GL probe found no driver (exit " +
                                                      std::to_string(WEXITSTATUS(status)) + ")"
                                                : "the GL probe crashed";
        } else {
            result_.failure = "the GL probe gave no answer within " + std::to_string(timeoutMs) + " ms";
        }
    }
    // Answered or not, the child has nothing more to say: it goes now, with whatever it loaded.
    stop();
    return result_;
}

// A probe beside the running executable wins over the built-in path: for /opt/game/app, a probe
// file called p is looked for as /opt/game/p.
std::string glProbeProgram() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto beside = self.parent_path() / std::filesystem::path(PLINKORA_GL_PROBE).filename();
        if (std::filesystem::exists(beside, ec)) return beside.string();
    }
    return PLINKORA_GL_PROBE;
}

} // namespace engine::sdl
