// What an operator relies on: publishing episode updates, the health check that follows the
// storage, the access log's lines, and --version.
#include <gtest/gtest.h>
#include <httplib.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/application.h"
#include "game/board/episode_text.h"
#include "server/admin/admin_command.h"
#include "server/gateway/health_check.h"
#include "server/gateway/request_log.h"
#include "server_test_support.h"

using namespace server_test;
namespace fs = std::filesystem;

namespace {
// Exercises what an operator touches, from single functions up to the built program. The
// publishing tests run admin commands against a fresh SQLite store with string streams for input
// and output, then compare the VersionData item and the files below a content directory with what
// was there before. The health test swaps in a store whose data calls throw. The log tests check
// routes and lines directly, then start the real binary, send it five requests in a fixed order,
// stop it and read its standard error back in that order.
struct Outcome {
    int status;
    std::string out, err;
};

Outcome Admin(S::Store& store, std::vector<std::string> args) {
    std::istringstream in;
    std::ostringstream out, err;
    int status = S::RunAdminCommand(store, args, in, out, err);
    return {status, out.str(), err.str()};
}

// A file that cannot be opened comes back as an empty string, not as an error: nothing is inserted
// and only the string stream is marked failed. Binary mode keeps the bytes exact for the
// comparisons.
std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// The stream is a temporary, so the file is flushed and closed before the function returns and an
// admin command can read it at once. Earlier content is replaced.
void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// An episode as plumtide-levels pack writes it: compressed, its "version" inside.
std::string PackedEpisode(int version, const std::string& marker = "a") {
    // The version is written as a string here, "4" rather than 4. A different marker changes the
    // levels but not the version, which is how a test gets other content under the same file name.
    Json doc = {{"version", std::to_string(version)}, {"levels", Json::array({Json{{"number", 1}, {"note", marker}}})}};
    return Kestrel::CompressEpisodeText(doc.dump());
}

Json VersionItem(S::Store& store) {
    // A missing item becomes a null Json, so a comparison on it fails instead of dereferencing an
    // empty optional. LinuxPlayer is the item that a publish without --platform updates.
    auto item = store.GetItem("VersionData", {"plumtide", "LinuxPlayer"});
    return item ? Parse(*item) : Json();
}
}  // namespace

TEST(EpisodePublish, CopiesTheFileThenAnnouncesItsVersionKeepingTheOtherMembers) {
    FreshStorage storage(Backend::Sqlite);
    auto store = storage.Open();
    TempDir dir;
    const std::string content = dir.path() + "/content";
    // Gives the item another member and another episode, so the publish below has something it
    // could lose.
    ASSERT_EQ(Admin(*store, {"version", "set", "plumtide", "LinuxPlayer", "Version=1.0.0", "Episode={\"ep_0001\":1}"}).status, 0);

    // The name carries both halves of the announcement: ep_0002 becomes the member and v04 its
    // number, so "ep_0002":4 is added.
    const std::string file = dir.path() + "/ep_0002_v04.ep";
    WriteFile(file, PackedEpisode(4));
    Outcome done = Admin(*store, {"episode", "publish", file, "--content", content});
    ASSERT_EQ(done.status, 0) << done.err;
    const std::string served = content + "/plumtide/episode/ep_0002_v04.ep";
    EXPECT_EQ(Slurp(served), Slurp(file));
    Json item = VersionItem(*store);
    EXPECT_EQ(item["Version"], "1.0.0");
    // Episode is JSON text inside a string member, hence the second parse. Comparing parsed values
    // leaves member order and spacing out of it.
    EXPECT_EQ(Parse(item["Episode"].get<std::string>()), Parse(R"({"ep_0001":1,"ep_0002":4})"));

    // The server answers the file at the path the game asks for.
    S::EpisodeFiles files(content);
    S::Reply reply = files.Serve("plumtide", "ep_0002_v04.ep");
    EXPECT_EQ(reply.status, 200);
    // Compares the decoded episodes, so the check does not depend on how the reply's body is
    // encoded.
    EXPECT_EQ(Kestrel::ReadEpisodeText(reply.body), Kestrel::ReadEpisodeText(Slurp(file)));

    // Publishing the same file again changes nothing and succeeds (a retry after a failure).
    Outcome again = Admin(*store, {"episode", "publish", file, "--content", content});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("already published"), std::string::npos);
}

