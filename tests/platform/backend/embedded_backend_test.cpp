// The game's own plumtide-server: started on a free loopback port with its data in a folder of
// its own, seeded once, stopped on request, gone with the game when the game dies, and saying
// why when it cannot start.
#include <gtest/gtest.h>
#include <httplib.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/backend/embedded_backend.h"

using Kestrel::Platform::EmbeddedBackend;
using Kestrel::Platform::EmbeddedBackendOptions;
namespace fs = std::filesystem;

namespace {
// Both the server's key and the one VersionOf sends. The command line check searches for this
// exact text.
constexpr const char* kKey = "k3yFor7estsOnlyk3yFor7estsOnlyk3yFor7es";

// Declared ahead of the backend in the tests, so it is destroyed after it and the folder goes
// last.
struct TempDir {
    std::string path;
    TempDir() {
        char pattern[] = "/tmp/plumtide-backend-XXXXXX";
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array
        // and not a string literal.
        path = ::mkdtemp(pattern);
    }
    ~TempDir() {
        std::error_code ec;
        // The form with an error code does not throw when a file cannot be removed, which matters
        // in a destructor.
        fs::remove_all(path, ec);
    }
};

EmbeddedBackendOptions Options(const std::string& dir) {
    EmbeddedBackendOptions o;
    o.serverBinary = PLUMTIDE_SERVER_BINARY;
    // A folder that does not exist yet, so the backend has to make it and its permissions can be
    // checked.
    o.dataDir = dir + "/backend";
    o.apiKey = kKey;
    return o;
}

std::string Seed(const std::string& version) {
    // The version is spliced in without escaping, so it must hold no quote or backslash.
    return R"({"versions":[{"Title":"plumtide","Platform":"LinuxPlayer","Version":")" + version + R"(","Terms":"1"}]})";
}

// The version item the server holds, as the game reads it.
std::string VersionOf(int port) {
    httplib::Client c("127.0.0.1", port);
    auto r = c.Post("/prod/dynamodb/", httplib::Headers{{"x-api-key", kKey}},
                    R"({"operation":"read","payload":{"TableName":"VersionData","Key":{"Title":"plumtide","Platform":"LinuxPlayer"}}})",
                    "application/json");
    // Without a reply the text matches no version, so the searches in the tests fail and show it.
    // The HTTP status is not looked at.
    return r ? r->body : std::string("no answer");
}

// The process has ended (gone, or a zombie nobody has reaped yet).
bool Gone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return true;
    std::string line;
    std::getline(stat, line);
    // The program's name stands in brackets and may itself hold spaces or brackets, so the last
    // one is sought. The state letter is two characters on: in "812 (plumtide-server) Z 1" that is
    // Z. A line too short to hold it counts as ended.
    const size_t close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'Z' || line[close + 2] == 'X';
}

// Asks every 5 milliseconds until the time is up, then once more, so done must bear being called
// again after it has said yes.
bool Eventually(const std::function<bool()>& done, double seconds = 10) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

std::string CommandLine(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
    std::stringstream s;
    // The arguments are separated by zero bytes. Reading the whole stream into a std::string keeps
    // them all, where a C string would end after the first.
    s << in.rdbuf();
    return s.str();
}
}  // namespace

TEST(EmbeddedBackend, StartsOnAFreeLoopbackPortAnswersAndStops) {
    TempDir dir;
    EmbeddedBackend backend;
    EmbeddedBackendOptions o = Options(dir.path);
    o.firstStartSeed = [] { return Seed("1.4.0"); };
    std::string error;
    ASSERT_TRUE(backend.Start(o, &error)) << error;
    ASSERT_TRUE(backend.running());
    EXPECT_GT(backend.port(), 0);
    EXPECT_EQ(backend.rootUrl(), "http://127.0.0.1:" + std::to_string(backend.port()) + "/");
    EXPECT_NE(VersionOf(backend.port()).find(R"("Version":"1.4.0")"), std::string::npos) << "seeded on the first start";
    EXPECT_EQ(CommandLine(backend.pid()).find(kKey), std::string::npos) << "the key never goes on the command line";
    EXPECT_TRUE(fs::exists(o.dataDir + "/plumtide.db")) << "SQLite in its own folder";
    // The mask leaves only the read, write and run bits, which have to be the owner's alone.
    EXPECT_EQ(fs::status(o.dataDir).permissions() & fs::perms::all, fs::perms::owner_all);

    // Pid and port are noted before Stop, as the checks after it still need to know which process
    // and port to look for.
    const pid_t pid = backend.pid();
    const int port = backend.port();
    EXPECT_EQ(backend.Stop(), 0) << "a clean stop on SIGTERM";
    EXPECT_FALSE(backend.running());
    EXPECT_TRUE(Gone(pid));
    httplib::Client c("127.0.0.1", port);
    EXPECT_FALSE(c.Get("/health")) << "nothing listens there any more";
}

TEST(EmbeddedBackend, TheSeedIsForTheFirstStartOnly) {
    TempDir dir;
    std::string error;
    {
        // The inner block ends the first backend's life before the second starts on the same data
        // folder.
        EmbeddedBackend backend;
        EmbeddedBackendOptions o = Options(dir.path);
        o.firstStartSeed = [] { return Seed("1.0.0"); };
        ASSERT_TRUE(backend.Start(o, &error)) << error;
    }
    EmbeddedBackend again;
    EmbeddedBackendOptions o = Options(dir.path);
    int asked = 0;
    // The counter shows that the seed is not even asked for, which says more than its result being
    // ignored.
    o.firstStartSeed = [&asked] {
        ++asked;
        return Seed("9.9.9");
    };
    ASSERT_TRUE(again.Start(o, &error)) << error;
    EXPECT_EQ(asked, 0);
    EXPECT_NE(VersionOf(again.port()).find(R"("Version":"1.0.0")"), std::string::npos)
        << "what the server holds stays as it is";
}

