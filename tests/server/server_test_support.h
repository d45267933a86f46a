#pragma once
// Shared pieces of the server tests: a fresh store of either kind, a running server, and
// request helpers.
#include <gtest/gtest.h>

#include <sys/types.h>

#include <memory>
#include <vector>
#include <string>

#include "engine/json_full.h"
#include "server/gateway/gateway.h"
#include "server/server_app.h"
#include "server/store/store.h"

namespace server_test {

using Kestrel::Engine::Json;
namespace S = Kestrel::Server;

enum class Backend { Sqlite, Postgres };
std::string BackendName(const ::testing::TestParamInfo<Backend>& info);

inline constexpr const char* kApiKey = "k3yFor7estsOnlyk3yFor7estsOnlyk3yFor7es";
inline constexpr const char* kPool = "eu-west-1:11111111-2222-4333-8444-555555555555";

// A temporary folder removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Storage options of a new, empty store: a folder for SQLite, a schema of the shared test
// cluster for PostgreSQL (PLUMTIDE_TEST_POSTGRES_URL names an existing server instead).
class FreshStorage {
public:
    explicit FreshStorage(Backend backend);
    ~FreshStorage();
    S::StoreOptions options() const { return options_; }
    std::unique_ptr<S::Store> Open() const { return S::OpenStore(options_); }

private:
    Backend backend_;
    std::unique_ptr<TempDir> dir_;
    std::string schema_;
    S::StoreOptions options_;
};

// Options of a test server on a free loopback port with the social stand-in.
S::ServeOptions TestServeOptions(const S::StoreOptions& store);

// A gateway over a fresh store, driven without HTTP.
class GatewayFixture : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override;
    void TearDown() override;

    // POST to /prod/<function>/ with the API key and, when given, a bearer token.
    S::Reply Post(const std::string& function, const std::string& body, const std::string& token = "");
    S::Reply Dynamo(const std::string& operation, const Json& payload, const std::string& token = "");
    Json DynamoOk(const std::string& operation, const Json& payload, const std::string& token = "");
    S::Reply Cognito(const Json& body, const std::string& token = "");
    // A social account with a fresh token.
    std::string AddUser(const std::string& id, const std::string& name = "");

    std::unique_ptr<FreshStorage> storage;
    std::unique_ptr<S::Store> store;
    std::unique_ptr<S::Gateway> gateway;
};

// The plumtide-server program run with `args` (and the test API key in its environment), `input`
// on its standard input, its standard error into `errorLog` when one is named; returns its pid.
pid_t SpawnProgram(std::vector<std::string> args, const std::string& input = "", const std::string& errorLog = "");
// The port a server started with --port-file writes there, once it does (0 after 15 s without).
int WaitForPortFile(const std::string& portFile);
// Waits for the program; its exit status, or 128 + the signal that ended it.
int WaitExit(pid_t pid);

// plumtide-server in a process of its own on a free loopback port, stopped (SIGTERM) when
// destroyed. `args` name the storage and anything else beyond the port.
class ServerProcess {
public:
    ServerProcess(std::vector<std::string> args, const std::string& dir);
    ~ServerProcess();
    int port() const { return port_; }
    int Stop();  // SIGTERM; the exit status

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

Json Parse(const std::string& text);
// A raw request on a fresh loopback connection to `port`; returns what came back (the status line
// first).
std::string RawStatusLine(int port, const std::string& request);
// The __type of an error answer without its namespace ("ValidationException").
std::string ErrorType(const S::Reply& r);

}  // namespace server_test
