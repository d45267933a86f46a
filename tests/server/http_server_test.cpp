// The server over real HTTP: the HTTP layer's refusals, episode files, the social stand-in and a
// gateway that checks tokens with another server's token check.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "server/devsocial/dev_social.h"
#include "server_test_support.h"

using namespace server_test;

namespace {
// Runs a whole server in the background for as long as the object lives. Storage must be declared
// before it in a test, so that the server is destroyed first.
class Running {
public:
    explicit Running(S::ServeOptions o) : app(std::move(o)) {
        port = app.StartInBackground();
        // A non-fatal check, since googletest's ASSERT macros return from the function and cannot
        // be used in a constructor.
        EXPECT_GT(port, 0);
    }
    // Each call makes a separate client. The ten-second read timeout turns a server that hangs
    // into a failed request instead of a stuck test run.
    httplib::Client Client() {
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(10, 0);
        return c;
    }
    S::ServerApp app;
    int port = -1;
};

// The API key goes with every request built here, while the bearer header is left out entirely for
// an empty token, so the server sees a request that is not signed in.
httplib::Headers Api(const std::string& token = "") {
    httplib::Headers h{{"x-api-key", kApiKey}};
    if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
    return h;
}

// A read that needs no user token. Fresh storage does not hold this item, so the expected answer
// is status 200 with an empty object.
const char* kVersionRead = R"({"operation":"read","payload":{"TableName":"VersionData","Key":{"Title":"plumtide","Platform":"Android"}}})";

}  // namespace

TEST(HttpServer, RefusalsOfTheHttpLayerCarryTheGatewayShapes) {
    FreshStorage storage(Backend::Sqlite);
    S::ServeOptions o = TestServeOptions(storage.options());
    // Both layers get the same limit, far below the 5000 bytes sent later, so the large body is
    // over it whichever layer looks first.
    o.http.maxBodyBytes = o.gateway.maxBodyBytes = 4096;
    Running server(o);
    auto c = server.Client();
    // A small valid request goes first. It shows that the key, path and limits are in order, so
    // the refusals that follow come from what each request changes.
    auto ok = c.Post("/prod/dynamodb/", Api(), kVersionRead, "application/json");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    EXPECT_EQ(ok->body, "{}");
    auto big = c.Post("/prod/dynamodb/", Api(), std::string(5000, ' '), "application/json");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 413);
    EXPECT_EQ(big->body, R"({"message":"Request Too Long"})");
    auto missing = c.Get("/nothing/here");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(missing->body, R"({"message":"Not Found"})");
    // An HTTP client library builds well-formed requests, so the broken request line has to go
    // through a raw socket. The first 12 characters are exactly "HTTP/1.1 400".
    std::string garbage = RawStatusLine(server.port, "BLAH\r\n\r\n");
    EXPECT_EQ(garbage.substr(0, 12), "HTTP/1.1 400") << garbage;
    // Many requests over one kept-alive connection.
    for (int i = 0; i < 50; ++i) ASSERT_EQ(c.Post("/prod/dynamodb/", Api(), kVersionRead, "application/json")->status, 200);
    // The refusals above are answers to bad requests and must not count as faults of the gateway.
    EXPECT_EQ(server.app.gateway().faults(), 0u);
}

TEST(HttpServer, RateLimitAnswers429) {
    FreshStorage storage(Backend::Sqlite);
    S::ServeOptions o = TestServeOptions(storage.options());
    // The burst of 3 lets three requests through at once, and the low rate of 1 keeps the
    // allowance from refilling in between. Five posts in a row therefore give 200 three times and
    // then 429 twice. The posts have to run back to back for this.
    o.gateway.rateLimit = 1;
    o.gateway.rateBurst = 3;
    Running server(o);
    auto c = server.Client();
    std::vector<int> statuses;
    for (int i = 0; i < 5; ++i) statuses.push_back(c.Post("/prod/dynamodb/", Api(), kVersionRead, "application/json")->status);
    EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 429, 429}));
    // A sixth request, still over the limit, is made to look at the body of the refusal.
    EXPECT_EQ(c.Post("/prod/dynamodb/", Api(), kVersionRead, "application/json")->body, R"({"message":"Too Many Requests"})");
}

