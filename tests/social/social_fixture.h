#pragma once
// What the social tests share: the main scene signed in (or not) on the scripted social network,
// a small backend on a loopback port that keeps friends' progress and inboxes in memory (and can
// refuse to delete chosen messages), a clock the test moves, and helpers that run frames until
// something has happened.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/application.h"
#include "engine/date_time.h"
#include "engine/http_client.h"
#include "engine/json_full.h"
#include "engine/routine.h"
#include "engine/services/social_network.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/project_parameters.h"
#include "game/profile/server_assistant.h"
#include "game/profile/social_state.h"
#include "game/shell/c_panel.h"
#include "game/shell/ui_assistant.h"
#include "game/social/social_assistant.h"
#include "game/social/social_network_state.h"
#include "platform/social/scripted_social_network.h"
#include "tests/support/board_fixture.h"

namespace SocialTests {

using Kestrel::Engine::Json;

// The current test time in UTC ticks. It is inline, so every source file that includes this header
// shares the one variable which TestClock reads and AdvanceClock moves.
inline int64_t g_utcNow = 0;
inline int64_t TestClock() { return g_utcNow; }

// A stored message of the fake backend.
struct Stored {
    std::string receiver, date, sender, type, message;
};

// The game backend's document function as far as the social part speaks it: friends' progress
// (batch reads of UserGameInfo), inboxes (query, batch puts and deletes of MessageBox) and logs.
class FakeBackend {
public:
    // The routes are set before the server starts to listen. Binding comes first because it yields
    // the free port that Base() needs; the listening call then blocks in its own thread, and the
    // loop below waits until requests can be served.
    FakeBackend() {
        server_.Post("/prod/dynamodb/", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            bodies.push_back(req.body);
            // With exceptions turned off, a body that is no JSON becomes a discarded value, which
            // Handle answers with an empty object.
            Json in = Json::parse(req.body, nullptr, false);
            Json out = Handle(in);
            res.set_content(out.dump(), "application/json");
        });
        // Cloud saves are only counted; their answer carries no records.
        server_.Post("/prod/cognito/", [this](const httplib::Request&, httplib::Response& res) {
            // This route does not take the mutex, which is why the counter is atomic.
            ++cloudSaves;
            res.set_content("{}", "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Stopping the server makes the listening call return, so the join can end. The thread must be
    // joined before its member is destroyed, or the program would be terminated.
    ~FakeBackend() {
        server_.stop();
        thread_.join();
    }
    // The address ends in the same /prod/ with which both routes begin.
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/prod/"; }

    // Puts a message straight into an inbox as if a friend had sent it earlier. Messages are
    // deleted by receiver and date, so two in one inbox need different dates.
    void AddMessage(const std::string& receiver, const std::string& sender, const std::string& type, const std::string& date,
                    const std::string& message = "{}") {
        std::lock_guard lock(mutex);
        inboxes.push_back({receiver, date, sender, type, message});
    }
    size_t InboxSize(const std::string& receiver) {
        std::lock_guard lock(mutex);
        size_t n = 0;
        for (const auto& m : inboxes) n += m.receiver == receiver;
        return n;
    }
    // Counts the recorded bodies that contain the text, once for each body. The search runs over
    // the raw JSON, so quotes and spacing must match what the client writes. Cloud saves are not
    // recorded here; they have their own counter.
    size_t Requests(const std::string& needle) {
        std::lock_guard lock(mutex);
        size_t n = 0;
        for (const auto& b : bodies) n += b.find(needle) != std::string::npos;
        return n;
    }

    // Guards the lists against the server's threads. It is not recursive, so AddMessage, InboxSize
    // and Requests must not be called while it is held.
    std::mutex mutex;
    std::vector<Stored> inboxes;
    std::map<std::string, Json> gameInfo;  // FbId -> item
    std::set<std::string> failingDeletes;  // DateCreated of messages whose delete never goes through
    bool refuseWrites = false;             // every batch write is refused
    std::vector<std::string> bodies;
    std::atomic<int> cloudSaves{0};
    std::vector<Json> tournament;  // UserTournament items: FbId, Turn, TopScore
    Json versionItem;              // the version item a read answers, when set

private:
    // Works out the answer to one request and runs with the mutex already held by the route. An
    // operation that none of the branches takes gets an empty object. The payload is read through
    // a const reference, which cannot add missing keys, so a request has to carry the fields its
    // branch reads.
    Json Handle(const Json& in) {
        if (!in.is_object()) return Json::object();
        const std::string op = in.value("operation", "");
        const Json& p = in["payload"];
        if (op == "batchgetitem" && p["RequestItems"].contains("UserTournament")) {
            Json list = Json::array();
            for (const Json& key : p["RequestItems"]["UserTournament"]["Keys"])
                for (const Json& item : tournament)
                    if (item["FbId"] == key["FbId"] && item["Turn"] == key["Turn"]) list.push_back(item);
            // Keys without a score are simply absent from the list. The empty UnprocessedKeys
            // tells the client that nothing is left to ask for again.
            return {{"Responses", {{"UserTournament", list}}}, {"UnprocessedKeys", Json::object()}};
        }
        if (op == "create" && p.value("TableName", "") == "UserTournament") {
            const Json& item = p["Item"];
            // The old item goes first, so there is one score for each player and turn. The newest
            // replaces the one before, even when it is lower.
            std::erase_if(tournament, [&](const Json& t) { return t["FbId"] == item["FbId"] && t["Turn"] == item["Turn"]; });
            tournament.push_back({{"FbId", item["FbId"]}, {"Turn", item["Turn"]}, {"TopScore", item["TopScore"]}});
            return Json::object();
        }
        // Answers a read of any table. While versionItem is null the request falls through to the
        // empty object at the end.
        if (op == "read" && !versionItem.is_null()) return {{"Item", versionItem}};
        if (op == "batchgetitem" && p["RequestItems"].contains("UserGameInfo")) {
            Json list = Json::array();
            for (const Json& key : p["RequestItems"]["UserGameInfo"]["Keys"])
                if (auto it = gameInfo.find(key["FbId"].get<std::string>()); it != gameInfo.end()) list.push_back(it->second);
            return {{"Responses", {{"UserGameInfo", list}}}, {"UnprocessedKeys", Json::object()}};
        }
        if (op == "query") {
            const std::string who = p["ExpressionAttributeValues"][":fbid"];
            Json items = Json::array();
            // Messages are appended as they arrive, so walking backwards puts the latest first.
            // The order is that of arrival; the dates are not compared.
            for (auto it = inboxes.rbegin(); it != inboxes.rend(); ++it)
                if (it->receiver == who)
                    items.push_back({{"DateCreated", it->date}, {"SenderFbId", it->sender}, {"MessageType", it->type}, {"Message", it->message}});
            return {{"Items", items}, {"Count", items.size()}, {"ScannedCount", items.size()}};
        }
        if (op == "batchwriteitem") {
            // The whole batch is handed back as unprocessed and no inbox is changed.
            if (refuseWrites) return {{"UnprocessedItems", p["RequestItems"]}};
            Json left = Json::array();
            for (const Json& entry : p["RequestItems"]["MessageBox"]) {
                if (entry.contains("PutRequest")) {
                    const Json& item = entry["PutRequest"]["Item"];
                    inboxes.push_back({item["RecevierFbId"], item["DateCreated"], item["SenderFbId"], item["MessageType"], item["Message"]});
                } else {
                    const Json& key = entry["DeleteRequest"]["Key"];
                    const std::string date = key["DateCreated"], receiver = key["RecevierFbId"];
                    if (failingDeletes.count(date)) {
                        // The refused entry goes back to the client while the rest of the batch is
                        // still carried out, so one batch can succeed in part.
                        left.push_back(entry);
                        continue;
                    }
                    // Deleting a message that is not there also counts as done, because nothing is
                    // added to the unprocessed list.
                    std::erase_if(inboxes, [&](const Stored& m) { return m.receiver == receiver && m.date == date; });
                }
            }
            Json unprocessed = Json::object();
            // The key is added only when something was refused, so an empty object means that the
            // whole batch went through.
            if (!left.empty()) unprocessed["MessageBox"] = left;
            return {{"UnprocessedItems", unprocessed}};
        }
        return Json::object();
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

class SocialTest : public ::testing::Test {
protected:
    // Builds the scene last but one: clock and network are in place when it starts, and the
    // backend's address follows because the server object is found through the scene. Ann is a
    // friend of both others, while Bob and Cat are not friends with each other.
    void SetUp() override {
        // 2026-03-10 10:00 UTC.
        g_utcNow = Kestrel::Engine::DateTime::FromParts(2026, 3, 10, 10, 0, 0, Kestrel::Engine::DateTimeKind::Utc).Ticks();
        Kestrel::Engine::DateTime::SetClockForTesting(TestClock);
        network.AddAccount("ann", "Ann").email = "ann@example.com";
        network.AddAccount("bob", "Bob");
        network.AddAccount("cat", "Cat");
        network.MakeFriends("ann", "bob");
        network.MakeFriends("ann", "cat");
        Kestrel::Engine::SocialNetwork::Install(&network);
        // A connection that failed in an earlier test would count as no network for a while.
        Kestrel::Engine::Application::ReportConnectionResult(true);
        game = std::make_unique<Kestrel::Testing::BoardFixture>();
        social = Kestrel::SocialAssistant::main;
        server = Kestrel::ServerAssistant::main;
        ASSERT_TRUE(social) << "no social";
        ASSERT_TRUE(server) << "no server";
        server->settings.gatewayBaseUrl = backend.Base();
        profile()["coins"] = 1000;
    }
    // The scene goes first, while the network and the clock it uses are still installed. The
    // globals are then reset, so that the next test does not find pointers to this one's members.
    void TearDown() override {
        game.reset();
        // The client's kept-alive connections go, so the backend stops at once.
        Kestrel::Engine::HttpClient::Shutdown();
        Kestrel::Engine::SocialNetwork::Install(nullptr);
        Kestrel::SocialState::Uninstall(&Kestrel::SocialNetworkState::Get());
        Kestrel::Engine::DateTime::SetClockForTesting(nullptr);
    }

    Kestrel::UserProfile& profile() { return *Kestrel::ProfileAssistant::main->local_profile; }
    int lifesLimit() const { return Kestrel::ProjectParameters::main->lifes_limit; }
    void SignInAs(const std::string& id) { network.SignInAs(id); }
    void AdvanceClock(Kestrel::Engine::TimeSpan by) { g_utcNow += by.ticks; }

    // Frames until `done` holds; the backend answers from another thread meanwhile.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 6000) {
        for (int i = 0; i < maxFrames && !done(); ++i) {
            game->RunFrames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return done();
    }
    // Runs a routine on the social controller to its end.
    bool Run(Kestrel::Engine::Routine routine) {
        Kestrel::Engine::RoutineHandle h = social->StartCoroutine(std::move(routine));
        return RunUntil([&h] { return h.done(); });
    }
    // An empty handle counts as finished, for calls that had nothing to start.
    bool Wait(Kestrel::Engine::RoutineHandle h) {
        return !h || RunUntil([&h] { return h.done(); });
    }
    bool Settle() { return RunUntil(Kestrel::CPanel::Settled); }
    std::string CurrentPage() const { return Kestrel::UIAssistant::main ? Kestrel::UIAssistant::main->CurrentPage : ""; }

    Kestrel::Platform::ScriptedSocialNetwork network;
    FakeBackend backend;
    std::unique_ptr<Kestrel::Testing::BoardFixture> game;
    Kestrel::SocialAssistant* social = nullptr;
    Kestrel::ServerAssistant* server = nullptr;
};

}  // namespace SocialTests
