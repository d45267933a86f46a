// What the game's gateway client sends, member by member, to a local server that records it.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>
#include <tuple>

#include "engine/application.h"
#include "engine/http_client.h"
#include "engine/json_full.h"
#include "engine/key_value_store.h"
#include "engine/world.h"
#include "game/profile/achievement_events.h"
#include "game/profile/kestrel_prefs.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/project_parameters.h"
#include "game/profile/server_assistant.h"
#include "game/profile/social_state.h"
#include "tests/profile/capture_server.h"

using namespace Kestrel;
using Engine::Json;
using profile_test::CaptureServer;

namespace {
// Always reports a signed-in player. Tests get the signed-out state by not installing it, or by
// uninstalling it again.
struct Player : ISocialState {
    std::string id = "1001", token = "tok-1001";
    bool IsInitialized() const override { return true; }
    bool IsLoggedIn() const override { return true; }
    std::string FbId() const override { return id; }
    std::string AccessToken() const override { return token; }
    // Request bodies do not take the name from here: UpdateGameInfoBody leaves Name out until the
    // local profile has one.
    std::string UserName() const override { return "Ann"; }
    std::string Email() const override { return ""; }
};

// Records what a callback was given. One Answer may serve several requests: calls adds up, while
// error and data hold the last result.
struct Answer {
    int calls = 0;
    std::optional<std::string> error, data;
    ServerAssistant::InvokeCallback Callback() {
        // The callback keeps a pointer to this object, so the Answer must stay in place until the
        // request has finished.
        return [this](const std::optional<std::string>& e, const std::optional<std::string>& d) {
            ++calls;
            error = e;
            data = d;
        };
    }
};

// The index sets both recipient and time: 1 gives "r1" and milliseconds 101. Indexes 0 to 899 keep
// the milliseconds at three digits.
MessageBox Message(int i, FBMessageType type = FBMessageType::SL) {
    MessageBox m;
    m.senderFbId = "1001";
    m.recevierFbId = "r" + std::to_string(i);
    m.msgType = type;
    m.datecreated = "2026-03-10T12:00:00." + std::to_string(100 + i) + "Z";
    return m;
}
}  // namespace

class ServerAssistantTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A new store for each test, so identities and profile values cannot carry over from the
        // one before.
        Engine::KeyValueStore::SetMain(std::make_unique<Engine::KeyValueStore>());
        Engine::Application::version = "1.3.0";
        auto* root = world.CreateGameObject("Controllers");
        params = root->AddComponent<ProjectParameters>();
        profile = root->AddComponent<ProfileAssistant>();
        client = root->AddComponent<ServerAssistant>();
        // Points the client at the recording server, so the real request path runs without leaving
        // the machine.
        client->settings.gatewayBaseUrl = server.Base();
        client->settings.apiKey = "AbVvQvKrPrAiJuImQhMbWaEtIn9285086449NrBb";
        client->settings.gameTitle = "plumtide";
        client->settings.platformName = "Android";
        // Two different identities, so a body shows which was chosen: the first while signed in,
        // the guest one in the error log after signing out.
        KestrelPrefs::SetString("prefsFBIdentity", "eu-west-1:fb-identity");
        KestrelPrefs::SetString("prefsGuestIdentity", "eu-west-1:guest-identity");
    }
    void TearDown() override {
        // The player is a member of the fixture and is destroyed after this, so the global social
        // state must let go of it first. This also runs for tests that never signed in.
        SocialState::Uninstall(&player);
        // Ends the HTTP client while the server and the world still exist.
        Engine::HttpClient::Shutdown();
    }
    void SignIn() { SocialState::Install(&player); }

    // Routines move on only when the world ticks, so this drives the frames itself and sleeps in
    // between to let the server thread answer. The ten-second limit turns a hang into a failure;
    // that failure leaves only this helper, and the test body goes on.
    void Await(const Engine::RoutineHandle& h) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!h.done() && std::chrono::steady_clock::now() < deadline) {
            world.Tick(1.f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(h.done());
    }
    // Waits for fire-and-forget requests.
    void Drain() {
        // Fire-and-forget calls have no handle to wait for, so the client's pending count is
        // watched instead. After 5000 rounds it gives up without failing; the caller's check of
        // the recorded requests has to notice.
        for (int i = 0; i < 5000 && Engine::HttpClient::main().Pending() > 0; ++i) {
            world.Tick(1.f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Declared before the world so that it is destroyed after it: components may still refer to
    // the server's address while they go down.
    CaptureServer server;
    Engine::World world;
    ProjectParameters* params = nullptr;
    ProfileAssistant* profile = nullptr;
    ServerAssistant* client = nullptr;
    Player player;
};

TEST_F(ServerAssistantTest, EveryRequestIsAPostWithTheKeyAndTheBearerWhileSignedIn) {
    Answer a;
    // Sent before SignIn and therefore without an Authorization header; the second request, sent
    // after it, carries the bearer token.
    Await(client->WaitGetVersion(a.Callback()));
    SignIn();
    Await(client->WaitCognitoSync("{\"x\":1}", a.Callback()));
    auto got = server.Requests();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].path, "/prod/dynamodb/");
    EXPECT_EQ(got[0].contentType, "application/json");
    EXPECT_EQ(got[0].apiKey, "AbVvQvKrPrAiJuImQhMbWaEtIn9285086449NrBb");
    EXPECT_EQ(got[0].authorization, "");
    EXPECT_EQ(got[0].body, R"({"operation":"read","payload":{"TableName":"VersionData","Key":{"Title":"plumtide","Platform":"Android"}}})");
    EXPECT_EQ(got[1].path, "/prod/cognito/");
    EXPECT_EQ(got[1].body, "{\"x\":1}");  // posted unchanged, no envelope
    EXPECT_EQ(got[1].authorization, "Bearer tok-1001");
    EXPECT_EQ(a.calls, 2);
    EXPECT_FALSE(a.error);
    EXPECT_EQ(a.data, "{}");
}

TEST_F(ServerAssistantTest, BodiesMemberByMember) {
    SignIn();
    MessageBox gift = Message(1, FBMessageType::SI);
    // The message content travels as a JSON text inside the JSON item, which is why its quotes are
    // escaped in the expected body.
    gift.msg["goodId"] = "m_cat";
    // Bodies are compared as whole strings, so the order of members counts as well as their
    // values.
    EXPECT_EQ(client->InsertMessagesBody({gift, Message(2)}),
              R"({"operation":"batchwriteitem","payload":{"RequestItems":{"MessageBox":[)"
              R"({"PutRequest":{"Item":{"RecevierFbId":"r1","DateCreated":"2026-03-10T12:00:00.101Z","GameTitle":"plumtide","Message":"{\"goodId\":\"m_cat\"}","MessageType":"SI","SenderFbId":"1001"}}},)"
              R"({"PutRequest":{"Item":{"RecevierFbId":"r2","DateCreated":"2026-03-10T12:00:00.102Z","GameTitle":"plumtide","Message":"{}","MessageType":"SL","SenderFbId":"1001"}}}]}}})");
    // Deletes always name the player's own inbox, whatever the message says.
    EXPECT_EQ(client->DeleteMessagesBody({Message(3)}),
              R"({"operation":"batchwriteitem","payload":{"RequestItems":{"MessageBox":[{"DeleteRequest":{"Key":{"RecevierFbId":"1001","DateCreated":"2026-03-10T12:00:00.103Z"}}}]}}})");
    // Filters on the game title because one inbox holds the messages of several games.
    // ScanIndexForward false makes DynamoDB return descending sort keys, here the latest
    // DateCreated first.
    EXPECT_EQ(client->ReadMessageBoxBody(),
              R"({"operation":"query","payload":{"TableName":"MessageBox","ExpressionAttributeValues":{":fbid":"1001",":title":"plumtide"},)"
              R"("KeyConditionExpression":"RecevierFbId = :fbid","FilterExpression":"GameTitle = :title",)"
              R"("ProjectionExpression":"DateCreated, SenderFbId, MessageType, Message","ScanIndexForward":false}})");
    EXPECT_EQ(client->FriendGameInfoBody({"2002", "3003"}),
              R"({"operation":"batchgetitem","payload":{"RequestItems":{"UserGameInfo":{"Keys":[{"FbId":"2002","GameTitle":"plumtide"},{"FbId":"3003","GameTitle":"plumtide"}],"ProjectionExpression":"FbId, CurrentLevel, Scores"}}}})");
    EXPECT_EQ(client->TournamentInfoBody({{"2002", "4"}, {"2002", "3"}}),
              R"({"operation":"batchgetitem","payload":{"RequestItems":{"UserTournament":{"Keys":[{"FbId":"2002","Turn":"4"},{"FbId":"2002","Turn":"3"}],"ProjectionExpression":"FbId, TopScore, Turn"}}}})");

    UserProfile& p = *profile->local_profile;
    p.current_level = 17;
    p.tournament_turn = 4;
    // Entry 0 is the tournament score: the tournament body sends 3100 as TopScore, not the higher
    // 48210 of level 12. Level, turn and top score are sent as strings, and the score map as one
    // JSON text.
    p.score = {{-1, 0}, {0, 3100}, {12, 48210}};
    // No name or e-mail: the members are left out.
    EXPECT_EQ(client->UpdateGameInfoBody(),
              R"({"operation":"create","payload":{"TableName":"UserGameInfo","Item":{"FbId":"1001","GameTitle":"plumtide","IdentityId":"eu-west-1:fb-identity","CurrentLevel":"17","Scores":"{\"-1\":0,\"0\":3100,\"12\":48210}"}}})");
    EXPECT_EQ(client->UpdateTournamentBody(),
              R"({"operation":"create","payload":{"TableName":"UserTournament","Item":{"FbId":"1001","Turn":"4","GameTitle":"plumtide","IdentityId":"eu-west-1:fb-identity","TopScore":"3100"}}})");
    p.name = "Ann";
    p.email = "ann@example.com";
    EXPECT_EQ(client->UpdateGameInfoBody(),
              R"({"operation":"create","payload":{"TableName":"UserGameInfo","Item":{"FbId":"1001","GameTitle":"plumtide","IdentityId":"eu-west-1:fb-identity","CurrentLevel":"17","Scores":"{\"-1\":0,\"0\":3100,\"12\":48210}","Email":"ann@example.com","Name":"Ann"}}})");
    // Only the end of the body is searched, since the rest was compared above; Email and Name are
    // appended after TopScore.
    EXPECT_NE(client->UpdateTournamentBody().find(R"("TopScore":"3100","Email":"ann@example.com","Name":"Ann"}})"), std::string::npos);

    // The body holds the current time, so it cannot be compared as a fixed string and is parsed
    // instead.
    Json log = Json::parse(client->MessageBoxLogBody("send", "SL", "2002;3003"));
    EXPECT_EQ(log["operation"], "create");
    EXPECT_EQ(log["payload"]["TableName"], "MessageBoxLog");
    Json item = log["payload"]["Item"];
    std::vector<std::string> members;
    // Json keeps members in the order they were added, so walking the item shows the order in
    // which they are sent.
    for (auto it = item.begin(); it != item.end(); ++it) members.push_back(it.key());
    EXPECT_EQ(members, (std::vector<std::string>{"FbId", "DateCreated", "Action", "MsgType", "TargetIds", "Version", "Platform",
                                                 "IdentityId", "GameTitle"}));
    EXPECT_EQ(item["TargetIds"], "2002;3003");
    EXPECT_EQ(item["Version"], "1.3.0");
    std::string stamp = item["DateCreated"];
    // Ten characters of date, T, eight of time, a dot, three digits and Z make 24, which puts T at
    // index 10 and the dot at 19.
    ASSERT_EQ(stamp.size(), 24u);  // yyyy-MM-ddTHH:mm:ss.fffZ
    EXPECT_EQ(stamp[10], 'T');
    EXPECT_EQ(stamp[19], '.');
    EXPECT_EQ(stamp.back(), 'Z');

    Json error = Json::parse(client->SyncErrorBody("Sync", "Aborted."));
    EXPECT_EQ(error["payload"]["Item"]["Id"], "1001");
    // Signing out halfway shows the fallback: the error entry's Id changes from the player's id to
    // the guest identity.
    SocialState::Uninstall(&player);
    error = Json::parse(client->SyncErrorBody("Sync", "Aborted."));
    EXPECT_EQ(error["payload"]["Item"]["Id"], "eu-west-1:guest-identity");
    EXPECT_EQ(error.dump().find(R"("Action":"Sync","Error":"Aborted.","Version":"1.3.0","Platform":"Android","GameTitle":"plumtide")") != std::string::npos, true);

    client->settings.identityPoolId = "";
    params->cognitoIdentityPoolId = "eu-west-1:from-project";
    EXPECT_EQ(client->IdentityPoolId(), "eu-west-1:from-project");
    // A pool id in the backend settings wins over the project's, which is still set at this point.
    client->settings.identityPoolId = "eu-west-1:pool";
    EXPECT_EQ(client->IdentityPoolId(), "eu-west-1:pool");
    // A missing token leaves the Token member out altogether, while RecordPatches stays as {} when
    // there is nothing to patch.
    EXPECT_EQ(ServerAssistant::CognitoSyncPayload("", "eu-west-1:pool", std::nullopt, 7, {{"pf_current_level", "3"}}),
              R"({"IdentityId":"","IdentityPoolId":"eu-west-1:pool","Dataset":{"DatasetSyncCount":7,"Name":"UserInfo","RecordPatches":{"pf_current_level":"3"}}})");
    EXPECT_EQ(ServerAssistant::CognitoSyncPayload("eu-west-1:x", "eu-west-1:pool", std::string("tok"), 0, {}),
              R"({"IdentityId":"eu-west-1:x","IdentityPoolId":"eu-west-1:pool","Token":"tok","Dataset":{"DatasetSyncCount":0,"Name":"UserInfo","RecordPatches":{}}})");
}

