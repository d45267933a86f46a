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


// Walks one data folder through separate processes: the admin commands fill it, then a server run
// on the same folder answers from it. Each admin run is waited for, so its data is in place before
// the server starts.
TEST(Program, AdminThenServeThenStopOnSigterm) {
    TempDir dir;
    std::string data = dir.path() + "/data";
    // SpawnProgram closes the pipe after "pw\n", so the program sees end of input. The login below
    // uses this same account and password.
    EXPECT_EQ(WaitExit(SpawnProgram({"admin", "--data", data, "user", "add", "ann", "--name", "Ann", "--password-stdin"}, "pw\n")), 0);
    EXPECT_EQ(WaitExit(SpawnProgram({"admin", "--data", data, "version", "set", "plumtide", "Android", "Version=2.0.0"})), 0);
    // Bad usage must give 2, which differs from the 127 SpawnProgram's child returns when the
    // program can't be executed.
    EXPECT_EQ(WaitExit(SpawnProgram({"admin", "--data", data, "frobnicate"})), 2);
    EXPECT_EQ(WaitExit(SpawnProgram({"--data", data, "--no-such-option"})), 2);

    std::string portFile = dir.path() + "/port";
    pid_t server = SpawnProgram({"--data", data, "--port", "0", "--port-file", portFile, "--dev-social"});
    const int port = WaitForPortFile(portFile);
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
    // A process killed outright by SIGTERM would give 128 + 15 = 143 here, so 0 shows the server
    // caught the signal and exited by itself.
    EXPECT_EQ(WaitExit(server), 0);
}