TEST(HttpServer, EpisodeFilesStayInsideTheirFolder) {
    TempDir content;
    std::string base = content.path() + "/plumtide/episode";
    ::mkdir((content.path() + "/plumtide").c_str(), 0755);
    ::mkdir(base.c_str(), 0755);
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the server starts.
    std::ofstream(base + "/ep_0001_v02.ep") << R"({"version":"2","levels":[]})";
    std::ofstream(content.path() + "/secret.txt") << "secret";
    ::symlink((content.path() + "/secret.txt").c_str(), (base + "/link.ep").c_str());
    ::mkdir((base + "/dir.ep").c_str(), 0755);
    // A second folder that is not under the content folder. The link escape.ep sits among the
    // episodes but leads here.
    TempDir outside;
    std::ofstream(outside.path() + "/x.ep") << "outside";
    ::symlink((outside.path() + "/x.ep").c_str(), (base + "/escape.ep").c_str());

    FreshStorage storage(Backend::Sqlite);
    S::ServeOptions o = TestServeOptions(storage.options());
    o.gateway.contentDir = content.path();
    Running server(o);
    auto c = server.Client();
    auto got = c.Get("/games/plumtide/episode/ep_0001_v02.ep");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->status, 200);
    EXPECT_EQ(got->body, R"({"version":"2","levels":[]})");
    // Several of these lead to something that exists: two steps up from the episode folder is the
    // real secret.txt, escape.ep is a working link and dir.ep is a directory. Their 404 is thus a
    // refusal and not just a missing file. The %2f forms hide the slash until the path is decoded.
    for (const char* path : {"/games/plumtide/episode/ep_0009_v01.ep", "/games/plumtide/episode/../../secret.txt",
                             "/games/plumtide/episode/..%2f..%2fsecret.txt", "/games/..%2fplumtide/episode/ep_0001_v02.ep",
                             "/games/plumtide/episode/escape.ep", "/games/plumtide/episode/dir.ep",
                             "/games/plumtide/episode/", "/games/plumtide/episode/.hidden", "/games/plumtide/other/ep_0001_v02.ep",
                             "/games/plumtide/episode/ep_0001_v02.ep/x"}) {
        auto r = c.Get(path);
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->status, 404) << path << ": " << r->body;
        // The status alone would not show whether the text of the linked file came along in the
        // body.
        EXPECT_EQ(r->body.find("outside"), std::string::npos) << path;
    }
    // A link to another file of the content folder is the operator's choice and is served.
    EXPECT_EQ(c.Get("/games/plumtide/episode/link.ep")->status, 200);
}

