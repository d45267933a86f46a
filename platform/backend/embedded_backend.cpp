/*
 * Runs plumtide-server as a child process and follows it from fork to reaping. Launch checks the
 * options, prepares the folder, arguments and environment, and forks; WaitUntilAnswering, which
 * needs a Launch before it, reads the port from the port file and probes /health until it gets a
 * 200; Stop ends and reaps the child. They share pid_, port_ and answering_: pid_ above zero means
 * a child not yet reaped, and answering_ decides whether rootUrl gives an address. A server that
 * ends by itself is noticed only when Exited looks, so running() can stay true until then.
 */
#include "platform/backend/embedded_backend.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/http_client.h"
#include "engine/key_value_store.h"
#include "engine/log.h"

extern char** environ;

namespace Kestrel::Platform {
namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Settings the server would otherwise take from the game's environment: the embedded server
// always keeps its data in its own folder and is given its key by us.
constexpr std::string_view kDroppedEnvironment[] = {"PLUMTIDE_API_KEY=", "PLUMTIDE_POSTGRES_URL=",
                                                   "PLUMTIDE_IDENTITY_POOL_ID="};

// Copies this process's environment without the dropped entries, then appends the key, so an
// inherited PLUMTIDE_API_KEY cannot stand beside ours. The prefixes end in "=": PLUMTIDE_API_KEY=x
// is dropped, while PLUMTIDE_API_KEY_FILE=x would pass.
std::vector<std::string> ChildEnvironment(const std::string& apiKey) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        std::string_view entry(*e);
        bool dropped = false;
        for (std::string_view prefix : kDroppedEnvironment) dropped = dropped || entry.starts_with(prefix);
        if (!dropped) env.emplace_back(entry);
    }
    env.push_back("PLUMTIDE_API_KEY=" + apiKey);
    return env;
}

// The pointers lead into the strings of `texts`, which must outlive the result and stay unchanged
// while it is used. The closing nullptr marks the end of the list for execve.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> p;
    for (std::string& t : texts) p.push_back(t.data());
    p.push_back(nullptr);
    return p;
}

