// The game's gateway client against the real server, with both storage engines.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/application.h"
#include "engine/http_client.h"
#include "engine/key_value_store.h"
#include "engine/world.h"
#include "game/profile/kestrel_prefs.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/project_parameters.h"
#include "game/profile/server_assistant.h"
#include "game/profile/social_state.h"
#include "server/devsocial/dev_social.h"
#include "server_test_support.h"

using namespace server_test;
using Kestrel::MessageBox;
using Kestrel::ServerAssistant;

namespace {
// The signed-in player as the client sees it. An empty id means a guest, which is how each test
// starts; SignIn changes the fields in place, so the installed pointer stays valid when the player
// changes.
struct Player : Kestrel::ISocialState {
    std::string id, token;
    bool IsInitialized() const override { return true; }
    bool IsLoggedIn() const override { return !id.empty(); }
    std::string FbId() const override { return id; }
    std::string AccessToken() const override { return token; }
    std::string UserName() const override { return id; }
    std::string Email() const override { return ""; }
};

// Collects what a request hands to its callback. The callback keeps a pointer to this object, so
// an Answer has to outlive its request; the tests wait for the routine before it leaves scope.
struct Answer {
    int calls = 0;
    std::optional<std::string> error, data;
    ServerAssistant::InvokeCallback Callback() {
        return [this](const std::optional<std::string>& e, const std::optional<std::string>& d) {
            // The count adds up over the object's whole life, while error and data are
            // overwritten. An Answer used for a second request therefore shows the latest result
            // but the total of calls.
            ++calls;
            error = e;
            data = d;
        };
    }
    // Without data this is a null value, so a check on a member fails as a mismatch instead of
    // dereferencing an empty optional.
    Json Body() const { return data ? Parse(*data) : Json(); }
};
}  // namespace

class ClientServerTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        // An empty key-value store for each test, so that nothing saved by an earlier one is read
        // back.
        Kestrel::Engine::KeyValueStore::SetMain(std::make_unique<Kestrel::Engine::KeyValueStore>());
        storage = std::make_unique<FreshStorage>(GetParam());
        // The server is built from the storage's options, so the storage has to exist first.
        server = std::make_unique<S::ServerApp>(TestServeOptions(storage->options()));
        // A fatal failure here makes gtest skip the test body, so no test goes on to talk to a
        // server that did not start.
        ASSERT_GT(server->StartInBackground(), 0);
        world = std::make_unique<Kestrel::Engine::World>();
        auto* root = world->CreateGameObject("Controllers");
        params = root->AddComponent<Kestrel::ProjectParameters>();
        profile = root->AddComponent<Kestrel::ProfileAssistant>();
        client = root->AddComponent<ServerAssistant>();
        // The base URL is taken after the start, once the server is running. The key, pool, title
        // and platform must agree with the server's options and with the rows that the tests
        // store.
        client->settings.gatewayBaseUrl = server->BaseUrl() + "/prod/";
        client->settings.apiKey = kApiKey;
        client->settings.identityPoolId = kPool;
        client->settings.gameTitle = "plumtide";
        client->settings.platformName = "Android";
        Kestrel::SocialState::Install(&player);
    }
    // Takes things down from the client inwards: the player is uninstalled, the world and the HTTP
    // client go, and only then is the fault count read, when no client request can still add to
    // it. The storage goes last, since the server works on it.
    void TearDown() override {
        Kestrel::SocialState::Uninstall(&player);
        world.reset();
        Kestrel::Engine::HttpClient::Shutdown();
        EXPECT_EQ(server->gateway().faults(), 0u);
        server.reset();
        storage.reset();
    }

    // Makes id the current player. The account is created on the first call only, so a test may
    // switch back and forth; each call issues a new token. Both go straight into the server's
    // store, without a request.
    void SignIn(const std::string& id) {
        if (!server->store().GetSocialUser(id)) S::DevSocial::CreateUser(server->store(), id, id, id + "@example.com", "", "");
        player.id = id;
        player.token = S::DevSocial::IssueToken(server->store(), id, 3600);
    }

    // Runs frames (in real time: the server answers on its own threads) until the routine ends.
    void Await(const Kestrel::Engine::RoutineHandle& h) {
        // The limit is real time, so a request that hangs fails the test after 20 seconds instead
        // of blocking the run.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!h.done() && std::chrono::steady_clock::now() < deadline) {
            // Routines move on only when the world ticks. Each tick advances game time by a
            // sixtieth of a second, however little real time the loop took; the sleep leaves the
            // processor to the server's threads.
            world->Tick(1.f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A failed ASSERT returns from this helper only; the calling test carries on with its next
        // line.
        ASSERT_TRUE(h.done()) << "request did not finish";
    }

    // Declared in the order of dependence: members are destroyed in reverse, so the world would go
    // before the server and the server before its storage.
    std::unique_ptr<FreshStorage> storage;
    std::unique_ptr<S::ServerApp> server;
    std::unique_ptr<Kestrel::Engine::World> world;
    Kestrel::ProjectParameters* params = nullptr;
    Kestrel::ProfileAssistant* profile = nullptr;
    ServerAssistant* client = nullptr;
    Player player;
};