TEST(EmbeddedBackend, APortAlreadyTakenOrABrokenProgramSaysWhy) {
    TempDir dir;
    // Someone else listens on the port asked for.
    const int taken = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so the kernel picks a free one at bind and getsockname reads back which.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(taken, 4), 0);
    socklen_t len = sizeof a;
    ::getsockname(taken, reinterpret_cast<sockaddr*>(&a), &len);
    const int port = ntohs(a.sin_port);

    const std::string silent = dir.path + "/silent";
    {
        // The block closes the file before it is run, as Linux refuses to execute a file still
        // open for writing.
        std::ofstream script(silent);
        // exec puts sleep in the shell's place under the same pid, so killing that pid leaves no
        // sleep behind. It never listens, so the start can only time out.
        script << "#!/bin/sh\nexec sleep 30\n";
    }
    fs::permissions(silent, fs::perms::owner_all);

    struct Case {
        const char* what;
        std::function<void(EmbeddedBackendOptions&)> change;
        const char* reason;
    } cases[] = {
        {"port taken", [port](EmbeddedBackendOptions& o) { o.port = port; }, "cannot listen"},
        {"no program", [&dir](EmbeddedBackendOptions& o) { o.serverBinary = dir.path + "/nothing"; }, "no server program"},
        {"no key", [](EmbeddedBackendOptions& o) { o.apiKey.clear(); }, "no API key"},
        {"never answers",
         [&silent](EmbeddedBackendOptions& o) {
             o.serverBinary = silent;
             o.startSeconds = 0.3;
         },
         "did not answer"},
    };
    for (const Case& c : cases) {
        EmbeddedBackend backend;
        // Each case begins with options that work and spoils one of them, so the reason found can
        // only be that one.
        EmbeddedBackendOptions o = Options(dir.path);
        c.change(o);
        std::string error;
        EXPECT_FALSE(backend.Start(o, &error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_FALSE(backend.running()) << c.what << ": nothing is left running";
    }
    ::close(taken);

    // With a free port (the default) another program's port is no obstacle.
    EmbeddedBackend backend;
    std::string error;
    // Uses the data folder the failed starts were given, so they must leave it fit for a good one.
    ASSERT_TRUE(backend.Start(Options(dir.path), &error)) << error;
    EXPECT_NE(backend.port(), port);
}

TEST(EmbeddedBackend, TheServerEndsWithTheGameWhenTheGameDies) {
    TempDir dir;
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    // The server has to be the child's and not the test's, so that the game can be killed while
    // the test looks on.
    const pid_t game = ::fork();
    if (game == 0) {
        // The "game": starts its backend, reports the server's pid, and waits to be killed.
        ::close(pipeFds[0]);
        EmbeddedBackend backend;
        std::string error;
        // -1 tells the parent that the start failed, so it does not go on to watch a process that
        // never was.
        pid_t server = backend.Start(Options(dir.path), &error) ? backend.pid() : -1;
        [[maybe_unused]] ssize_t n = ::write(pipeFds[1], &server, sizeof server);
        ::pause();
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    pid_t server = -1;
    // Waits for the child's report. The parent has closed its own write end, so it cannot itself
    // keep this read waiting if the child dies first.
    ASSERT_EQ(::read(pipeFds[0], &server, sizeof server), ssize_t(sizeof server));
    ::close(pipeFds[0]);
    ASSERT_GT(server, 0) << "the game could not start its backend";
    EXPECT_FALSE(Gone(server));
    ::kill(game, SIGKILL);
    // SIGKILL cannot be caught, so neither Stop nor a destructor ran in the game: the server's end
    // has to come about without them.
    int status = 0;
    ::waitpid(game, &status, 0);
    EXPECT_TRUE(Eventually([server] { return Gone(server); })) << "the server outlived the game";
}

TEST(EmbeddedBackend, FindsTheServerBesideTheGameOrInTheBuildTree) {
    TempDir dir;
    fs::create_directories(dir.path + "/bin");
    fs::create_directories(dir.path + "/build/app");
    fs::create_directories(dir.path + "/build/server");
    // The files only have to be there and executable, since nothing here runs them.
    for (const std::string& p : {dir.path + "/bin/plumtide-server", dir.path + "/build/server/plumtide-server"}) {
        std::ofstream(p) << "#!/bin/sh\n";
        fs::permissions(p, fs::perms::owner_all);
    }
    // The argument is the game's own path, which need not exist. Its folder is searched, then, as
    // the next check shows, the server folder beside it; with neither the answer is empty.
    EXPECT_EQ(EmbeddedBackend::FindServerBinary(dir.path + "/bin/plumtide"), dir.path + "/bin/plumtide-server");
    EXPECT_EQ(EmbeddedBackend::FindServerBinary(dir.path + "/build/app/plumtide"),
              dir.path + "/build/server/plumtide-server");
    EXPECT_EQ(EmbeddedBackend::FindServerBinary(dir.path + "/elsewhere/plumtide"), "");
    EXPECT_FALSE(EmbeddedBackend::ThisProgram().empty());
}
