/*
 * Builds the surroundings a server test runs in and takes them down again. A FreshStorage yields
 * store options, either a temporary folder or a schema in a PostgreSQL shared by the whole run. On
 * these options a test opens a store directly, puts a gateway over it and calls it in-process, or
 * passes storage arguments to a separate server process. That process reports its port through a
 * file, which is polled until a number appears. Teardown runs in the reverse order of
 * construction, because the gateway refers to the store and the store lives in the storage.
 */
#include "server_test_support.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <ftw.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>

#include "server/devsocial/dev_social.h"
#include "server/testing/temporary_postgres.h"

namespace server_test {
namespace {

// Callback for nftw; a non-zero result from remove ends the walk. remove handles both files and
// empty folders.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

// The PostgreSQL the suite uses: PLUMTIDE_TEST_POSTGRES_URL, or a cluster of our own started on
// first use and stopped when the suite ends.
class PostgresEnvironment : public ::testing::Environment {
public:
    static PostgresEnvironment* instance;

    std::string BaseUrl() {
        std::lock_guard lock(mutex_);
        // An empty variable counts as unset. With a URL given, no cluster is started and TearDown
        // has nothing to stop.
        if (const char* url = std::getenv("PLUMTIDE_TEST_POSTGRES_URL"); url && *url) return url;
        if (!cluster_) cluster_ = S::Testing::TemporaryPostgres::Start();
        return cluster_->url();
    }
    void TearDown() override {
        std::lock_guard lock(mutex_);
        cluster_.reset();
    }

private:
    std::mutex mutex_;
    std::unique_ptr<S::Testing::TemporaryPostgres> cluster_;
};
// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// object and calls its TearDown after the tests, so nothing here deletes it.
PostgresEnvironment* PostgresEnvironment::instance =
    static_cast<PostgresEnvironment*>(::testing::AddGlobalTestEnvironment(new PostgresEnvironment));

std::atomic<int> schemaCounter{0};
}  // namespace

std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

TempDir::TempDir() {
    // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
    // literal.
    char tmpl[] = "/tmp/plumtide-test-XXXXXX";
    if (!::mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

// FTW_DEPTH visits a folder after its contents, so it is empty when remove reaches it. FTW_PHYS
// keeps the walk from following symbolic links out of the folder.
TempDir::~TempDir() { ::nftw(path_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS); }

FreshStorage::FreshStorage(Backend backend) : backend_(backend) {
    if (backend == Backend::Sqlite) {
        dir_ = std::make_unique<TempDir>();
        options_.sqliteDir = dir_->path() + "/data";
    } else {
        // Process 4711 gets t4711_0, then t4711_1: the pid separates test processes sharing one
        // server, the counter separates stores within a process.
        schema_ = "t" + std::to_string(::getpid()) + "_" + std::to_string(schemaCounter++);
        options_.postgresUrl = S::Testing::FreshSchemaUrl(PostgresEnvironment::instance->BaseUrl(), schema_);
    }
    options_.connections = 8;
}

FreshStorage::~FreshStorage() {
    // Only the schema needs dropping by hand; a SQLite folder goes when dir_ is destroyed.
    if (backend_ == Backend::Postgres) S::Testing::DropSchema(PostgresEnvironment::instance->BaseUrl(), schema_);
}

S::ServeOptions TestServeOptions(const S::StoreOptions& store) {
    S::ServeOptions o;
    o.store = store;
    o.http.host = "127.0.0.1";
    o.http.port = 0;
    o.http.threads = 32;
    o.gateway.apiKey = kApiKey;
    o.gateway.identityPoolId = kPool;
    o.gateway.devSocial = true;
    o.gateway.social.appSecret = "test-app-secret";
    return o;
}

void GatewayFixture::SetUp() {
    storage = std::make_unique<FreshStorage>(GetParam());
    store = storage->Open();
    S::GatewayConfig config;
    config.apiKey = kApiKey;
    config.identityPoolId = kPool;
    config.devSocial = true;
    config.social.publicUrl = "http://test.invalid";
    gateway = std::make_unique<S::Gateway>(*store, config, S::MakeLocalTokenValidator(*store));
}

void GatewayFixture::TearDown() {
    if (gateway) {
        // Any test on this fixture fails if the gateway counted a fault, even when its own checks
        // passed.
        EXPECT_EQ(gateway->faults(), 0u) << "the server answered 500 for something";
    }
    // The gateway was built on *store, so it must go first; the store must be closed before its
    // folder or schema is removed.
    gateway.reset();
    store.reset();
    storage.reset();
}

S::Reply GatewayFixture::Post(const std::string& function, const std::string& body, const std::string& token) {
    S::Request r;
    r.method = "POST";
    r.path = "/prod/" + function + "/";
    r.headers = {{"Content-Type", "application/json"}, {"x-api-key", kApiKey}};
    if (!token.empty()) r.headers.emplace_back("Authorization", "Bearer " + token);
    r.body = body;
    return gateway->Handle(r);
}

S::Reply GatewayFixture::Dynamo(const std::string& operation, const Json& payload, const std::string& token) {
    Json body = Json::object();
    body["operation"] = operation;
    body["payload"] = payload;
    return Post("dynamodb", body.dump(), token);
}

Json GatewayFixture::DynamoOk(const std::string& operation, const Json& payload, const std::string& token) {
    S::Reply r = Dynamo(operation, payload, token);
    EXPECT_EQ(r.status, 200) << operation << ": " << r.body;
    // The expectation doesn't stop the test, so a failed call yields an empty object the caller
    // can still index.
    return r.status == 200 ? Parse(r.body) : Json::object();
}

S::Reply GatewayFixture::Cognito(const Json& body, const std::string& token) { return Post("cognito", body.dump(), token); }

std::string GatewayFixture::AddUser(const std::string& id, const std::string& name) {
    S::DevSocial::CreateUser(*store, id, name.empty() ? id : name, id + "@example.com", "", "");
    // The token lasts 3600 seconds and is what Post expects as its token argument.
    return S::DevSocial::IssueToken(*store, id, 3600);
}

pid_t SpawnProgram(std::vector<std::string> args, const std::string& input, const std::string& errorLog) {
    // Must come before the pointers are collected: inserting moves the strings and would leave
    // argv dangling.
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
        if (!errorLog.empty()) ::dup2(::open(errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        ::execv(argv[0], argv.data());
        // _exit skips the exit handlers and stream buffers copied from the test process, which
        // must not run twice.
        _exit(127);
    }
    ::close(in[0]);
    if (!input.empty()) (void)!::write(in[1], input.data(), input.size());
    ::close(in[1]);
    return pid;
}

int WaitExit(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int WaitForPortFile(const std::string& portFile) {
    int port = 0;
    // 3000 tries of 5 ms make the 15 seconds. While the file is missing or empty the read leaves
    // 0, and the loop goes on.
    for (int i = 0; i < 3000 && port == 0; ++i) {
        std::ifstream(portFile) >> port;
        if (port == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return port;
}

ServerProcess::ServerProcess(std::vector<std::string> args, const std::string& dir) {
    // A new file name per server keeps a second one in the same folder from being taken as started
    // because of the first one's port.
    static std::atomic<int> counter{0};
    std::string portFile = dir + "/port" + std::to_string(counter++);
    args.insert(args.end(), {"--port", "0", "--port-file", portFile});
    pid_ = SpawnProgram(args);
    port_ = WaitForPortFile(portFile);
    if (port_ == 0) ADD_FAILURE() << "plumtide-server did not start";
}

ServerProcess::~ServerProcess() { Stop(); }

int ServerProcess::Stop() {
    // Stop sets pid_ to -1, so the destructor does nothing after an explicit Stop. It also guards
    // kill, for which 0 or -1 would mean a whole group of processes.
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    int status = WaitExit(pid_);
    pid_ = -1;
    return status;
}

Json Parse(const std::string& text) {
    Json j;
    std::string error;
    if (!Kestrel::Engine::ParseJson(text, j, &error)) ADD_FAILURE() << "not JSON (" << error << "): " << text;
    return j;
}

std::string ErrorType(const S::Reply& r) {
    Json j = Parse(r.body);
    if (!j.is_object() || !j.contains("__type") || !j["__type"].is_string()) return "";
    std::string t = j["__type"].get<std::string>();
    // "some.namespace#ValidationException" gives "ValidationException"; a type without '#' is
    // returned whole, and a missing or non-string one as "".
    auto hash = t.find('#');
    return hash == std::string::npos ? t : t.substr(hash + 1);
}

std::string RawStatusLine(int port, const std::string& request) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return "no connection";
    }
    (void)!::write(fd, request.data(), request.size());
    std::string got;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) {
        got.append(buf, static_cast<size_t>(n));
        // A server may keep the connection open after answering, and read would then block. The
        // end of the headers plus a '}' is taken as a complete JSON answer; otherwise reading goes
        // on until the peer closes or an error occurs.
        if (got.find("\r\n\r\n") != std::string::npos && got.find('}') != std::string::npos) break;
    }
    ::close(fd);
    return got;
}

}  // namespace server_test