TEST_P(ClientServerTest, VersionAndCloudSync) {
    // The key has to match gameTitle and platformName from SetUp, or the answer would carry no
    // Item.
    server->store().PutItem("VersionData", {"plumtide", "Android"},
                            R"({"Title":"plumtide","Platform":"Android","Version":"1.4.0","Terms":"2"})");
    Answer version;
    Await(client->WaitGetVersion(version.Callback()));
    ASSERT_EQ(version.calls, 1);
    EXPECT_FALSE(version.error);
    EXPECT_EQ(version.Body()["Item"]["Version"], "1.4.0");

    Answer first;
    // A guest's sync, with no token in the payload. It sends a sync count of 0 and two records,
    // and the count comes back as 1.
    Await(client->WaitCognitoSync(ServerAssistant::CognitoSyncPayload("", kPool, std::nullopt, 0,
                                                                      {{"pf_current_level", "4"}, {"FirstPass", "1"}}),
                                  first.Callback()));
    // The text after the check is evaluated only if the check fails, which is when error is known
    // to hold a value.
    ASSERT_FALSE(first.error) << *first.error;
    std::string identity = first.Body()["IdentityId"];
    EXPECT_EQ(first.Body()["DatasetSyncCount"], 1);

    // Signed in, the token travels in the body and as the bearer; the account gets its own identity.
    SignIn("ann");
    Answer social;
    Await(client->WaitCognitoSync(ServerAssistant::CognitoSyncPayload("", kPool, player.token, 0, {{"pf_current_level", "9"}}),
                                  social.Callback()));
    ASSERT_FALSE(social.error) << *social.error;
    EXPECT_NE(social.Body()["IdentityId"], identity);
    // The store must link ann's id to the very identity that the client was told.
    EXPECT_EQ(server->store().FindIdentityBySocialId("ann")->identityId, social.Body()["IdentityId"]);
}

TEST_P(ClientServerTest, MessagesTravelBetweenFriends) {
    // Signing bob in first only creates his account, so that the friendship has two known users.
    // The second call leaves ann as the sender.
    SignIn("bob");
    SignIn("ann");
    server->store().SetFriendship("ann", "bob", true);
    std::vector<MessageBox> msgs;
    // A batch write takes at most 25 entries, so 60 messages do not fit into one batch; still, the
    // callback must be called just once.
    for (int i = 0; i < 60; ++i) {
        MessageBox m;
        m.senderFbId = "ann";
        m.recevierFbId = "bob";
        m.msgType = i % 2 ? Kestrel::FBMessageType::SL : Kestrel::FBMessageType::SI;
        if (i % 2 == 0) m.msg["goodId"] = "m_cat";
        char date[64];
        // Recipient and date form the key, so each date must differ. Message 9 gets 00.009 and
        // message 10 gets 01.010: the texts sort in the order of i, and 59 is the newest with
        // 05.059.
        std::snprintf(date, sizeof date, "2026-03-10T12:00:%02d.%03dZ", i / 10, i);
        m.datecreated = date;
        msgs.push_back(m);
    }
    Answer sent;
    Await(client->InsertMessageBox(msgs, sent.Callback()));
    EXPECT_EQ(sent.calls, 1);

    SignIn("bob");
    Answer inbox;
    Await(client->ReadMessageBox(inbox.Callback()));
    ASSERT_FALSE(inbox.error) << *inbox.error;
    Json items = inbox.Body()["Items"];
    ASSERT_EQ(items.size(), 60u);
    EXPECT_EQ(items[0]["DateCreated"], msgs[59].datecreated);  // newest first
    EXPECT_EQ(items[0]["SenderFbId"], "ann");
    EXPECT_EQ(items[0]["MessageType"], "SL");
    // Second newest is message 58; its index is even, so it is one of those that carry a goodId.
    EXPECT_EQ(items[1]["Message"], R"({"goodId":"m_cat"})");

    Answer removed;
    // Deletes messages 0 to 29, the older half, which leaves 30.
    Await(client->DeleteMessage(std::vector<MessageBox>(msgs.begin(), msgs.begin() + 30), removed.Callback()));
    EXPECT_EQ(removed.calls, 1);
    Answer after;
    Await(client->ReadMessageBox(after.Callback()));
    EXPECT_EQ(after.Body()["Items"].size(), 30u);

    // Ann cannot read or empty Bob's inbox: her deletes name her own inbox, and that is all.
    SignIn("ann");
    // The whole list is passed, including the 30 messages that bob still has, and his count must
    // not change.
    Await(client->DeleteMessage(msgs, removed.Callback()));
    SignIn("bob");
    Await(client->ReadMessageBox(after.Callback()));
    EXPECT_EQ(after.Body()["Items"].size(), 30u);
}