TEST(EpisodePublish, RefusesWhatGamesWouldMishandleAndChangesNothing) {
    FreshStorage storage(Backend::Sqlite);
    auto store = storage.Open();
    TempDir dir;
    const std::string content = dir.path() + "/content";
    const std::string v4 = dir.path() + "/ep_0002_v04.ep";
    WriteFile(v4, PackedEpisode(4));
    ASSERT_EQ(Admin(*store, {"episode", "publish", v4, "--content", content}).status, 0);
    // Kept as raw text, so that even a rewrite of the item with equal content in another form
    // would show up as a change below.
    const std::string before = *store->GetItem("VersionData", {"plumtide", "LinuxPlayer"});

    struct Case {
        const char* why;
        std::string name, text;
    };
    // The rows aim at one rule each and otherwise stay consistent. For example ep_0002_v03.ep does
    // hold version 3, so only the announced version 4 speaks against it, and ep_0002_v04.ep has
    // the right version but other levels than the published file.
    const Case cases[] = {
        {"a name the game never asks for", "episode2.ep", PackedEpisode(5)},
        {"an episode number with a digit too many", "ep_00002_v05.ep", PackedEpisode(5)},
        {"a version with a digit too few", "ep_0002_v5.ep", PackedEpisode(5)},
        {"a negative version", "ep_0002_v-1.ep", PackedEpisode(-1)},
        {"a version inside that is not the name's", "ep_0002_v05.ep", PackedEpisode(4)},
        {"a version below the announced one", "ep_0002_v03.ep", PackedEpisode(3)},
        {"other levels under a published name", "ep_0002_v04.ep", PackedEpisode(4, "changed")},
        {"not an episode", "ep_0003_v01.ep", "bm90IGFuIGVwaXNvZGU="},
        {"no levels", "ep_0003_v01.ep", Kestrel::CompressEpisodeText(R"({"version":"1","levels":[]})")},
    };
    for (const Case& c : cases) {
        // Each row gets its own directory because one of them is also called ep_0002_v04.ep;
        // written into dir it would replace the source file that the served copy is compared with
        // after the loop.
        TempDir other;
        const std::string file = other.path() + "/" + c.name;
        WriteFile(file, c.text);
        Outcome refused = Admin(*store, {"episode", "publish", file, "--content", content});
        EXPECT_NE(refused.status, 0) << c.why;
        // A refusal has to give both a failing status, for scripts, and a message on the error
        // stream, for people. The streams are new for each Admin call, so the text belongs to this
        // row.
        EXPECT_FALSE(refused.err.empty()) << c.why;
        EXPECT_EQ(*store->GetItem("VersionData", {"plumtide", "LinuxPlayer"}), before) << c.why;
    }
    // The refused republish must not have touched the copy being served, and the refused new names
    // must not have left files behind either.
    EXPECT_EQ(Slurp(content + "/plumtide/episode/ep_0002_v04.ep"), Slurp(v4));
    EXPECT_FALSE(fs::exists(content + "/plumtide/episode/ep_0002_v03.ep"));
    EXPECT_FALSE(fs::exists(content + "/plumtide/episode/ep_0003_v01.ep"));
    // A plain (uncompressed) episode is what the game reads too.
    const std::string plain = dir.path() + "/ep_0003_v02.ep";
    // Here the version is the number 2, not a string as in PackedEpisode; both forms have to be
    // accepted and matched with the name's v02.
    WriteFile(plain, R"({"version":2,"levels":[{"number":1}]})");
    EXPECT_EQ(Admin(*store, {"episode", "publish", plain, "--content", content, "--platform", "Android"}).status, 0);
    auto android = store->GetItem("VersionData", {"plumtide", "Android"});
    ASSERT_TRUE(android);
    // Only ep_0003 is listed: the item for Android starts from nothing, and ep_0002, published
    // without --platform, was not announced there.
    EXPECT_EQ(Parse(Parse(*android)["Episode"].get<std::string>()), Parse(R"({"ep_0003":2})"));
}