TEST(HttpServer, SocialStandInSpeaksTheGraphShapes) {
    FreshStorage storage(Backend::Sqlite);
    Running server(TestServeOptions(storage.options()));
    // This is the running server's own store, so users and friendships written here are visible to
    // the requests at once.
    S::Store& store = server.app.store();
    S::DevSocial::CreateUser(store, "ann", "Ann", "ann@example.com", "", "pw-ann");
    for (const char* id : {"bob", "cat", "dan"}) S::DevSocial::CreateUser(store, id, id, "", "", "");
    // dan is left without a friendship on purpose; he is the stranger who may not receive a
    // request further down.
    store.SetFriendship("ann", "bob", true);
    store.SetFriendship("ann", "cat", true);
    auto c = server.Client();

    auto bad = c.Post("/social/oauth/access_token", "username=ann&password=wrong", "application/x-www-form-urlencoded");
    EXPECT_EQ(bad->status, 400);
    EXPECT_EQ(Parse(bad->body)["error"]["code"], 190);
    auto login = c.Post("/social/oauth/access_token", "username=ann&password=pw-ann&scope=public_profile,email,user_friends",
                        "application/x-www-form-urlencoded");
    ASSERT_EQ(login->status, 200) << login->body;
    std::string token = Parse(login->body)["access_token"];
    httplib::Headers auth{{"Authorization", "Bearer " + token}};

    Json me = Parse(c.Get("/social/v17.0/me?fields=name,email,picture.width(64).height(64)", auth)->body);
    EXPECT_EQ(me["id"], "ann");
    EXPECT_EQ(me["name"], "Ann");
    EXPECT_EQ(me["email"], "ann@example.com");
    EXPECT_EQ(me["picture"]["data"]["width"], 64);
    EXPECT_TRUE(me["picture"]["data"]["is_silhouette"].get<bool>());
    std::string picture = me["picture"]["data"]["url"];
    // The picture's address is absolute, while the client wants a path on its own host, so
    // everything before "/social/" is cut off. The request carries no token, as when an image is
    // loaded by its plain address.
    auto png = c.Get(picture.substr(picture.find("/social/")));
    ASSERT_EQ(png->status, 200);
    // A PNG file starts with a non-text byte followed by the letters PNG, hence the offset of 1.
    EXPECT_EQ(png->body.substr(1, 3), "PNG");

    // With two friends and a limit of 1 the list needs two pages. The total still says 2, and
    // "next" is present because cat is left over.
    Json page1 = Parse(c.Get("/social/me/friends?fields=id,name,picture.width(64).height(64)&limit=1", auth)->body);
    ASSERT_EQ(page1["data"].size(), 1u);
    EXPECT_EQ(page1["data"][0]["id"], "bob");
    EXPECT_EQ(page1["summary"]["total_count"], 2);
    ASSERT_TRUE(page1["paging"].contains("next"));
    std::string after = page1["paging"]["cursors"]["after"];
    // The cursor of the first page continues after bob. This page ends the list, so it must not
    // offer a "next".
    Json page2 = Parse(c.Get("/social/me/friends?limit=1&after=" + after, auth)->body);
    EXPECT_EQ(page2["data"][0]["id"], "cat");
    EXPECT_FALSE(page2["paging"].contains("next"));

    auto sent = c.Post("/social/me/apprequests", auth, "to=bob,cat&message=Have a life&action_type=send&object_id=life",
                       "application/x-www-form-urlencoded");
    ASSERT_EQ(sent->status, 200) << sent->body;
    EXPECT_EQ(Parse(sent->body)["to"], Json::array({"bob", "cat"}));
    auto stranger = c.Post("/social/me/apprequests", auth, "to=dan&message=x", "application/x-www-form-urlencoded");
    EXPECT_EQ(stranger->status, 400);  // only friends receive requests

    // bob's token is issued directly in the store, without a sign-in over HTTP.
    std::string bobToken = S::DevSocial::IssueToken(store, "bob", 600);
    httplib::Headers bobAuth{{"Authorization", "Bearer " + bobToken}};
    Json inbox = Parse(c.Get("/social/me/apprequests", bobAuth)->body);
    ASSERT_EQ(inbox["data"].size(), 1u);
    EXPECT_EQ(inbox["data"][0]["from"]["id"], "ann");
    EXPECT_EQ(inbox["data"][0]["message"], "Have a life");
    std::string requestId = inbox["data"][0]["id"];
    // The order matters: ann's attempt must come while the request still exists, since bob's
    // delete removes it. ann sent it, but it belongs to the one who received it.
    EXPECT_EQ(c.Delete("/social/" + requestId, auth)->status, 400);  // not ann's to delete
    EXPECT_EQ(c.Delete("/social/" + requestId, bobAuth)->status, 200);

    // The token check: the app's own token or the token itself may ask; strangers may not.
    auto check = [&](const std::string& input, const std::string& access) {
        // The first argument is the token being asked about, the second is the token of whoever
        // asks.
        return c.Get("/social/debug_token?input_token=" + input + "&access_token=" + access);
    };
    Json valid = Parse(check(token, "plumtide-dev|test-app-secret")->body);
    EXPECT_TRUE(valid["data"]["is_valid"].get<bool>());
    EXPECT_EQ(valid["data"]["user_id"], "ann");
    EXPECT_EQ(valid["data"]["app_id"], "plumtide-dev");
    // bob's token is valid, but it is neither the app's nor the one asked about, so the question
    // itself is refused.
    EXPECT_EQ(check(token, bobToken)->status, 400);
    // An unknown token is not an error for the asker: the answer arrives in the normal shape with
    // is_valid false.
    EXPECT_FALSE(Parse(check("forged", "plumtide-dev|test-app-secret")->body)["data"]["is_valid"].get<bool>());

    // Signing out ends the token.
    EXPECT_EQ(c.Delete("/social/me/permissions", auth)->status, 200);
    // Signing out comes last because the steps above still need ann's token.
    EXPECT_EQ(c.Get("/social/me", auth)->status, 400);
    EXPECT_EQ(server.app.gateway().faults(), 0u);
}

// The backend is the test parameter, so the same account rules are checked against each storage
// engine.
class SocialAccounts : public ::testing::TestWithParam<Backend> {};

