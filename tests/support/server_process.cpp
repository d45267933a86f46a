/*
 * Runs the server program as a child process and gives tests its address. The constructor makes a
 * folder, spawns the server and polls a file for the port. Spawn also carries the admin commands,
 * which work on the same data folder, and the destructor stops the server before deleting that
 * folder.
 */
#include "tests/support/server_process.h"

#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace Kestrel::Testing {
namespace {
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

// Folds both endings into one number as shells do: an exit status as it is, a signal as 128 plus
// its number, so SIGTERM (15) gives 143.
int WaitFor(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
}  // namespace

ServerProcess::ServerProcess(std::string binary, std::vector<std::string> extra) : binary_(std::move(binary)) {
    char pattern[] = "/tmp/plumtide-server-XXXXXX";
    if (!::mkdtemp(pattern)) return;
    dir_ = pattern;
    const std::string portFile = dir_ + "/port";
    std::vector<std::string> args{"--data", dir_ + "/data", "--port", "0", "--port-file", portFile, "--dev-social",
                                  "--identity-pool-id", kPool};
    args.insert(args.end(), extra.begin(), extra.end());
    pid_ = Spawn(args, "");
    // Port 0 lets the system choose, so the number is known only once the file holds it. 4000
    // tries 5 ms apart wait about 20 seconds; after that port_ is still 0 and running() is false.
    for (int i = 0; i < 4000 && port_ == 0 && pid_ > 0; ++i) {
        std::ifstream(portFile) >> port_;
        if (port_ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

ServerProcess::~ServerProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        WaitFor(pid_);
    }
    // FTW_DEPTH visits contents before their directory, which must be empty to be removed;
    // FTW_PHYS keeps symbolic links from being followed.
    if (!dir_.empty()) ::nftw(dir_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string ServerProcess::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
std::string ServerProcess::gatewayUrl() const { return baseUrl() + "prod/"; }
std::string ServerProcess::socialUrl() const { return baseUrl() + "social/"; }

pid_t ServerProcess::Spawn(std::vector<std::string> args, const std::string& input) const {
    args.insert(args.begin(), binary_);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int in[2];
    if (::pipe(in) != 0) return -1;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::close(in[1]);
        ::setenv("PLUMTIDE_API_KEY", kApiKey, 1);
        ::setenv("PLUMTIDE_QUIET", "1", 1);
        int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, 1);
        ::dup2(devnull, 2);
        ::execv(argv[0], argv.data());
        // _exit skips the exit handlers and buffered output inherited from the test process.
        _exit(127);
    }
    ::close(in[0]);
    // Closing the write end afterwards gives the child end of file, at once when there is no
    // input.
    if (!input.empty()) (void)!::write(in[1], input.data(), input.size());
    ::close(in[1]);
    return pid;
}

int ServerProcess::Admin(std::vector<std::string> args, const std::string& input) const {
    args.insert(args.begin(), {"admin", "--data", dir_ + "/data"});
    pid_t pid = Spawn(args, input);
    return pid > 0 ? WaitFor(pid) : -1;
}

bool ServerProcess::AddUser(const std::string& id, const std::string& name, const std::string& password) const {
    return Admin({"user", "add", id, "--name", name, "--password-stdin"}, password + "\n") == 0;
}

bool ServerProcess::MakeFriends(const std::string& a, const std::string& b) const {
    return Admin({"friend", "add", a, b}) == 0;
}

}  // namespace Kestrel::Testing