namespace {
// Storage whose database is gone: every call fails as a lost connection does.
class DownStore : public S::Store {
public:
    // Being noreturn lets the overrides with a result end in this call without a return statement.
    // The word "refused" in the text is what the health test later looks for in the reply, so keep
    // the two in step.
    [[noreturn]] static void Fail() { throw S::StoreError("could not connect to server: Connection refused"); }
    // The one override that returns, so a down store can still be named.
    std::string Describe() const override { return "down"; }
    std::optional<std::string> GetItem(const std::string&, const S::ItemKey&) override { Fail(); }
    std::vector<std::optional<std::string>> GetItems(const std::string&, const std::vector<S::ItemKey>&) override { Fail(); }
    void PutItem(const std::string&, const S::ItemKey&, const std::string&) override { Fail(); }
    void DeleteItem(const std::string&, const S::ItemKey&) override { Fail(); }
    void WriteItems(const std::vector<S::ItemWrite>&) override { Fail(); }
    void QueryItems(const std::string&, const std::string&, const S::SortCondition&, bool,
                    const std::optional<std::string>&, size_t, const S::RowVisitor&) override {
        Fail();
    }
    std::optional<S::IdentityRecord> FindIdentity(const std::string&) override { Fail(); }
    std::optional<S::IdentityRecord> FindIdentityBySocialId(const std::string&) override { Fail(); }
    bool InsertIdentity(const S::IdentityRecord&) override { Fail(); }
    bool LinkIdentity(const std::string&, const std::string&) override { Fail(); }
    S::DatasetState SyncDataset(const std::string&, const std::string&, const S::DatasetMerge&) override { Fail(); }
    S::DatasetState ReadDataset(const std::string&, const std::string&) override { Fail(); }
    std::vector<S::SyncRejection> ListRejections(const std::string&, const std::string&) override { Fail(); }
    void PutSocialUser(const S::SocialUser&) override { Fail(); }
    std::optional<S::SocialUser> GetSocialUser(const std::string&) override { Fail(); }
    bool CreateSocialUser(const S::SocialUser&) override { Fail(); }
    std::vector<S::SocialUser> FindSocialUsersByName(const std::string&, size_t) override { Fail(); }
    void SetFriendship(const std::string&, const std::string&, bool) override { Fail(); }
    bool AreFriends(const std::string&, const std::string&) override { Fail(); }
    std::vector<S::SocialUser> ListFriends(const std::string&, const std::string&, size_t) override { Fail(); }
    size_t CountFriends(const std::string&) override { Fail(); }
    void PutToken(const S::TokenRecord&) override { Fail(); }
    std::optional<S::TokenRecord> FindToken(const std::string&) override { Fail(); }
    void DeleteToken(const std::string&) override { Fail(); }
    size_t DeleteExpiredTokens(int64_t) override { Fail(); }
    void InsertAppRequest(const S::AppRequestRecord&) override { Fail(); }
    std::vector<S::AppRequestRecord> ListAppRequests(const std::string&, size_t) override { Fail(); }
    bool DeleteAppRequest(const std::string&, const std::string&) override { Fail(); }
};
}  // namespace

TEST(Health, AnswersOnlyWhileTheStorageAnswers) {
    FreshStorage storage(Backend::Sqlite);
    auto store = storage.Open();
    S::Reply up = S::HealthCheck::Answer(*store);
    EXPECT_EQ(up.status, 200);
    EXPECT_EQ(Parse(up.body)["status"], "ok");

    DownStore down;
    S::GatewayConfig config;
    config.apiKey = kApiKey;
    S::Gateway gateway(down, config, nullptr);
    // The request carries no API key although the gateway has one configured. A 503 instead of a
    // refusal shows that the health path is answered without a key.
    S::Request request;
    request.path = "/health";
    S::Reply reply = gateway.Handle(request);
    EXPECT_EQ(reply.status, 503);
    EXPECT_EQ(Parse(reply.body)["status"], "unavailable");
    EXPECT_EQ(reply.body.find("refused"), std::string::npos);  // the reason is the log's, not the caller's
    EXPECT_EQ(S::HealthCheck::Answer(*store).status, 200);  // and back once the storage is
}

TEST(AccessLog, NamesRoutesNeverPathsBodiesOrKeys) {
    struct Case {
        std::string path, route;
    };
    // Routes come from a limited set of names. A missing trailing slash makes no difference, a
    // version segment such as v17.0 is dropped, and ids become {id}. Unknown paths below a known
    // prefix fall into its * route, and a prefix counts only as a whole segment, so /gamesx is
    // "other".
    const Case cases[] = {
        {"/prod/dynamodb/", "/prod/dynamodb/"},
        {"/prod/dynamodb", "/prod/dynamodb/"},
        {"/prod/cognito/", "/prod/cognito/"},
        {"/health", "/health"},
        {"/games/plumtide/episode/ep_0002_v04.ep", "/games/{title}/episode/{file}"},
        {"/games/plumtide/other", "/games/*"},
        {"/social/me/friends", "/social/me/friends"},
        {"/social/v17.0/me", "/social/me"},
        {"/social/1001/picture", "/social/{id}/picture"},
        {"/social/req-55", "/social/{id}"},
        {"/social/a/b/c", "/social/*"},
        {"/etc/passwd", "other"},
        {"/gamesx", "other"},
    };
    for (const Case& c : cases) EXPECT_EQ(S::RequestLog::RouteOf(c.path), c.route) << c.path;

    S::Request request;
    // Puts something private into each place a request has for it: an id in the path, the body,
    // two headers and a parameter.
    request.method = "POST";
    request.path = "/social/1001/picture";
    request.body = R"({"secret":"body"})";
    request.headers = {{"x-api-key", kApiKey}, {"Authorization", "Bearer tok3n"}};
    request.params = {{"access_token", "tok3n"}};
    const std::string line = S::RequestLog::Line(request, 200, 0.0125);
    Json j = Parse(line);
    EXPECT_EQ(j["event"], "request");
    EXPECT_EQ(j["method"], "POST");
    EXPECT_EQ(j["route"], "/social/{id}/picture");
    EXPECT_EQ(j["status"], 200);
    // The duration goes in as seconds and is logged in milliseconds: 0.0125 s gives 12.5.
    EXPECT_DOUBLE_EQ(j["ms"].get<double>(), 12.5);
    // The search covers the whole line, member names included, so a new log member with "body" in
    // its name would fail here too.
    for (const char* secret : {"1001", "tok3n", "body", kApiKey}) EXPECT_EQ(line.find(secret), std::string::npos) << secret;
    // Copied into the line unescaped, this quote and brace would break the JSON. A method outside
    // the known ones is logged as OTHER, and the parse shows that the line stays well formed.
    request.method = "BREW\"{";
    EXPECT_EQ(Parse(S::RequestLog::Line(request, 400, 0))["method"], "OTHER");
}