TEST_P(ClientServerTest, ProgressAndTournamentScoresOfFriends) {
    SignIn("ann");
    profile->local_profile->current_level = 12;
    // The entry under 0 is what comes back below as TopScore: 4200, not the larger 9000 under 11.
    // The game info carries the whole map as one text.
    profile->local_profile->score = {{-1, 0}, {0, 4200}, {11, 9000}};
    profile->local_profile->tournament_turn = 3;
    profile->local_profile->email = "ann@example.com";
    Await(client->UpdateGameInfo());
    Await(client->UpdateTournamentInfo());
    auto stored = server->store().GetItem("UserGameInfo", {"ann", "plumtide"});
    ASSERT_TRUE(stored);
    EXPECT_EQ(Parse(*stored)["Email"], "ann@example.com");

    SignIn("bob");
    // Both players share the fixture's one local profile, so ann's turn is cleared before bob
    // reads.
    profile->local_profile->tournament_turn = 0;
    params->tournament_turn = 4;
    // No row was ever stored for cat, so she is simply left out and each list has one entry.
    client->gameFriendIds = [] { return std::vector<std::string>{"ann", "cat"}; };
    Answer friends;
    Await(client->ReadFriendGameInfo(friends.Callback()));
    ASSERT_FALSE(friends.error) << *friends.error;
    Json list = friends.Body()["Responses"]["UserGameInfo"];
    ASSERT_EQ(list.size(), 1u);
    // The stored row also holds ann's email, which must not be in what a friend receives.
    EXPECT_EQ(list[0].dump(), R"({"FbId":"ann","CurrentLevel":"12","Scores":"{\"-1\":0,\"0\":4200,\"11\":9000}"})");

    Answer tournament;
    Await(client->ReadTournamentInfo(tournament.Callback()));
    ASSERT_FALSE(tournament.error) << *tournament.error;
    Json entries = tournament.Body()["Responses"]["UserTournament"];
    ASSERT_EQ(entries.size(), 1u);  // ann's turn 3 is the previous turn of 4
    EXPECT_EQ(entries[0].dump(), R"({"FbId":"ann","Turn":"3","TopScore":"4200"})");
}

TEST_P(ClientServerTest, LogsReachTheServerAndFailuresReachTheCallback) {
    client->SyncErrorLog("Sync", "Aborted.");
    SignIn("ann");
    client->MessageBoxLog("send", "SL", "bob;cat");
    // The log calls give no handle to wait for, so frames run until no request is pending. After
    // 600 frames the loop gives up, and the counts below then show what did not arrive.
    for (int i = 0; i < 600 && Kestrel::Engine::HttpClient::main().Pending() > 0; ++i) {
        world->Tick(1.f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    int logs = 0;
    server->store().QueryItems("MessageBoxLog", "ann", {}, true, std::nullopt, 10, [&](const std::string&, const std::string& doc) {
        Json j = Parse(doc);
        EXPECT_EQ(j["TargetIds"], "bob;cat");
        EXPECT_EQ(j["Platform"], "Android");
        ++logs;
        return true;
    });
    EXPECT_EQ(logs, 1);
    int errors = 0;
    server->store().QueryItems("SyncError", "Guest", {}, true, std::nullopt, 10, [&](const std::string&, const std::string&) {
        ++errors;
        return true;
    });
    EXPECT_EQ(errors, 1);  // a guest without an identity yet logs under "Guest"

    // A refused request reaches the callback as an error without data.
    client->settings.apiKey = "wrong";
    Answer refused;
    Await(client->WaitGetVersion(refused.Callback()));
    ASSERT_TRUE(refused.error);
    // A refusal is a normal answer and not a server fault: TearDown still expects a fault count of
    // zero.
    EXPECT_EQ(*refused.error, "HTTP 403");
    EXPECT_FALSE(refused.data);
}

INSTANTIATE_TEST_SUITE_P(Backends, ClientServerTest, ::testing::Values(Backend::Sqlite, Backend::Postgres), BackendName);
