/*
 * Runs a program with its output captured, and finds programs on $PATH. Run makes two pipes,
 * spawns the child, then loops until it ends or the deadline passes: wait for output, drain it,
 * check for an exit. Reading must go on while waiting, since a child that fills a pipe nobody
 * empties would block and never exit. After the loop the child is reaped, the rest of its output
 * collected and the pipes closed.
 */
#include "platform/notify/process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace Kestrel::Platform {
namespace {

using Clock = std::chrono::steady_clock;

// The -1 makes a second call do nothing and tells the loop in Run that this stream has ended.
void CloseQuietly(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Reads what is there; false once the other end is closed.
bool Drain(int fd, std::string& into, size_t cap) {
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            // Bytes beyond the cap are read and thrown away, so the child can keep writing. With a
            // cap of 65536 and 65000 bytes held, a read of 4096 adds only 536.
            size_t room = into.size() < cap ? cap - into.size() : 0;
            into.append(buf, std::min(room, size_t(n)));
            continue;
        }
        if (n == 0) return false;
        if (errno == EINTR) continue;
        // On a non-blocking descriptor this means empty for now, so the stream counts as open;
        // other errors count as closed. On a blocking one, read would wait here instead.
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

int ExitCodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

bool IsExecutableFile(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

SpawnProcessRunner::SpawnProcessRunner(double timeoutSeconds, size_t outputCap)
    : timeoutSeconds_(timeoutSeconds), outputCap_(outputCap) {}

ProcessResult SpawnProcessRunner::Run(const std::vector<std::string>& argv) {
    ProcessResult result;
    if (argv.empty() || argv[0].empty() || argv[0][0] != '/') {
        result.failure = "the program must be given by its absolute path";
        return result;
    }
    int out[2] = {-1, -1}, err[2] = {-1, -1};
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        result.failure = std::string("cannot make pipes: ") + std::strerror(errno);
        // When the second pipe2 fails the first pair is already open; the -1 start values let this
        // close just what was made. The errno text is taken before that, as close could change it.
        for (int* fd : {&out[0], &out[1], &err[0], &err[1]}) CloseQuietly(*fd);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The pipe ends themselves close at exec, but the copies on 1 and 2 do not, so the child keeps
    // only those.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // The game may block or ignore signals (SIGPIPE, SIGCHLD); the child starts with defaults.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // posix_spawn takes char* but does not write to the strings. They belong to `argv`, which
    // outlives the call.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // The error number comes back as the result, which is why the message below uses rc and not
    // errno.
    int rc = ::posix_spawn(&pid, argv[0].c_str(), &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // While this process held a write end, reading would never report the end of the stream.
    CloseQuietly(out[1]);
    CloseQuietly(err[1]);
    if (rc != 0) {
        result.failure = "cannot start " + argv[0] + ": " + std::strerror(rc);
        CloseQuietly(out[0]);
        CloseQuietly(err[0]);
        return result;
    }
    result.started = true;
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);
    ::fcntl(err[0], F_SETFL, O_NONBLOCK);

    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeoutSeconds_));
    int status = 0;
    bool exited = false, reapedElsewhere = false;
    while (!exited) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            ::kill(pid, SIGKILL);
            result.timedOut = true;
            break;
        }
        if (out[0] >= 0 || err[0] >= 0) {
            pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
            // poll passes over negative descriptors, so a stream already closed can stay in the
            // array. Waking at least once a second lets waitpid notice a child that ended while
            // one of its own children keeps a pipe open.
            int n = ::poll(fds, 2, int(std::min<long long>(left, 1000)));
            if (n < 0 && errno != EINTR) break;
            if (out[0] >= 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) && !Drain(out[0], result.output, outputCap_))
                CloseQuietly(out[0]);
            if (err[0] >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) && !Drain(err[0], result.errors, outputCap_))
                CloseQuietly(err[0]);
        } else {
            // Both streams closed: the program is ending (or has handed them to a child of its own).
            ::usleep(2000);
        }
        pid_t w = ::waitpid(pid, &status, WNOHANG);
        if (w == pid) exited = true;
        if (w < 0 && errno == ECHILD) {
            // Reaped elsewhere (a SIGCHLD handler of the program's own): it has ended, how is unknown.
            result.failure = "the program's exit status was taken by someone else";
            reapedElsewhere = true;
            break;
        }
    }
    // A child killed at the deadline must still be waited for, or it would stay behind as a
    // zombie. The wait is repeated when a signal interrupts it.
    if (!exited && !reapedElsewhere) {
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    for (int* fd : {&out[0], &err[0]}) {
        // The child may have written just before it ended, after the last drain in the loop; this
        // collects what is still in the pipes.
        if (*fd >= 0) Drain(*fd, fd == &out[0] ? result.output : result.errors, outputCap_);
        CloseQuietly(*fd);
    }
    result.exitCode = reapedElsewhere ? -1 : ExitCodeOf(status);
    return result;
}

std::string FindExecutable(std::string_view name) {
    if (name.empty()) return "";
    // A name with a slash is not searched for: "/usr/bin/env" is checked as it stands, while
    // "bin/env" gives "".
    if (name.find('/') != std::string_view::npos) {
        std::string path(name);
        return path.front() == '/' && IsExecutableFile(path) ? path : "";
    }
    const char* env = std::getenv("PATH");
    std::string_view dirs = env && *env ? env : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // `<=` lets a trailing colon through: for "/a:" the last start is 3, the text's length, which
    // gives an empty entry that is skipped. "/usr/bin:bin:/bin" tries /usr/bin, then /bin.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        std::string_view dir = dirs.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Relative entries of $PATH would depend on the game's working folder; they are passed by.
        if (!dir.empty() && dir.front() == '/') {
            std::string candidate = std::string(dir) + "/" + std::string(name);
            if (IsExecutableFile(candidate)) return candidate;
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return "";
}

}  // namespace Kestrel::Platform