TEST_F(ServerAssistantTest, SixtyMessagesGoOutIn25_25_10FromTheEndWithOneCallback) {
    SignIn();
    // The slow answers make an overlap visible: batches sent without waiting would be in flight
    // together and raise maxInFlight above 1.
    server.delayMs = 20;
    std::vector<MessageBox> msgs;
    for (int i = 0; i < 60; ++i) msgs.push_back(Message(i));
    size_t requestsAtCallback = 0;
    int calls = 0;
    bool nullAnswer = false;
    auto h = client->InsertMessageBox(msgs, [&](const std::optional<std::string>& e, const std::optional<std::string>& d) {
        ++calls;
        // Counts the requests already recorded when the callback runs; 3 shows that it came after
        // the last batch, not after the first.
        requestsAtCallback = server.Requests().size();
        // Success is reported with neither error nor data.
        nullAnswer = !e && !d;
    });
    Await(h);
    auto got = server.Requests();
    ASSERT_EQ(got.size(), 3u);
    std::vector<size_t> sizes;
    for (const auto& r : got) sizes.push_back(Json::parse(r.body)["payload"]["RequestItems"]["MessageBox"].size());
    // DynamoDB takes at most 25 writes in one batch. Batches are cut from the end of the list: r59
    // to r35, then r34 to r10, then r9 to r0.
    EXPECT_EQ(sizes, (std::vector<size_t>{25, 25, 10}));
    Json first = Json::parse(got[0].body)["payload"]["RequestItems"]["MessageBox"];
    EXPECT_EQ(first[0]["PutRequest"]["Item"]["RecevierFbId"], "r59");
    EXPECT_EQ(first[24]["PutRequest"]["Item"]["RecevierFbId"], "r35");
    EXPECT_EQ(Json::parse(got[2].body)["payload"]["RequestItems"]["MessageBox"][9]["PutRequest"]["Item"]["RecevierFbId"], "r0");
    EXPECT_EQ(server.maxInFlight(), 1);  // each batch waits for the one before
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(requestsAtCallback, 3u);
    EXPECT_TRUE(nullAnswer);

    // Deletes batch the same way.
    Answer d;
    // One more than a batch holds: 26 deletes need two requests, which brings the total from 3 to
    // 5.
    Await(client->DeleteMessage(std::vector<MessageBox>(msgs.begin(), msgs.begin() + 26), d.Callback()));
    EXPECT_EQ(server.Requests().size(), 5u);
    EXPECT_EQ(d.calls, 1);
}

