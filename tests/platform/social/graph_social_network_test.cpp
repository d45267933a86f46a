// The desktop's social network against the development social service of a real server: signing
// in through the game's prompt (and making accounts), the sign-in kept privately between runs and
// never logged, graph reads, app requests, friends added by id or name, and signing out.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <fstream>
#include <functional>
#include <thread>

#include "engine/http_client.h"
#include "engine/json_full.h"
#include "engine/log.h"
#include "platform/social/graph_social_network.h"
#include "platform/social/token_file.h"
#include "tests/support/server_process.h"

using namespace Kestrel;
using Engine::Json;

namespace {
// Polls the HTTP client until `done` holds (or ten seconds pass).
bool Until(const std::function<bool()>& done) {
    // 10000 passes of at least a millisecond each make the ten seconds a lower bound. The
    // condition is tested before each poll, so one that already holds returns without polling.
    for (int i = 0; i < 10000 && !done(); ++i) {
        Engine::HttpClient::PollMain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asked once more, so that a condition met by the very last poll still counts; `done` may
    // therefore run again after it has held and must bear repeating.
    return done();
}

std::string TempFolder() {
    // mkdtemp writes the chosen name over the X's in place, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/plumtide-social-XXXXXX";
    return ::mkdtemp(pattern) ? std::string(pattern) : std::string("/tmp");
}

// gtest builds a new fixture object for each test, so each starts its own server process and
// gathers its own prompts and log text.
class GraphSocialTest : public ::testing::Test {
protected:
    // A failed ASSERT in here makes gtest skip the test body, so no test runs on against a server
    // that is down or lacks its accounts.
    void SetUp() override {
        ASSERT_TRUE(server.running()) << "plumtide-server did not start";
        ASSERT_TRUE(server.AddUser("ann", "Ann", "pw-ann"));
        // The display name differs from the id, which lets the friends test look this account up
        // by name alone.
        ASSERT_TRUE(server.AddUser("bob", "Bob Baker", "pw-bob"));
        folder = TempFolder();
        // Every log line, to prove the token never shows.
        previousSink = Engine::Log::SetSink([this](Engine::LogLevel, std::string_view line) { logged += std::string(line) + "\n"; });
    }
    void TearDown() override {
        // The sink installed in SetUp captures `this`, so it has to be gone before the fixture is
        // destroyed.
        Engine::Log::SetSink(previousSink);
        std::filesystem::remove_all(folder);
    }

    // Clients made in one test share the server and the sign-in file, so a second call stands for
    // the next run of the game.
    std::unique_ptr<Platform::GraphSocialNetwork> Network() {
        Platform::GraphSocialOptions o;
        o.baseUrl = server.socialUrl();
        o.tokenFile = folder + "/social_signin.json";
        auto n = std::make_unique<Platform::GraphSocialNetwork>(o);
        n->Init({}, {});
        return n;
    }

    // Signs in through the prompt with what `answer` gives when asked; the result of the sign-in.
    std::optional<Engine::SocialLoginResult> SignIn(Platform::GraphSocialNetwork& n, std::vector<Engine::SocialCredentials> answers) {
        // Still empty on return if the sign-in did not finish within Until's time.
        std::optional<Engine::SocialLoginResult> result;
        size_t next = 0;
        // The prompt is called again after each refused answer, so the answers are used up in
        // order. When they run out it cancels, which ends a sign-in that would otherwise go on
        // asking; an empty list cancels at the first prompt.
        n.SetCredentialsPrompt([&](const std::string& problem) {
            // Kept across calls within a test and never cleared here, so indexes count from the
            // test's first prompt.
            problems.push_back(problem);
            if (next < answers.size()) n.SubmitCredentials(answers[next++]);
            else n.CancelCredentials();
        });
        // The prompt has to be set before this: a request made without one fails at once, as the
        // last test of this fixture shows.
        n.LogInWithReadPermissions({"public_profile", "email", "user_friends"}, [&](const Engine::SocialLoginResult& r) { result = r; });
        Until([&] { return result.has_value(); });
        return result;
    }

    // Started while the fixture is constructed, ahead of SetUp, which only checks that it runs.
    Testing::ServerProcess server{PLUMTIDE_SERVER_BINARY};
    std::string folder;
    std::string logged;
    std::vector<std::string> problems;
    Engine::Log::Sink previousSink;
};
}  // namespace

TEST_F(GraphSocialTest, SignsInThroughThePromptAndStartsTheNextRunSignedIn) {
    auto n = Network();
    EXPECT_FALSE(n->IsLoggedIn());
    // A wrong password comes back to the prompt with the service's reason; the second try works.
    auto r = SignIn(*n, {{"ann", "wrong", false, ""}, {"ann", "pw-ann", false, ""}});
    ASSERT_TRUE(r && r->ok());
    ASSERT_EQ(problems.size(), 2u);
    // The first prompt has nothing to complain of, so its text is empty.
    EXPECT_EQ(problems[0], "");
    EXPECT_EQ(problems[1], "Invalid username or password");
    ASSERT_TRUE(n->IsLoggedIn());
    auto token = n->CurrentAccessToken();
    ASSERT_TRUE(token);
    EXPECT_EQ(token->userId, "ann");
    EXPECT_TRUE(token->HasPermission("user_friends"));
    EXPECT_EQ(n->UserName(), "Ann");

    // Kept privately: only the user may read the file.
    struct stat st {};
    ASSERT_EQ(::stat(n->tokenFilePath().c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also holds; 0600 is read and write for the
    // owner and nothing for anyone else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The next run is signed in at once, without asking.
    auto again = Network();
    EXPECT_TRUE(again->IsLoggedIn());
    EXPECT_EQ(again->CurrentAccessToken()->userId, "ann");
    // Being signed in could rest on the file alone; a graph read shows that the service still
    // accepts the reloaded token.
    bool read = false;
    again->API("me?fields=name", [&](const Engine::SocialGraphResult& g) {
        read = true;
        EXPECT_EQ(g.error, "");
        EXPECT_NE(g.rawResult.find("\"Ann\""), std::string::npos);
    });
    ASSERT_TRUE(Until([&] { return read; }));
    // Checked last, so the captured log covers the sign-in, the reload and the graph read.
    EXPECT_EQ(logged.find(token->tokenString), std::string::npos) << "the access token reached the log";
}

// The third credential field asks for a new account and the fourth names it. SetUp has already
// made bob, so that answer is refused and the prompt comes back for cat.
TEST_F(GraphSocialTest, MakesAccountsAddsFriendsAndSendsRequests) {
    auto n = Network();
    // A taken name is refused without touching the account; a new one is made and signed in.
    auto r = SignIn(*n, {{"bob", "steal", true, "Eve"}, {"cat", "pw-cat", true, "Cat"}});
    ASSERT_TRUE(r && r->ok());
    EXPECT_EQ(problems.at(1), "That account name is taken");
    EXPECT_EQ(n->CurrentAccessToken()->userId, "cat");

    // Four requests are under way together and may be answered in any order, so results are keyed
    // by the text looked up. The keys differ, so four entries mean four answers.
    std::map<std::string, Engine::SocialGraphResult> added;
    for (std::string who : {"Bob Baker", "ann", "nobody", "cat"})
        n->AddFriend(who, [&added, who](const Engine::SocialGraphResult& g) { added[who] = g; });
    ASSERT_TRUE(Until([&] { return added.size() == 4; }));
    EXPECT_EQ(added["Bob Baker"].error, "");
    // Found by display name, yet the answer carries the id.
    EXPECT_NE(added["Bob Baker"].rawResult.find("\"bob\""), std::string::npos);
    EXPECT_EQ(added["ann"].error, "");
    EXPECT_EQ(added["nobody"].error, "No player has that id or name");
    EXPECT_EQ(added["cat"].error, "That is you");

    std::optional<Engine::SocialGraphResult> friends;
    n->API("/me/friends?fields=id,name,picture.width(64).height(64)&limit=50", [&](const Engine::SocialGraphResult& g) { friends = g; });
    ASSERT_TRUE(Until([&] { return friends.has_value(); }));
    Json j = Json::parse(friends->rawResult);
    // Four were asked for, but only bob and ann could be added.
    ASSERT_EQ(j["data"].size(), 2u);
    // ann is expected first although Bob Baker was asked for before her.
    EXPECT_EQ(j["data"][0]["id"], "ann");
    EXPECT_TRUE(j["data"][0]["picture"]["data"]["is_silhouette"].get<bool>());

    std::optional<Engine::SocialAppRequestResult> sent;
    Engine::SocialAppRequest request;
    request.message = "Have a life & more";
    request.actionType = "send";
    request.objectId = "plumtide.life";
    request.to = {"ann", "bob"};
    n->AppRequest(request, [&](const Engine::SocialAppRequestResult& a) { sent = a; });
    ASSERT_TRUE(Until([&] { return sent.has_value(); }));
    EXPECT_EQ(sent->error, "");
    // Comparing parsed JSON ignores spacing but still holds the recipients to the order they were
    // given in.
    EXPECT_EQ(Json::parse(sent->rawResult)["to"], Json::array({"ann", "bob"}));
}

TEST_F(GraphSocialTest, SigningOutRevokesTheTokenAndForgetsIt) {
    auto n = Network();
    ASSERT_TRUE(SignIn(*n, {{"ann", "pw-ann", false, ""}})->ok());
    // Copied now, because signing out leaves no current token to read.
    const std::string token = n->CurrentAccessToken()->tokenString;
    // The local half is done when this returns, so the next two checks need no polling. Telling
    // the service takes a request, which the wait further down lets finish.
    n->LogOut();
    EXPECT_FALSE(n->IsLoggedIn());
    EXPECT_FALSE(std::filesystem::exists(n->tokenFilePath()));
    // The service forgets it too: a copy of the token is worth nothing.
    Until([] { return Engine::HttpClient::main().Pending() == 0; });
    Platform::TokenFile copy(folder + "/copy.json");
    Platform::StoredSignIn stolen;
    stolen.token.userId = "ann";
    stolen.token.tokenString = token;
    // An expiry still ahead keeps the client from dropping the token as too old by itself; the
    // refusal has to come from the service.
    stolen.token.expirationTime = Engine::DateTime::UtcNow().AddDays(1);
    ASSERT_TRUE(copy.Save(stolen));
    Platform::GraphSocialOptions o;
    o.baseUrl = server.socialUrl();
    o.tokenFile = copy.path();
    // This client takes its sign-in from the copied file, so the graph call below goes out with
    // the revoked token.
    Platform::GraphSocialNetwork thief(o);
    thief.Init({}, {});
    std::optional<Engine::SocialGraphResult> me;
    thief.API("me", [&](const Engine::SocialGraphResult& g) { me = g; });
    ASSERT_TRUE(Until([&] { return me.has_value(); }));
    EXPECT_NE(me->error, "");
    // A refused token ends that sign-in too.
    EXPECT_FALSE(thief.IsLoggedIn());
}

TEST_F(GraphSocialTest, ASignInNeedingThePlayerFailsWithoutAPromptAndCancelsWithOne) {
    auto n = Network();
    std::optional<Engine::SocialLoginResult> result;
    n->LogInWithReadPermissions({"public_profile"}, [&](const Engine::SocialLoginResult& r) { result = r; });
    // There is no polling before this check: without a prompt the callback has to run before the
    // request returns.
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->ok());
    // A missing prompt counts as a failure, which callers can tell apart from a player who chose
    // to cancel.
    EXPECT_FALSE(result->cancelled);
    auto cancelled = SignIn(*n, {});
    ASSERT_TRUE(cancelled);
    EXPECT_TRUE(cancelled->cancelled);
    EXPECT_FALSE(n->AwaitingCredentials());
}

TEST(TokenFile, KeepsTheSignInPrivateAndRefusesDamagedFiles) {
    const std::string folder = TempFolder();
    Platform::TokenFile file(folder + "/signin.json");
    EXPECT_FALSE(file.Load());  // never signed in
    Platform::StoredSignIn s;
    s.token.userId = "ann";
    s.token.tokenString = "secret";
    s.token.expirationTime = Engine::DateTime::FromParts(2030, 5, 6, 7, 8, 9, Engine::DateTimeKind::Utc);
    s.token.permissions = {"public_profile", "user_friends"};
    s.name = "Ann";
    ASSERT_TRUE(file.Save(s));
    auto back = file.Load();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->token.tokenString, "secret");
    EXPECT_EQ(back->token.expirationTime, s.token.expirationTime);
    EXPECT_EQ(back->token.permissions, s.token.permissions);
    EXPECT_EQ(back->name, "Ann");

    // A copy others could read is made private again when it is read.
    ::chmod(file.path().c_str(), 0644);
    ASSERT_TRUE(file.Load());
    struct stat st {};
    ::stat(file.path().c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // In turn: an empty file, text that is not JSON, an array in place of an object, a sign-in
    // without a token, one whose expiry is no time, and valid JSON that is only nested arrays.
    for (const char* damaged : {"", "not json", "[]", R"({"user_id":"ann"})", R"({"user_id":"ann","access_token":"x","expires_at":"soon"})",
                                "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]"}) {
        // Opening truncates what the previous case wrote, and the temporary stream closes at the
        // end of the statement, so the text is on disk before Load reads it.
        std::ofstream(file.path()) << damaged;
        EXPECT_FALSE(file.Load()) << damaged;
    }
    file.Remove();
    EXPECT_FALSE(std::filesystem::exists(file.path()));
    std::filesystem::remove_all(folder);
}

TEST(GraphSocialNetwork, SignInsGoOnlyOverHttpsOrToThisMachine) {
    struct Case {
        const char* url;
        bool kept;
    } cases[] = {
        {"https://social.example.com/", true},
        {"http://127.0.0.1:8080/social/", true},
        {"http://localhost:8080/social/", true},
        {"http://social.example.com/", false},
        {"http://192.0.2.7/social/", false},
    };
    for (const Case& c : cases) {
        Kestrel::Platform::GraphSocialOptions o;
        o.baseUrl = c.url;
        o.tokenFile = "/nonexistent/plumtide-test-token.json";
        Kestrel::Platform::GraphSocialNetwork network(o);
        EXPECT_EQ(network.baseUrl(), c.kept ? std::string(c.url) : std::string()) << c.url;
        // The setter has to apply the same rule as the constructor, or a refused address could
        // still be put in later.
        network.SetBaseUrl(c.url);
        EXPECT_EQ(network.baseUrl(), c.kept ? std::string(c.url) : std::string()) << c.url;
    }
}