TEST(Program, LogsOneLinePerRequestToStandardErrorAndReportsItsVersion) {
    TempDir dir;
    const std::string log = dir.path() + "/stderr", portFile = dir.path() + "/port";
    // Port 0 lets the system pick a free port, which the program then reports through the port
    // file; waiting for that file also means waiting for the start.
    const pid_t pid = SpawnProgram({"--data", dir.path() + "/data", "--port", "0", "--port-file", portFile, "--access-log"}, "", log);
    const int port = WaitForPortFile(portFile);
    ASSERT_GT(port, 0);
    httplib::Client c("127.0.0.1", port);
    auto health = c.Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    // Only the arrival of an answer is checked here and for the missing episode; their statuses,
    // 200 and 404, are checked through the log below.
    auto read = c.Post("/prod/dynamodb/", httplib::Headers{{"x-api-key", kApiKey}},
                       R"({"operation":"read","payload":{"TableName":"VersionData","Key":{"Title":"t","Platform":"p"}}})",
                       "application/json");
    ASSERT_TRUE(read);
    auto missing = c.Get("/games/plumtide/episode/ep_0009_v01.ep");
    ASSERT_TRUE(missing);
    // Refused by the HTTP layer before any route: logged all the same.
    EXPECT_EQ(RawStatusLine(port, "POST /prod/dynamodb/ HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999\r\n\r\n").substr(0, 12),
              "HTTP/1.1 413");
    EXPECT_EQ(RawStatusLine(port, "BLAH\r\n\r\n").substr(0, 12), "HTTP/1.1 400");
    ::kill(pid, SIGTERM);
    // Waiting for the exit before reading the log ensures that the program has written its last
    // line. SIGTERM has to end it with status 0.
    EXPECT_EQ(WaitExit(pid), 0);

    std::vector<Json> lines;
    std::istringstream text(Slurp(log));
    // Standard error may hold other output as well; log lines are recognised by their opening
    // brace.
    for (std::string line; std::getline(text, line);)
        if (line.starts_with("{")) lines.push_back(Parse(line));
    // One line for each request: health, read, missing episode, the 413 and the 400. The indexes
    // below rely on the requests having been sent one after another.
    ASSERT_EQ(lines.size(), 5u) << Slurp(log);
    EXPECT_EQ(lines[0]["route"], "/health");
    EXPECT_EQ(lines[0]["status"], 200);
    EXPECT_EQ(lines[1]["method"], "POST");
    EXPECT_EQ(lines[1]["route"], "/prod/dynamodb/");
    EXPECT_EQ(lines[1]["status"], 200);
    EXPECT_EQ(lines[2]["route"], "/games/{title}/episode/{file}");
    EXPECT_EQ(lines[2]["status"], 404);
    EXPECT_EQ(lines[3]["method"], "POST");
    // The request line had been read before the size was refused, so method and route are still
    // known. For the malformed request after it only the status is checked.
    EXPECT_EQ(lines[3]["route"], "/prod/dynamodb/");
    EXPECT_EQ(lines[3]["status"], 413);
    EXPECT_EQ(lines[4]["status"], 400);
    for (const Json& l : lines) EXPECT_GE(l["ms"].get<double>(), 0.0);
    EXPECT_EQ(Slurp(log).find(kApiKey), std::string::npos);

    const std::string out = dir.path() + "/version";
    const pid_t v = ::fork();
    // The child points its standard output at the file and becomes the server binary. Only if that
    // fails does it reach _exit, which leaves without running the test program's exit handlers;
    // the parent then sees 127 instead of 0.
    if (v == 0) {
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 1);
        ::execl(PLUMTIDE_SERVER_BINARY, PLUMTIDE_SERVER_BINARY, "--version", static_cast<char*>(nullptr));
        _exit(127);
    }
    EXPECT_EQ(WaitExit(v), 0);
    EXPECT_EQ(Slurp(out), "plumtide-server " + Kestrel::Engine::Application::version + "\n");
}