bool IsExecutable(const fs::path& p) {
    // With an error_code a missing or unreadable path gives false instead of an exception.
    std::error_code ec;
    return fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

// The server's answer to its health check: true once it says 200.
bool Answers(int port) {
    Engine::HttpClient client;
    Engine::HttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(port) + "/health";
    request.timeoutSeconds = 1;
    request.connectTimeoutSeconds = 1;
    request.maxResponseBytes = 4096;
    auto op = client.Send(std::move(request));
    // Half a second beyond the request's own one-second limits, so the loop ends even if the
    // operation is never marked done.
    const auto deadline = Clock::now() + std::chrono::milliseconds(1500);
    while (!op->done && Clock::now() < deadline) {
        client.Poll();
        if (!op->done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return op->done && op->response.ok() && op->response.status == 200;
}
}  // namespace

EmbeddedBackend::~EmbeddedBackend() { Stop(); }

std::string EmbeddedBackend::ThisProgram() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    // An unreadable link gives "", which FindServerBinary in turn answers with "".
    return ec ? std::string() : self.string();
}

std::string EmbeddedBackend::FindServerBinary(const std::string& program) {
    if (program.empty()) return {};
    const fs::path dir = fs::path(program).parent_path();
    // The first executable match wins. For /opt/game/bin/game these are
    // /opt/game/bin/plumtide-server, then /opt/game/bin/../server/plumtide-server, which is
    // returned as /opt/game/server/plumtide-server.
    for (const fs::path& candidate : {dir / "plumtide-server", dir / ".." / "server" / "plumtide-server"})
        if (IsExecutable(candidate)) return fs::weakly_canonical(candidate).string();
    return {};
}

std::string EmbeddedBackend::rootUrl() const {
    return answering_ ? "http://127.0.0.1:" + std::to_string(port_) + "/" : std::string();
}

bool EmbeddedBackend::Launch(const EmbeddedBackendOptions& options, std::string* error) {
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    // Ends and reaps the child of an earlier Launch, so one object never has two servers. This
    // happens before the checks: a Launch refused below has still stopped the old server.
    Stop();
    options_ = options;
    if (options.serverBinary.empty() || !IsExecutable(options.serverBinary))
        return fail("no server program" + (options.serverBinary.empty() ? std::string() : " at " + options.serverBinary));
    if (options.apiKey.empty()) return fail("no API key is set for the gateway");
    if (options.dataDir.empty()) return fail("no folder for the server's data");
    std::error_code ec;
    fs::create_directories(options.dataDir, ec);
    // The folder holds every player's cloud data of this machine's server: its owner's alone.
    fs::permissions(options.dataDir, fs::perms::owner_all, fs::perm_options::replace, ec);
    // The folder itself is tested because create_directories also returns false for one that
    // already exists.
    if (!fs::is_directory(options.dataDir)) return fail("cannot create " + options.dataDir);
    const fs::path dir(options.dataDir);
    portFile_ = (dir / "port").string();
    logPath_ = (dir / "server.log").string();
    seedMarker_ = (dir / "seeded").string();
    // A port file left by an earlier run would send WaitUntilAnswering to an old port.
    fs::remove(portFile_, ec);

    std::vector<std::string> args = {options.serverBinary, "--data",      options.dataDir, "--listen",
                                     "127.0.0.1",          "--port",      std::to_string(options.port),
                                     "--port-file",        portFile_,     "--dev-social"};
    if (!options.identityPoolId.empty()) args.insert(args.end(), {"--identity-pool-id", options.identityPoolId});
    seeding_ = false;
    // The marker is written only after a seeded server has answered, so a start that fails before
    // that is given the seed again next time.
    if (options.firstStartSeed && !fs::exists(seedMarker_, ec)) {
        const std::string seedFile = (dir / "seed.json").string();
        std::string why;
        if (!Engine::WriteFileAtomically(seedFile, options.firstStartSeed(), &why)) return fail(why);
        args.insert(args.end(), {"--seed", seedFile});
        seeding_ = true;
    }
    // Strings and pointer lists are built before the fork: in the child, allocating could wait
    // forever on a heap lock that another thread held at that moment.
    std::vector<std::string> env = ChildEnvironment(options.apiKey);
    std::vector<char*> argv = Pointers(args), envp = Pointers(env);

    // O_TRUNC starts the log afresh, so LastLogLine speaks of this launch only. O_CLOEXEC closes
    // this descriptor at exec, while the copies dup2 makes on 1 and 2 stay open for the server.
    const int log = ::open(logPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (log < 0) return fail("cannot write " + logPath_ + ": " + std::strerror(errno));
    const int devnull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // Taken before the fork so that the child can tell whether its parent is still the game.
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        // Only calls that are safe between fork and exec from here on.
        ::setpgid(0, 0);  // the terminal's Ctrl-C is the game's to handle; the game then stops us
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(1);  // the game died before the line above
        // Blocked and ignored signals stay so across exec. If the game blocked SIGTERM, the server
        // would inherit that and Stop would have to wait for its SIGKILL.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGTERM, SIG_DFL);
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGHUP, SIG_DFL);
        if (devnull >= 0) ::dup2(devnull, 0);
        ::dup2(log, 1);
        ::dup2(log, 2);
        ::execve(argv[0], argv.data(), envp.data());
        // Reached only when execve fails. Descriptor 2 is the log by now, so WaitUntilAnswering
        // reports exit status 127 together with this line.
        static const char msg[] = "plumtide-server could not be run\n";
        [[maybe_unused]] ssize_t n = ::write(2, msg, sizeof msg - 1);
        ::_exit(127);
    }
    // Saved first because close may overwrite the errno that fork left.
    const int forkErrno = errno;
    ::close(log);
    if (devnull >= 0) ::close(devnull);
    if (child < 0) return fail(std::string("cannot start the server: ") + std::strerror(forkErrno));
    pid_ = child;
    // Stays 0 until WaitUntilAnswering has read the port file, even when the options name a fixed
    // port.
    port_ = 0;
    answering_ = false;
    return true;
}