TEST_P(SocialAccounts, PlayersCreateAccountsAndAddFriendsByIdOrName) {
    FreshStorage storage(GetParam());
    Running server(TestServeOptions(storage.options()));
    S::Store& store = server.app.store();
    S::DevSocial::CreateUser(store, "bob", "Bob", "", "", "pw-bob");
    // Two accounts share the display name Cat but have different ids, which makes a search by that
    // name ambiguous.
    S::DevSocial::CreateUser(store, "cat1", "Cat", "", "", "");
    S::DevSocial::CreateUser(store, "cat2", "Cat", "", "", "");
    auto c = server.Client();
    const char* form = "application/x-www-form-urlencoded";

    auto made = c.Post("/social/accounts", "username=ann&password=pw-ann&name=Ann&scope=user_friends", form);
    ASSERT_EQ(made->status, 200) << made->body;
    Json account = Parse(made->body);
    EXPECT_EQ(account["user_id"], "ann");
    // Only user_friends was asked for; public_profile is granted in addition.
    EXPECT_EQ(account["granted_scopes"], "public_profile,user_friends");
    httplib::Headers auth{{"Authorization", "Bearer " + account["access_token"].get<std::string>()}};
    EXPECT_EQ(Parse(c.Get("/social/me", auth)->body)["name"], "Ann");

    // A taken name never changes the account that holds it.
    struct Refused {
        const char* body;
        const char* why;
    };
    // Each body has one thing wrong: an id that exists, a slash in the name, or an empty password.
    // The second text is shown only when a check fails.
    for (const Refused& r : {Refused{"username=bob&password=stolen", "taken"},
                             Refused{"username=bad/name&password=x", "plain name"},
                             Refused{"username=eve&password=", "a password"}})
        EXPECT_EQ(c.Post("/social/accounts", r.body, form)->status, 400) << r.why;
    // bob's first password still signs in, so the refused attempt to create him again did not
    // overwrite it.
    EXPECT_EQ(c.Post("/social/oauth/access_token", "username=bob&password=pw-bob", form)->status, 200);

    // The name goes into the form body as it is, so callers must percent-encode it themselves, as
    // "Dan%20the%20Baker" does.
    auto add = [&](const std::string& who) { return c.Post("/social/me/friends", auth, "friend=" + who, form); };
    auto byId = add("bob");
    ASSERT_EQ(byId->status, 200) << byId->body;
    EXPECT_EQ(Parse(byId->body)["name"], "Bob");
    // One request by ann makes the friendship hold in both directions.
    EXPECT_TRUE(store.AreFriends("ann", "bob") && store.AreFriends("bob", "ann"));
    // "Cat" is no account's id, so it is looked up as a name and matches cat1 and cat2. An
    // ambiguous name gives 400, while one that matches nobody gives 404.
    EXPECT_EQ(add("Cat")->status, 400);       // two players have that name
    EXPECT_EQ(add("nobody")->status, 404);
    EXPECT_EQ(add("ann")->status, 400);       // oneself
    EXPECT_EQ(c.Post("/social/me/friends", "friend=bob", form)->status, 400);  // signed in only
    S::DevSocial::CreateUser(store, "dan", "Dan the Baker", "", "", "");
    auto byName = add("Dan%20the%20Baker");
    ASSERT_EQ(byName->status, 200) << byName->body;
    EXPECT_EQ(Parse(byName->body)["id"], "dan");
    // bob and dan are the two; the refused attempts in between added nothing.
    EXPECT_EQ(store.CountFriends("ann"), 2u);
    EXPECT_EQ(server.app.gateway().faults(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Backends, SocialAccounts, ::testing::Values(Backend::Sqlite, Backend::Postgres), BackendName);

TEST(HttpServer, GatewayChecksTokensWithAnotherServersTokenCheck) {
    // Separate storage means that the token exists only on the social server. The gateway can
    // accept it only by asking there.
    FreshStorage socialStorage(Backend::Sqlite), gatewayStorage(Backend::Sqlite);
    Running social(TestServeOptions(socialStorage.options()));
    S::DevSocial::CreateUser(social.app.store(), "ann", "Ann", "", "", "");
    std::string token = S::DevSocial::IssueToken(social.app.store(), "ann", 600);

    S::ServeOptions o = TestServeOptions(gatewayStorage.options());
    o.gateway.devSocial = false;
    o.socialUrl = "http://127.0.0.1:" + std::to_string(social.port) + "/social";
    Running gateway(o);
    auto c = gateway.Client();
    std::string item = R"({"operation":"create","payload":{"TableName":"UserGameInfo","Item":{"FbId":"ann","GameTitle":"plumtide"}}})";
    EXPECT_EQ(c.Post("/prod/dynamodb/", Api(token), item, "application/json")->status, 200);
    EXPECT_EQ(c.Post("/prod/dynamodb/", Api("forged"), item, "application/json")->status, 401);
    // The key is FbId followed by GameTitle. Finding the item shows that the accepted request was
    // really stored.
    EXPECT_TRUE(gateway.app.store().GetItem("UserGameInfo", {"ann", "plumtide"}));

    // Another application's tokens are not ours.
    S::ServeOptions other = o;
    // The copy still points at the same social server. The token is valid there, but the check
    // reports that server's app id, which no longer matches this one, so the answer is 401.
    other.gateway.social.appId = "another-app";
    other.store = S::StoreOptions{};
    FreshStorage otherStorage(Backend::Sqlite);
    other.store = otherStorage.options();
    Running wrongApp(other);
    auto c2 = wrongApp.Client();
    EXPECT_EQ(c2.Post("/prod/dynamodb/", Api(token), item, "application/json")->status, 401);
}
