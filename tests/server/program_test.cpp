// The plumtide-server program itself: its admin command, start-up with a port file, serving, and
// stopping cleanly on SIGTERM.
#include <gtest/gtest.h>
#include <httplib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "server_test_support.h"

using namespace server_test;

namespace {
// Runs the program with `args` (and the API key in its environment); returns its pid.
pid_t Spawn(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), PLUMTIDE_SERVER_BINARY);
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
        ::execv(argv[0], argv.data());
        _exit(127);
    }
    ::close(in[0]);
    if (!input.empty()) (void)!::write(in[1], input.data(), input.size());
    ::close(in[1]);
    return pid;
}

int Exit(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
}  // namespace

TEST(Program, AdminThenServeThenStopOnSigterm) {
    TempDir dir;
    std::string data = dir.path() + "/data";
    EXPECT_EQ(Exit(Spawn({"admin", "--data", data, "user", "add", "ann", "--name", "Ann", "--password-stdin"}, "pw\n")), 0);
    EXPECT_EQ(Exit(Spawn({"admin", "--data", data, "version", "set", "plumtide", "Android", "Version=2.0.0"})), 0);
    EXPECT_EQ(Exit(Spawn({"admin", "--data", data, "frobnicate"})), 2);
    EXPECT_EQ(Exit(Spawn({"--data", data, "--no-such-option"})), 2);

    std::string portFile = dir.path() + "/port";
    pid_t server = Spawn({"--data", data, "--port", "0", "--port-file", portFile, "--dev-social"});
    int port = 0;
    for (int i = 0; i < 2000 && port == 0; ++i) {
        std::ifstream(portFile) >> port;
        if (port == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GT(port, 0);
    httplib::Client c("127.0.0.1", port);
    auto health = c.Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    auto version = c.Post("/prod/dynamodb/", httplib::Headers{{"x-api-key", kApiKey}},
                          R"({"operation":"read","payload":{"TableName":"VersionData","Key":{"Title":"plumtide","Platform":"Android"}}})",
                          "application/json");
    ASSERT_TRUE(version);
    EXPECT_EQ(Parse(version->body)["Item"]["Version"], "2.0.0");
    auto login = c.Post("/social/oauth/access_token", "username=ann&password=pw", "application/x-www-form-urlencoded");
    EXPECT_EQ(login->status, 200);
    ::kill(server, SIGTERM);
    EXPECT_EQ(Exit(server), 0);
}