// Looks without blocking and reaps the child if it has ended; with no child it returns true and
// leaves *status alone. An exit with 3 gives 3, death by SIGKILL (9) gives 137, and a failed
// waitpid gives -1.
bool EmbeddedBackend::Exited(int* status) {
    if (pid_ <= 0) return true;
    int s = 0;
    pid_t r = ::waitpid(pid_, &s, WNOHANG);
    if (r == 0) return false;
    if (status) *status = r == pid_ ? (WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s)) : -1;
    // Once reaped, the number may be given to another process, so it must not be signalled or
    // waited for again.
    pid_ = -1;
    answering_ = false;
    return true;
}

bool EmbeddedBackend::WaitUntilAnswering(std::string* error) {
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (pid_ <= 0) return fail("the server is not running");
    // Success is remembered: a further call returns at once without a new probe.
    if (answering_) return true;
    const auto deadline = Clock::now() + std::chrono::duration<double>(options_.startSeconds);
    while (Clock::now() < deadline) {
        int status = 0;
        // Checked first in each round, so a server that dies at start is reported with its last
        // log line at once and not after the full wait.
        if (Exited(&status)) {
            std::string last = LastLogLine();
            return fail("the server stopped at start (exit status " + std::to_string(status) + ")" +
                        (last.empty() ? std::string() : ": " + last));
        }
        if (port_ <= 0) {
            std::ifstream in(portFile_);
            int port = 0;
            // A file that is missing or still empty fails the extraction and is opened again next
            // round; only 1 to 65535 is taken.
            if (in >> port && port > 0 && port < 65536) port_ = port;
        }
        if (port_ > 0 && Answers(port_)) {
            answering_ = true;
            if (seeding_) {
                // The seed was taken (the server applies it before it listens): later starts
                // leave the version item to whoever changes it.
                std::string why;
                if (!Engine::WriteFileAtomically(seedMarker_, "1\n", &why))
                    Engine::Log::Warning("embedded backend: " + why + "; the seed will be applied again");
                seeding_ = false;
            }
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Also reaps the child and clears pid_, so a later Launch finds nothing left over.
    Stop(0.5);
    return fail("the server did not answer within " + std::to_string(static_cast<int>(options_.startSeconds * 1000)) +
                " ms");
}

int EmbeddedBackend::Stop(double graceSeconds) {
    if (pid_ <= 0) return -1;
    int status = -1;
    ::kill(pid_, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::duration<double>(graceSeconds);
    // Exited reaps the child and clears pid_ itself, so this loop returns within about 2 ms of the
    // server's end and uses the full grace only for one that lingers.
    while (!Exited(&status)) {
        if (Clock::now() >= deadline) {
            ::kill(pid_, SIGKILL);
            int s = 0;
            // This wait may block because SIGKILL cannot be caught or ignored. A server ended this
            // way normally gives 128 + 9 = 137.
            if (::waitpid(pid_, &s, 0) == pid_) status = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
            pid_ = -1;
            answering_ = false;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    port_ = 0;
    return status;
}

std::string EmbeddedBackend::LastLogLine() const {
    std::string text, why;
    if (logPath_.empty() || !Engine::ReadWholeFile(logPath_, text, 1 << 20, &why)) return {};
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // The trailing line ends are gone by now, otherwise the last line would come out empty:
    // "a\nb\n" gives "b". A text without any newline is taken whole.
    const size_t start = text.find_last_of('\n');
    return Engine::Printable(start == std::string::npos ? text : text.substr(start + 1), 200);
}

}  // namespace Kestrel::Platform
