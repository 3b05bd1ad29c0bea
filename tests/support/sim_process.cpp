/*
 * Starts the simulator with posix_spawn on two pipes. The constructor reads its first two stdout
 * lines to learn the plain and HTTPS ports. Its stdin pipe stays open for the object's lifetime.
 * The destructor sends SIGTERM, waits with a SIGKILL fallback, and then closes both pipe ends.
 */
#include "tests/support/sim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

// Passed to posix_spawn so the simulator inherits this process's environment.
extern char** environ;

namespace testing_support {
namespace {

// Generous: these limits only turn a hang into a failure.
constexpr int kStartLimitMs = 30000;
// Up to ten seconds for SIGTERM to work before the destructor falls back to SIGKILL.
constexpr auto kStopLimit = std::chrono::seconds(10);

// The next line the child writes, without its line feed; "" when none comes in time.
std::string readLine(int fd) {
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartLimitMs);
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        // Each poll waits only for what is left of the one deadline, so a slowly dribbling line
        // still ends within the limit.
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return "";
        char c = 0;
        // One byte at a time, so nothing after the line feed is taken from the pipe.
        if (read(fd, &c, 1) != 1) return "";
        if (c == '\n') return line;
        line += c;
    }
}

}  // namespace

SimProcess::SimProcess(std::vector<std::string> extraArgs) {
    const char* program = std::getenv("QUORVIK_SIM");
    if (program == nullptr || *program == '\0') return;
    std::vector<std::string> args = {program, "--port", "0", "--stop-on-stdin-eof"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int in[2], out[2];
    // Close-on-exec keeps the child from holding the parent's ends. adddup2 gives the child copies
    // without the flag as stdin and stdout, so closing stdinWrite_ gives the child end-of-file.
    if (pipe2(in, O_CLOEXEC) != 0) return;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, program, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    // Kept even when the spawn fails, so the destructor closes them.
    stdinWrite_ = in[1];
    stdoutRead_ = out[0];
    if (rc != 0) return;
    pid_ = pid;

    const std::string plain = readLine(stdoutRead_);
    const std::string secure = readLine(stdoutRead_);
    // Both lines must arrive, in this order; otherwise both ports stay 0 and running() reports
    // false.
    if (plain.starts_with("port ") && secure.starts_with("https-port ")) {
        port_ = std::atoi(plain.c_str() + 5);
        httpsPort_ = std::atoi(secure.c_str() + 11);
    }
}

SimProcess::~SimProcess() {
    if (pid_ > 0 && !exited_) {  // an exited child is reaped already; its pid may be another's now
        kill(pid_, SIGTERM);
        auto deadline = std::chrono::steady_clock::now() + kStopLimit;
        // Polls every 5 ms; waitpid returns the pid once the child is reaped.
        while (waitpid(pid_, nullptr, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    if (stdinWrite_ >= 0) close(stdinWrite_);
    if (stdoutRead_ >= 0) close(stdoutRead_);
}

std::string SimProcess::host() const {
    return "127.0.0.1:" + std::to_string(port_);
}

std::string SimProcess::platformHost() const {
    return "127.0.0.1:" + std::to_string(httpsPort_);
}

bool SimProcess::running() const {
    if (pid_ <= 0 || port_ <= 0 || exited_) return false;
    // A nonzero result means the child was reaped (or is not ours to wait for), and exited_ keeps
    // that, so later calls never wait on a pid that may have been reused.
    if (waitpid(pid_, nullptr, WNOHANG) != 0) exited_ = true;
    return !exited_;
}

}  // namespace testing_support