TEST_F(ServerAssistantTest, AnEmptyListCallsBackAtOnce) {
    SignIn();
    Answer a;
    // The handle is done on return, without a single tick. An empty list counts as success and is
    // reported, unlike a call without a signed-in player, which stays silent.
    auto h = client->InsertMessageBox({}, a.Callback());
    EXPECT_TRUE(h.done());
    EXPECT_EQ(a.calls, 1);
    EXPECT_FALSE(a.error);
    EXPECT_FALSE(a.data);
    Drain();
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(ServerAssistantTest, SocialOperationsNeedASignedInPlayer) {
    // Friends and a turn are provided so that the missing sign-in is the only thing left to stop
    // these calls.
    client->gameFriendIds = [] { return std::vector<std::string>{"2002"}; };
    params->tournament_turn = 3;
    Answer a;
    std::vector<Engine::RoutineHandle> handles{client->InsertMessageBox({Message(1)}, a.Callback()),
                                               client->DeleteMessage({Message(1)}, a.Callback()),
                                               client->ReadMessageBox(a.Callback()),
                                               client->ReadFriendGameInfo(a.Callback()),
                                               client->ReadTournamentInfo(a.Callback()),
                                               client->UpdateTournamentInfo(),
                                               client->UpdateGameInfo()};
    for (const auto& h : handles) EXPECT_TRUE(h.done());
    Drain();
    EXPECT_TRUE(server.Requests().empty());
    // A refused call ends at once without running its callback, so callers must not wait for one.
    EXPECT_EQ(a.calls, 0);
    // These need nobody.
    Await(client->WaitGetVersion(a.Callback()));
    Await(client->WaitCognitoSync("{}", a.Callback()));
    // Neither log call is awaited, hence the Drain. Together with the version read and the sync
    // they make four requests.
    client->SyncErrorLog("Sync", "Aborted.");
    client->MessageBoxLog("confirmed", "SL", "2002");
    Drain();
    EXPECT_EQ(server.Requests().size(), 4u);
}

TEST_F(ServerAssistantTest, TournamentReadKeysFollowTheConfiguredTurn) {
    std::vector<std::string> three{"1001", "2002", "3003"};
    // Each player is asked for the current turn and the one before it. Turn 1 has no predecessor,
    // so three players give three keys; turn 4 gives six, and turn 0 none.
    EXPECT_EQ(ServerAssistant::TournamentKeys(three, 1).size(), 3u);
    auto four = ServerAssistant::TournamentKeys(three, 4);
    ASSERT_EQ(four.size(), 6u);
    EXPECT_EQ(four[0], (std::pair<std::string, std::string>{"1001", "4"}));
    EXPECT_EQ(four[1], (std::pair<std::string, std::string>{"1001", "3"}));
    EXPECT_EQ(std::count_if(four.begin(), four.end(), [](const auto& k) { return k.second == "3"; }), 3);
    EXPECT_TRUE(ServerAssistant::TournamentKeys(three, 0).empty());

    SignIn();
    // The player's own id is in the friend list as well, yet appears only once in the request, and
    // first. DynamoDB rejects a batch read that names a key twice.
    client->gameFriendIds = [] { return std::vector<std::string>{"2002", "3003", "1001"}; };
    Answer none;
    EXPECT_TRUE(client->ReadTournamentInfo(none.Callback()).done());  // no turn at all: nothing is read
    params->tournament_turn = 4;
    Answer a;
    Await(client->ReadTournamentInfo(a.Callback()));
    ASSERT_EQ(server.Requests().size(), 1u);
    Json keys = Json::parse(server.Requests()[0].body)["payload"]["RequestItems"]["UserTournament"]["Keys"];
    // The two turns of one player stay together, the newer one first.
    EXPECT_EQ(keys.dump(), R"([{"FbId":"1001","Turn":"4"},{"FbId":"1001","Turn":"3"},{"FbId":"2002","Turn":"4"},{"FbId":"2002","Turn":"3"},{"FbId":"3003","Turn":"4"},{"FbId":"3003","Turn":"3"}])");
}

TEST_F(ServerAssistantTest, FailuresReachTheCallbackWithoutData) {
    // The answer has a body, but with an error status the callback gets only the text "HTTP 500".
    server.status = 500;
    server.answer = R"({"message":"Internal server error"})";
    Answer a;
    Await(client->WaitGetVersion(a.Callback()));
    EXPECT_EQ(a.calls, 1);
    ASSERT_TRUE(a.error);
    EXPECT_EQ(*a.error, "HTTP 500");
    EXPECT_FALSE(a.data);

    // Without a network nothing is sent and nobody is called back.
    Engine::Application::ForceOffline(true);
    Answer offline;
    // The network is checked when the call is made, so the handle is already done and the network
    // can be switched back on before the checks.
    auto h = client->WaitGetVersion(offline.Callback());
    Engine::Application::ForceOffline(false);
    EXPECT_TRUE(h.done());
    EXPECT_EQ(offline.calls, 0);
    // Still the one request from above: the offline call sent nothing, and the failed version read
    // was not repeated.
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(ServerAssistantTest, AFriendReadIsOneRequestWhateverTheNumberOfFriends) {
    SignIn();
    std::vector<std::string> friends;
    for (int i = 0; i < 150; ++i) friends.push_back("f" + std::to_string(i));
    // The list is copied into the function, which therefore does not depend on the local variable.
    client->gameFriendIds = [friends] { return friends; };
    server.answer = R"({"Responses":{"UserGameInfo":[{"FbId":"f1","CurrentLevel":"3"}]},"UnprocessedKeys":{}})";
    Answer a;
    Await(client->ReadFriendGameInfo(a.Callback()));
    auto got = server.Requests();
    ASSERT_EQ(got.size(), 1u);
    // Unlike message writes, which are split at 25, all 150 keys go into one body.
    EXPECT_EQ(Json::parse(got[0].body)["payload"]["RequestItems"]["UserGameInfo"]["Keys"].size(), 150u);
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(a.data, server.answer);  // handed over as it came
}

TEST_F(ServerAssistantTest, KeysLeftUnprocessedAreAskedAgainAndTheCallerGetsOneAnswer) {
    SignIn();
    client->gameFriendIds = [] { return std::vector<std::string>{"f1", "f2", "f3"}; };
    // The script answers one request after the other. The first answer returns f1 and leaves f2
    // and f3 open; the second returns f3 and leaves nothing open, so f2 has no record and no third
    // request follows.
    server.script = {{200, R"({"Responses":{"UserGameInfo":[{"FbId":"f1"}]},"UnprocessedKeys":{"UserGameInfo":{)"
                           R"("Keys":[{"FbId":"f2","GameTitle":"plumtide"},{"FbId":"f3","GameTitle":"plumtide"}],)"
                           R"("ProjectionExpression":"FbId, CurrentLevel, Scores"}}})"},
                     {200, R"({"Responses":{"UserGameInfo":[{"FbId":"f3"}]},"UnprocessedKeys":{}})"}};
    Answer a;
    Await(client->ReadFriendGameInfo(a.Callback()));
    auto got = server.Requests();
    ASSERT_EQ(got.size(), 2u);
    // The retry sends back the unprocessed part as received, including the projection; f1 is not
    // asked for again.
    EXPECT_EQ(Json::parse(got[1].body)["payload"]["RequestItems"]["UserGameInfo"].dump(),
              R"({"Keys":[{"FbId":"f2","GameTitle":"plumtide"},{"FbId":"f3","GameTitle":"plumtide"}],"ProjectionExpression":"FbId, CurrentLevel, Scores"})");
    ASSERT_EQ(a.calls, 1);
    EXPECT_FALSE(a.error);
    // The partial answers are joined into one of the usual shape, so the caller cannot tell that
    // there were two requests.
    EXPECT_EQ(*a.data, R"({"Responses":{"UserGameInfo":[{"FbId":"f1"},{"FbId":"f3"}]},"UnprocessedKeys":{}})");
}

TEST(MessageStamps, NextMillisecondAndDistinctKeysInOneList) {
    struct Case {
        std::string stamp, next;
    } cases[] = {
        {"2026-03-10T12:00:00.100Z", "2026-03-10T12:00:00.101Z"},
        {"2026-03-10T12:00:59.999Z", "2026-03-10T12:01:00.000Z"},
        {"2026-12-31T23:59:59.999Z", "2027-01-01T00:00:00.000Z"},
        {"2028-02-28T23:59:59.999Z", "2028-02-29T00:00:00.000Z"},
    };
    // One millisecond may carry through every field up to the year, and 2028 is a leap year, so
    // February 28 is followed by the 29th.
    for (const auto& c : cases) EXPECT_EQ(ServerAssistant::NextStamp(c.stamp), c.next) << c.stamp;
    // Text that is not a full stamp gives no result: nothing at all, a space in place of T, month
    // 13, or letters among the milliseconds.
    for (const char* bad : {"", "2026-03-10 12:00:00.100Z", "2026-13-10T12:00:00.100Z", "2026-03-10T12:00:00.1xxZ"})
        EXPECT_FALSE(ServerAssistant::NextStamp(bad)) << bad;

    // Three messages to one friend in one millisecond, and one to another friend then.
    std::vector<MessageBox> msgs{Message(1), Message(1), Message(1), Message(2)};
    for (auto& m : msgs) m.datecreated = "2026-03-10T12:00:00.500Z";
    // A key is recipient plus stamp. The first message to r1 keeps .500 and the next two move to
    // .501 and .502; r2 may keep .500 because its recipient differs.
    ServerAssistant::MakeKeysUnique(msgs);
    std::vector<std::string> stamps;
    for (const auto& m : msgs) stamps.push_back(m.datecreated);
    EXPECT_EQ(stamps, (std::vector<std::string>{"2026-03-10T12:00:00.500Z", "2026-03-10T12:00:00.501Z",
                                                "2026-03-10T12:00:00.502Z", "2026-03-10T12:00:00.500Z"}));
}

namespace {
// The answer DynamoDB gives when a write's condition fails, here meaning that a message with the
// same key already exists.
const char* kClash =
    R"({"__type":"com.amazonaws.dynamodb.v20120810#ConditionalCheckFailedException","message":"The conditional request failed"})";

// Returns the DateCreated values in the order they were sent. It reads PutRequest entries, so it
// fits insert bodies but not deletes.
std::vector<std::string> Stamps(const std::string& body) {
    std::vector<std::string> out;
    Json request = Json::parse(body);
    for (const auto& e : request["payload"]["RequestItems"]["MessageBox"])
        out.push_back(e["PutRequest"]["Item"]["DateCreated"].get<std::string>());
    return out;
}
}  // namespace

TEST_F(ServerAssistantTest, MessageWritesReadEveryAnswer) {
    SignIn();
    std::vector<MessageBox> msgs{Message(1), Message(2), Message(3)};

    // A clash: the batch goes again, every stamp later than before (and the messages otherwise
    // the same); the caller hears of success only then.
    server.script = {{400, kClash}, {200, R"({"UnprocessedItems":{}})"}};
    Answer clash;
    Await(client->InsertMessageBox(msgs, clash.Callback()));
    auto got = server.Requests();
    ASSERT_EQ(got.size(), 2u);
    auto before = Stamps(got[0].body), after = Stamps(got[1].body);
    ASSERT_EQ(after.size(), 3u);
    // Comparing as text is enough: the stamps have a fixed width and run from year down to
    // millisecond, so alphabetical order is time order.
    for (size_t i = 0; i < after.size(); ++i) EXPECT_GT(after[i], before[i]);
    Json second = Json::parse(got[1].body)["payload"]["RequestItems"]["MessageBox"];
    // The retry keeps the order of the first batch, which was filled from the end of the list.
    EXPECT_EQ(second[0]["PutRequest"]["Item"]["RecevierFbId"], "r3");
    EXPECT_EQ(clash.calls, 1);
    EXPECT_FALSE(clash.error);

    // What the gateway left unprocessed goes again, and only that.
    server.script = {{200, R"({"UnprocessedItems":{"MessageBox":[{"PutRequest":{"Item":{"RecevierFbId":"r2",)"
                           R"("DateCreated":"2026-03-10T12:00:00.102Z","GameTitle":"plumtide","Message":"{}",)"
                           R"("MessageType":"SL","SenderFbId":"1001"}}}]}})"},
                     {500, R"({"message":"Internal server error"})"},
                     {200, R"({"UnprocessedItems":{}})"}};
    Answer partly;
    Await(client->InsertMessageBox(msgs, partly.Callback()));
    got = server.Requests();
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(Stamps(got[3].body), std::vector<std::string>{"2026-03-10T12:00:00.102Z"});
    EXPECT_EQ(got[4].body, got[3].body);  // after a fault of the server, the same batch again
    EXPECT_EQ(partly.calls, 1);
    EXPECT_FALSE(partly.error);

    // A refusal is final, and the caller is told that nothing was stored.
    server.script = {{400, R"({"__type":"com.amazonaws.dynamodb.v20120810#AccessDeniedException","message":"no"})"}};
    Answer refused;
    Await(client->InsertMessageBox(msgs, refused.Callback()));
    EXPECT_EQ(server.Requests().size(), 6u);
    ASSERT_EQ(refused.calls, 1);
    ASSERT_TRUE(refused.error);
    // The error counts messages rather than batches, so the caller learns how much of the list is
    // lost.
    EXPECT_EQ(*refused.error, "3 of 3 messages were not stored");

    // A gateway that keeps clashing is given up on after the allowed attempts.
    client->messageBatchAttempts = 3;
    server.status = 400;
    server.answer = kClash;
    Answer endless;
    Await(client->InsertMessageBox({Message(7)}, endless.Callback()));
    EXPECT_EQ(server.Requests().size(), 9u);
    ASSERT_TRUE(endless.error);
    EXPECT_EQ(*endless.error, "1 of 1 messages were not stored");
}

TEST_F(ServerAssistantTest, ReadingFriendsProgressSetsTheCountOfFriendsWhoPlay) {
    std::vector<std::tuple<std::string, int, bool>> reported;
    // The handler writes into a local vector by reference, so it is removed again below before the
    // vector goes out of scope.
    AchievementEvents::Install([&reported](std::string_view type, int count, bool force) { reported.emplace_back(type, count, force); });
    SignIn();
    client->gameFriendIds = [] { return std::vector<std::string>{"2002", "3003"}; };
    // No friend has a record here, yet 2 is reported: the count is the length of the friend list,
    // not the number of records returned.
    server.answer = R"({"Responses":{"UserGameInfo":[]},"UnprocessedKeys":{}})";
    Answer a;
    Await(client->ReadFriendGameInfo(a.Callback()));
    client->gameFriendIds = [] { return std::vector<std::string>{}; };
    // Without friends there is nothing to read and the routine is done at once, but the count of 0
    // is still reported so that an older total does not stay.
    EXPECT_TRUE(client->ReadFriendGameInfo(a.Callback()).done());
    AchievementEvents::Install(nullptr);
    const std::vector<std::tuple<std::string, int, bool>> expected = {{"facebook_gamefreinds", 2, true}, {"facebook_gamefreinds", 0, true}};
    EXPECT_EQ(reported, expected) << "a total, reported before anything is read";
}

TEST(BackendSettingsTest, ShippedSettingsThenTheEnvironment) {
    BackendSettings s;
    ::setenv("PLUMTIDE_GATEWAY_URL", "https://gateway.example.com/prod", 1);
    ::setenv("PLUMTIDE_GATEWAY_API_KEY", "fromenv", 1);
    // Reads the content first and then the environment, so both variables win over the shipped
    // values. They are unset right afterwards so that the second load below sees only what is
    // shipped.
    ASSERT_TRUE(s.LoadFromContent());
    ::unsetenv("PLUMTIDE_GATEWAY_URL");
    ::unsetenv("PLUMTIDE_GATEWAY_API_KEY");
    EXPECT_EQ(s.apiKey, "fromenv");
    // A configured gateway URL already contains the stage, so only the function name and the
    // slashes are added.
    EXPECT_EQ(s.FunctionUrl("dynamodb"), "https://gateway.example.com/prod/dynamodb/");
    EXPECT_EQ(s.gameTitle, "plumtide");
    EXPECT_FALSE(s.identityPoolId.empty());
    EXPECT_EQ(s.PlatformName(), RuntimePlatformName());  // "" means the engine's name
    EXPECT_FALSE(s.ServicesOnThisMachine()) << "a gateway elsewhere needs the network";

    BackendSettings shipped;
    ASSERT_TRUE(shipped.LoadFromContent());
    EXPECT_EQ(shipped.apiKey.size(), 40u);
    // The shipped game runs its own server; until it answers there is no gateway at all.
    EXPECT_TRUE(shipped.Embedded());
    EXPECT_EQ(shipped.FunctionUrl("cognito"), "");
    // The address of the embedded server is static, shared by all settings objects, and takes
    // effect on one that is already loaded. It is a bare host and port, so /prod is added here.
    BackendSettings::SetEmbeddedServer("http://127.0.0.1:8080");
    EXPECT_EQ(shipped.FunctionUrl("cognito"), "http://127.0.0.1:8080/prod/cognito/");
    // Clears the shared address so that it does not reach later tests. The next check still holds
    // without it: being local depends on the settings, not on a running server.
    BackendSettings::SetEmbeddedServer("");
    EXPECT_TRUE(shipped.ServicesOnThisMachine()) << "the shipped gateway is on this machine";
    EXPECT_FALSE(BackendSettings{}.ServicesOnThisMachine()) << "no service at all";
    EXPECT_FALSE(shipped.Apply("[]"));
    // Returns true although one member has the wrong type and another is unknown; only a top level
    // that is not an object makes Apply fail.
    EXPECT_TRUE(shipped.Apply(R"({"gameTitle": 5, "platformName": "Android", "unknown": "x"})"));
    EXPECT_EQ(shipped.gameTitle, "plumtide");  // wrong type: skipped
    EXPECT_EQ(shipped.PlatformName(), "Android");
}
