// The server as an outsider tries it: slow and idle clients, many senders to one inbox, messages
// that must not be stored, revoked tokens, password guessing, long batch reads, and two processes
// sharing one PostgreSQL.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <thread>

#include "engine/date_time.h"
#include "game/profile/server_assistant.h"
#include "server/common/crypto.h"
#include "server/devsocial/dev_social.h"
#include "server/devsocial/login_throttle.h"
#include "server_test_support.h"

using namespace server_test;
using Clock = std::chrono::steady_clock;

namespace {
// Sends real traffic over loopback to servers and checks both the answers and what ended up
// stored. Most tests run a ServerApp inside the test process, which lets them create users, tokens
// and friendships directly in its store while clients talk to its port. Raw sockets serve where a
// connection must be held half finished or watched until it closes; httplib does the rest. The
// message tests run on SQLite and PostgreSQL alike, and the last test starts two separate server
// processes on one database. Storage is declared before the server that uses it, so it is
// destroyed after it.
class Running {
public:
    explicit Running(S::ServeOptions o) : app(std::move(o)) {
        port = app.StartInBackground();
        // The ASSERT macros return from the function and cannot be used in a constructor, so a
        // failed start is only recorded here and the test goes on to fail at its first request.
        EXPECT_GT(port, 0);
    }
    S::ServerApp app;
    int port = -1;
};

// Without a token only the API key is sent, which makes the call anonymous but still accepted for
// reads such as kVersionRead.
httplib::Headers Api(const std::string& token = "") {
    httplib::Headers h{{"x-api-key", kApiKey}};
    if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
    return h;
}

const char* kVersionRead =
    R"({"operation":"read","payload":{"TableName":"VersionData","Key":{"Title":"plumtide","Platform":"Android"}}})";

// Returns -1 on failure, and the helpers below cope with that: Send's error is dropped and
// ReadAnswer returns 0, so a failed connect surfaces as a wrong status.
int Connect(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// MSG_NOSIGNAL turns a write to a closed connection into an ignored error; without it SIGPIPE
// would end the test program. The trickling thread relies on this, as the server closes its
// connections while it is still writing.
void Send(int fd, const std::string& s) { (void)!::send(fd, s.data(), s.size(), MSG_NOSIGNAL); }

// Whether the server has closed the connection (reads end of stream or a reset) within `ms`.
bool ClosedWithin(int fd, int ms) {
    auto until = Clock::now() + std::chrono::milliseconds(ms);
    char buf[4096];
    while (Clock::now() < until) {
        // Polls in slices of 20 ms so that the deadline is looked at again even when nothing
        // arrives.
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) > 0) {
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            // Data that arrives, such as an answer sent ahead of the close, is thrown away and the
            // wait goes on; only end of stream or an error counts as closed.
            if (n <= 0) return true;
        }
    }
    return false;
}

// No Connection header is sent, so under HTTP/1.1 the connection stays open after the answer. The
// idle and the capped connections depend on that.
std::string Request(const std::string& body, const std::string& token = "") {
    std::string auth = token.empty() ? "" : "Authorization: Bearer " + token + "\r\n";
    return "POST /prod/dynamodb/ HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nx-api-key: " +
           std::string(kApiKey) + "\r\n" + auth + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Reads one whole answer (headers and a Content-Length body); its status, 0 on failure.
int ReadAnswer(int fd) {
    std::string got;
    char buf[4096];
    while (true) {
        // An answer can arrive in pieces, so all that has come so far is examined again after each
        // read.
        size_t end = got.find("\r\n\r\n");
        if (end != std::string::npos) {
            size_t cl = got.find("Content-Length: ");
            // The 16 is the length of "Content-Length: ", and stoul stops at the line's end. An
            // answer without that header counts as complete at the blank line.
            size_t length = cl == std::string::npos ? 0 : std::stoul(got.substr(cl + 16));
            // The 4 skips the blank line's "\r\n\r\n". The status starts at index 9, after
            // "HTTP/1.1 ", so "HTTP/1.1 429 ..." gives 429.
            if (got.size() >= end + 4 + length) return std::atoi(got.c_str() + 9);
        }
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return 0;
        got.append(buf, static_cast<size_t>(n));
    }
}

S::ServeOptions Short(const S::StoreOptions& store) {
    S::ServeOptions o = TestServeOptions(store);
    // The limits in the tests are chosen around these two values: probes must be answered in 500
    // ms, less than one request timeout, and closing is awaited for longer than the timeout that
    // causes it. Change them together.
    o.http.requestTimeoutMs = 600;
    o.http.idleTimeoutMs = 1500;
    o.http.maxConnectionsPerAddress = 0;  // every test client shares the loopback address
    return o;
}
}  // namespace

TEST(Outsider, SlowAndIdleClientsDoNotKeepOthersWaiting) {
    FreshStorage storage(Backend::Sqlite);
    Running server(Short(storage.options()));

    // 260 clients trickle a request, one header line at a time; 300 keep-alive clients asked once
    // and now sit idle.
    std::vector<int> slow, idle;
    for (int i = 0; i < 260; ++i) slow.push_back(Connect(server.port));
    for (int fd : slow) Send(fd, "POST /prod/dynamodb/ HTTP/1.1\r\n");
    for (int i = 0; i < 300; ++i) {
        int fd = Connect(server.port);
        Send(fd, Request(kVersionRead));
        idle.push_back(fd);
    }
    // Reading the answers only after all requests are out makes the server handle them together.
    // Each connection is idle from its answer on.
    for (int fd : idle) ASSERT_EQ(ReadAnswer(fd), 200);
    std::atomic<bool> trickling{true};
    std::thread trickle([&] {
        // At 150 ms between lines a client is never silent for anything near 600 ms. A timeout
        // that started again with each line would therefore never fire; only one for the whole
        // request can close these connections.
        for (int line = 0; trickling; ++line) {
            for (int fd : slow) Send(fd, "X-Line-" + std::to_string(line) + ": a\r\n");
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
    });

    // Newcomers are answered at once all the same.
    for (int probe = 0; probe < 11; ++probe) {
        // A new client for each probe forces a new connection, which is what a newcomer needs; a
        // reused one would skip the accept.
        httplib::Client c("127.0.0.1", server.port);
        // Well above the 500 ms allowed below, so that a slow answer is reported as slow and not
        // as lost.
        c.set_read_timeout(3, 0);
        auto t0 = Clock::now();
        auto r = c.Post("/prod/dynamodb/", Api(), kVersionRead, "application/json");
        ASSERT_TRUE(r) << "probe " << probe << " timed out";
        EXPECT_EQ(r->status, 200);
        // A probe that had to wait for the 600 ms timeout to clear the slow clients away would
        // miss this limit.
        EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(500)) << "probe " << probe;
    }
    // The deadline counts for the whole request, not for each line of it.
    for (int fd : slow) EXPECT_TRUE(ClosedWithin(fd, 1500));
    // The thread has to be finished before the sockets are closed below; otherwise it could write
    // to a descriptor number that has since been given to something else.
    trickling = false;
    trickle.join();
    // An idle connection stays usable until its idle time is up, then it is closed.
    Send(idle[0], Request(kVersionRead));
    EXPECT_EQ(ReadAnswer(idle[0]), 200);
    // This client has sent nothing since its first answer, so its 1500 ms are running out; 2000 ms
    // leaves some room.
    EXPECT_TRUE(ClosedWithin(idle[1], 2000));
    for (int fd : slow) ::close(fd);
    for (int fd : idle) ::close(fd);
    // Cutting off slow and idle clients is ordinary work and must not be counted as a fault of the
    // gateway.
    EXPECT_EQ(server.app.gateway().faults(), 0u);
}

TEST(Outsider, ConnectionsPerAddressAreCapped) {
    FreshStorage storage(Backend::Sqlite);
    S::ServeOptions o = Short(storage.options());
    // Replaces the 0 from Short, which switches the cap off.
    o.http.maxConnectionsPerAddress = 4;
    Running server(o);
    std::vector<int> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(Connect(server.port));
        Send(held.back(), Request(kVersionRead));
        // Waiting for the answer makes sure that the server has taken and counted this connection
        // before the next one is opened.
        ASSERT_EQ(ReadAnswer(held.back()), 200);
    }
    int extra = Connect(server.port);
    Send(extra, Request(kVersionRead));
    // The fifth connection is told why with a 429 instead of just being dropped, which ReadAnswer
    // would report as 0.
    EXPECT_EQ(ReadAnswer(extra), 429);
    ::close(extra);
    ::close(held[0]);
    // The place is free again once the server has seen the close.
    int status = 0;
    // The server notices the close at its own pace, so this tries up to 50 times, 20 ms apart. A
    // 429 or a lost answer simply leads to the next try.
    for (int attempt = 0; attempt < 50 && status != 200; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        int fd = Connect(server.port);
        Send(fd, Request(kVersionRead));
        status = ReadAnswer(fd);
        ::close(fd);
    }
    EXPECT_EQ(status, 200);
    // Starts at 1 because held[0] is closed already; closing its number again could hit a
    // descriptor opened since.
    for (size_t i = 1; i < held.size(); ++i) ::close(held[i]);
}

namespace {
// A message is stored under RecevierFbId and DateCreated alone. Two messages to one inbox with the
// same stamp therefore clash, whoever sent them and whatever their type. Message is JSON text
// within a string, so readers parse it a second time.
std::string MessageItem(const std::string& to, const std::string& date, const std::string& from, const std::string& type,
                        const std::string& message = "{}") {
    return Json{{"RecevierFbId", to}, {"DateCreated", date}, {"GameTitle", "plumtide"}, {"Message", message},
                {"MessageType", type}, {"SenderFbId", from}}
        .dump();
}

std::string BatchPut(const std::vector<std::string>& items) {
    std::string list;
    // The items are spliced in as text and must already be valid JSON. A comma goes in front of
    // all but the first.
    for (const auto& i : items) list += std::string(list.empty() ? "" : ",") + R"({"PutRequest":{"Item":)" + i + "}}";
    return R"({"operation":"batchwriteitem","payload":{"RequestItems":{"MessageBox":[)" + list + "]}}}";
}

std::string NowStamp() { return Kestrel::Engine::DateTime::UtcNow().ToIsoUtc(); }

// Every message of one inbox, following the pages of the query.
std::vector<Json> Inbox(httplib::Client& c, const std::string& owner, const std::string& token) {
    std::vector<Json> items;
    Json q = Json::parse(R"({"TableName":"MessageBox","KeyConditionExpression":"RecevierFbId = :fbid",
        "ProjectionExpression":"DateCreated, SenderFbId, MessageType, Message"})");
    q["ExpressionAttributeValues"] = Json{{":fbid", owner}};
    // The bound on pages ends the loop even if the server kept handing out a next key.
    for (int page = 0; page < 100; ++page) {
        auto r = c.Post("/prod/dynamodb/", Api(token), Json{{"operation", "query"}, {"payload", q}}.dump(), "application/json");
        // Returns what was collected so far after recording the failure, so that a caller's count
        // will usually fail as well.
        if (!r || r->status != 200) {
            ADD_FAILURE() << "inbox read failed";
            break;
        }
        Json a = Parse(r->body);
        for (auto& it : a["Items"]) items.push_back(it);
        // No LastEvaluatedKey means that this was the last page; otherwise the key is handed back
        // as the place to go on from.
        if (!a.contains("LastEvaluatedKey")) break;
        q["ExclusiveStartKey"] = a["LastEvaluatedKey"];
    }
    return items;
}
}  // namespace

class OutsiderMessages : public ::testing::TestWithParam<Backend> {};

TEST_P(OutsiderMessages, ThirtyTwoSendersTwoHundredMessagesEachToOneInbox) {
    FreshStorage storage(GetParam());
    Running server(TestServeOptions(storage.options()));
    S::Store& store = server.app.store();
    S::DevSocial::CreateUser(store, "inbox", "Inbox", "", "", "");
    std::string inboxToken = S::DevSocial::IssueToken(store, "inbox", 3600);
    // 6,400 messages in all: each sender makes 8 batches of 25, the most that DynamoDB takes in
    // one batch write.
    constexpr int kSenders = 32, kEach = 200;
    std::vector<std::string> tokens;
    for (int s = 0; s < kSenders; ++s) {
        std::string id = "s" + std::to_string(s);
        S::DevSocial::CreateUser(store, id, id, "", "", "");
        // These messages are of type SL, which is accepted only between friends.
        store.SetFriendship(id, "inbox", true);
        tokens.push_back(S::DevSocial::IssueToken(store, id, 3600));
    }
    // Each sender does what the game's client does: stamps to the millisecond, distinct stamps
    // within its own list, a later stamp for a batch that clashed with another sender's.
    std::atomic<int> acknowledged{0}, clashes{0}, failures{0};
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s)
        senders.emplace_back([&, s] {
            httplib::Client c("127.0.0.1", server.port);
            c.set_read_timeout(20, 0);
            std::string id = "s" + std::to_string(s);
            for (int first = 0; first < kEach; first += 25) {
                std::vector<Kestrel::MessageBox> batch;
                for (int n = first; n < first + 25; ++n) {
                    Kestrel::MessageBox m;
                    m.recevierFbId = "inbox";
                    m.senderFbId = id;
                    // The 25 stamps are taken in quick succession and many can fall into the same
                    // millisecond. MakeKeysUnique has to separate them before sending, since the
                    // stamp is the only part of the key that differs within a batch.
                    m.datecreated = NowStamp();
                    // Numbers the messages 0 to 199 for each sender, so that the check at the end
                    // can tell which sender's messages are missing.
                    m.msg["n"] = std::to_string(n);
                    batch.push_back(m);
                }
                Kestrel::ServerAssistant::MakeKeysUnique(batch);
                for (int attempt = 0; attempt < 10; ++attempt) {
                    // Built anew on each attempt, because after a clash the batch has other stamps
                    // and possibly fewer messages.
                    std::vector<std::string> items;
                    for (const auto& m : batch)
                        items.push_back(MessageItem("inbox", m.datecreated, id, "SL", Json(m.msg).dump()));
                    auto r = c.Post("/prod/dynamodb/", Api(tokens[static_cast<size_t>(s)]), BatchPut(items), "application/json");
                    if (r && r->status == 200 && Parse(r->body)["UnprocessedItems"].empty()) {
                        acknowledged += static_cast<int>(batch.size());
                        break;
                    }
                    // Anything but a clash ends the batch, as does a clash on the tenth attempt.
                    // Only the first failure is reported, since the atomic count reaches 1 in just
                    // one thread; the others show in the total.
                    if (!r || r->body.find("ConditionalCheckFailedException") == std::string::npos || attempt == 9) {
                        if (++failures == 1) ADD_FAILURE() << "attempt " << attempt << ": " << (r ? r->body.substr(0, 300) : std::string("no answer"));
                        break;
                    }
                    ++clashes;
                    // Messages that were written despite the clash leave the batch, and the
                    // difference in size is credited. If 3 of 25 clashed, 22 are acknowledged here
                    // and 3 are sent again with new stamps.
                    size_t before = batch.size();
                    Kestrel::ServerAssistant::RestampAfterClash(batch, attempt, r->body);
                    acknowledged += static_cast<int>(before - batch.size());
                }
            }
        });
    for (auto& t : senders) t.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(acknowledged, kSenders * kEach);

    httplib::Client reader("127.0.0.1", server.port);
    std::vector<Json> inbox = Inbox(reader, "inbox", inboxToken);
    EXPECT_EQ(inbox.size(), static_cast<size_t>(kSenders * kEach)) << clashes << " clashes";
    std::map<std::string, std::set<std::string>> bySender;
    for (const auto& it : inbox) bySender[it["SenderFbId"]].insert(Parse(it["Message"])["n"].get<std::string>());
    // Together with the total this means exactly once: 32 senders with 200 different numbers each
    // already account for all 6,400 items, which leaves no room for a duplicate.
    for (int s = 0; s < kSenders; ++s) EXPECT_EQ(bySender["s" + std::to_string(s)].size(), static_cast<size_t>(kEach)) << s;
    EXPECT_EQ(server.app.gateway().faults(), 0u);
}

TEST_P(OutsiderMessages, NoMessageReplacesAnotherAndOnlyFriendsGetLivesAndPresents) {
    FreshStorage storage(GetParam());
    Running server(TestServeOptions(storage.options()));
    S::Store& store = server.app.store();
    for (const char* id : {"ann", "bob", "eve", "stranger"}) S::DevSocial::CreateUser(store, id, id, "", "", "");
    store.SetFriendship("ann", "bob", true);
    store.SetFriendship("eve", "bob", true);
    std::string ann = S::DevSocial::IssueToken(store, "ann", 600), eve = S::DevSocial::IssueToken(store, "eve", 600);
    httplib::Client c("127.0.0.1", server.port);
    auto create = [&](const std::string& item, const std::string& token) {
        return c.Post("/prod/dynamodb/", Api(token),
                      R"({"operation":"create","payload":{"TableName":"MessageBox","Item":)" + item + "}}", "application/json");
    };
    // A fixed stamp forces the clashes that the test above only meets by chance.
    const std::string at = "2026-03-10T12:00:00.000Z";
    std::string annLife = MessageItem("bob", at, "ann", "SL");
    ASSERT_EQ(create(annLife, ann)->status, 200);
    EXPECT_EQ(create(annLife, ann)->status, 200);  // a retry of the same message changes nothing

    // Eve, at the same millisecond, neither by a create nor in a batch, overwrites Ann's life;
    // nor does Ann replace her own message with another.
    for (const auto& r : {create(MessageItem("bob", at, "eve", "SL"), eve),
                          c.Post("/prod/dynamodb/", Api(eve), BatchPut({MessageItem("bob", at, "eve", "SI", R"({"goodId":"m_cat"})")}), "application/json"),
                          create(MessageItem("bob", at, "ann", "AL"), ann)}) {
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 400);
        EXPECT_EQ(Parse(r->body)["__type"], "com.amazonaws.dynamodb.v20120810#ConditionalCheckFailedException");
    }
    // The stored text is compared with the parsed and dumped form of Ann's message, so spacing and
    // member order play no part, and any trace of the later attempts would show.
    EXPECT_EQ(*store.GetItem("MessageBox", {"bob", at}), Parse(annLife).dump());
    // In a batch, the clashing message is named and the others are written.
    auto mixed = c.Post("/prod/dynamodb/", Api(eve), BatchPut({MessageItem("bob", "2026-03-10T12:00:00.001Z", "eve", "SL"),
                                                               MessageItem("bob", at, "eve", "SL")}),
                        "application/json");
    EXPECT_EQ(mixed->status, 400);
    // The reasons follow the order of the request: the first message is written, the second
    // clashes. The status is 400 although something was stored, so a client has to read this list
    // to know what to send again.
    EXPECT_EQ(Parse(mixed->body)["CancellationReasons"].dump(), R"([{"Code":"None"},{"Code":"ConditionalCheckFailed"}])");
    EXPECT_TRUE(store.GetItem("MessageBox", {"bob", "2026-03-10T12:00:00.001Z"}));
    EXPECT_EQ(*store.GetItem("MessageBox", {"bob", at}), Parse(annLife).dump());

    // Lives and presents go to friends, and nothing goes to oneself.
    struct Case {
        std::string to, type;
        int status;
    } cases[] = {{"bob", "AL", 200}, {"stranger", "AL", 400}, {"stranger", "SL", 400}, {"stranger", "SI", 400},
                 {"ann", "SL", 400}, {"ann", "NT", 400},     {"stranger", "NT", 200}};
    // Starting at 10 keeps the seconds at two digits, 10 to 16, and gives each row its own stamp,
    // so that a refusal cannot come from a clash.
    int n = 10;
    for (const auto& k : cases) {
        std::string date = "2026-03-10T12:00:" + std::to_string(n++) + ".000Z";
        auto r = c.Post("/prod/dynamodb/", Api(ann), BatchPut({MessageItem(k.to, date, "ann", k.type)}), "application/json");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, k.status) << k.to << " " << k.type << ": " << r->body;
        if (k.status != 200) {
            EXPECT_EQ(Parse(r->body)["__type"], "com.amazonaws.dynamodb.v20120810#AccessDeniedException");
        }
        // The store is asked as well as the answer: a refused message must not have been written,
        // an accepted one must be there.
        EXPECT_EQ(static_cast<bool>(store.GetItem("MessageBox", {k.to, date})), k.status == 200) << k.to << " " << k.type;
    }
    EXPECT_EQ(server.app.gateway().faults(), 0u);
}

TEST_P(OutsiderMessages, ABatchReadTakesEveryFriendAtOnce) {
    FreshStorage storage(GetParam());
    Running server(TestServeOptions(storage.options()));
    Json keys = Json::array();
    // 150 keys go into a single request, more than the 100 that DynamoDB itself takes, and none
    // may be handed back as unprocessed.
    for (int i = 0; i < 150; ++i) {
        std::string id = "f" + std::to_string(i);
        server.app.store().PutItem("UserGameInfo", {id, "plumtide"},
                                   Json{{"FbId", id}, {"GameTitle", "plumtide"}, {"CurrentLevel", std::to_string(i)}}.dump());
        keys.push_back(Json{{"FbId", id}, {"GameTitle", "plumtide"}});
    }
    // The JSON library turns a braced list of pairs whose first halves are strings into an object,
    // so each extra pair of braces here is one more level of nesting.
    Json body = Json{{"operation", "batchgetitem"},
                     {"payload", {{"RequestItems", {{"UserGameInfo", {{"Keys", keys}, {"ProjectionExpression", "FbId, CurrentLevel"}}}}}}}};
    httplib::Client c("127.0.0.1", server.port);
    auto r = c.Post("/prod/dynamodb/", Api(), body.dump(), "application/json");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    Json answer = Parse(r->body);
    EXPECT_EQ(answer["Responses"]["UserGameInfo"].size(), 150u);
    EXPECT_TRUE(answer["UnprocessedKeys"].empty());
}

// Runs each OutsiderMessages test once per backend, with the backend's name in the test's name.
INSTANTIATE_TEST_SUITE_P(Backends, OutsiderMessages, ::testing::Values(Backend::Sqlite, Backend::Postgres), BackendName);

TEST(Outsider, RevokedTokensStopWorkingAtOnce) {
    FreshStorage storage(Backend::Sqlite);
    Running server(TestServeOptions(storage.options()));
    S::DevSocial::CreateUser(server.app.store(), "ann", "Ann", "", "", "");
    std::string token = S::DevSocial::IssueToken(server.app.store(), "ann", 600);
    httplib::Client c("127.0.0.1", server.port);
    std::string item = R"({"operation":"create","payload":{"TableName":"UserGameInfo","Item":{"FbId":"ann","GameTitle":"plumtide"}}})";
    EXPECT_EQ(c.Post("/prod/dynamodb/", Api(token), item, "application/json")->status, 200);
    // This revokes the token. The same item is sent before and after, so the token's state is all
    // that can turn the 200 into a 401.
    EXPECT_EQ(c.Delete("/social/me/permissions", httplib::Headers{{"Authorization", "Bearer " + token}})->status, 200);
    EXPECT_EQ(c.Post("/prod/dynamodb/", Api(token), item, "application/json")->status, 401);

    // Against an outside network the check is trusted for the configured time: 0 asks every time.
    FreshStorage gatewayStorage(Backend::Sqlite);
    S::ServeOptions o = TestServeOptions(gatewayStorage.options());
    // This second server does not keep the tokens itself; it asks the first one's /social, which
    // here plays the outside network.
    o.gateway.devSocial = false;
    o.socialUrl = "http://127.0.0.1:" + std::to_string(server.port) + "/social";
    o.gateway.tokenCacheMs = 0;
    Running gateway(o);
    std::string second = S::DevSocial::IssueToken(server.app.store(), "ann", 600);
    httplib::Client g("127.0.0.1", gateway.port);
    EXPECT_EQ(g.Post("/prod/dynamodb/", Api(second), item, "application/json")->status, 200);
    // Tokens are stored under their SHA-256, so the hash has to be passed and not the token. The
    // deletion happens in the first server's store, and the gateway notices only because it asks
    // again.
    server.app.store().DeleteToken(S::Crypto::Sha256Hex(second));
    EXPECT_EQ(g.Post("/prod/dynamodb/", Api(second), item, "application/json")->status, 401);
}

TEST(Outsider, PasswordGuessingIsSlowedDown) {
    FreshStorage storage(Backend::Sqlite);
    Running server(TestServeOptions(storage.options()));
    S::DevSocial::CreateUser(server.app.store(), "ann", "Ann", "", "", "right");
    httplib::Client c("127.0.0.1", server.port);
    auto login = [&](const std::string& password) {
        return c.Post("/social/oauth/access_token", "username=ann&password=" + password, "application/x-www-form-urlencoded");
    };
    // Five wrong passwords get the ordinary 400; the sixth attempt is the first to be held back.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(login("guess" + std::to_string(i))->status, 400);
    auto slowed = login("guess5");
    EXPECT_EQ(slowed->status, 429);
    EXPECT_EQ(Parse(slowed->body)["error"]["code"], 4);
    EXPECT_EQ(slowed->get_header_value("Retry-After"), "1");
    EXPECT_EQ(login("right")->status, 429);  // even the right password waits its turn
    // Just over the one second that Retry-After named.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(login("right")->status, 200);
}

namespace {
// The throttle reads its time from here, so the test can pass a minute without sleeping. The
// variable outlives a test, which is why it is set to 0 before use.
int64_t fakeNow = 0;
int64_t FakeClock() { return fakeNow; }
}  // namespace

TEST(LoginThrottle, WaitsDoubleAfterTheFreeFailuresAndQuietKeysAreForgotten) {
    // As the checks below show, these are the free failures, the first wait, the longest wait and
    // the quiet time after which a key is forgotten, the last three in milliseconds.
    S::LoginThrottle t({3, 1000, 8000, 60'000});
    t.SetClockForTesting(&FakeClock);
    fakeNow = 0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t.WaitMs("ann"), 0);
        t.Failed("ann");
    }
    std::vector<int64_t> waits;
    // Each round waits exactly as long as it was told and then fails again: 1000, 2000, 4000,
    // 8000, and then 8000 once more, because doubling to 16000 would pass the longest wait.
    for (int i = 0; i < 5; ++i) {
        waits.push_back(t.WaitMs("ann"));
        fakeNow += waits.back();
        t.Failed("ann");
    }
    EXPECT_EQ(waits, (std::vector<int64_t>{1000, 2000, 4000, 8000, 8000}));
    EXPECT_EQ(t.WaitMs("bob"), 0);  // keys are apart
    fakeNow += 60'000;
    EXPECT_EQ(t.WaitMs("ann"), 0);
    t.Failed("ann");
    EXPECT_EQ(t.WaitMs("ann"), 0);  // counting starts afresh after a quiet spell
    // With the failure above these make four since the quiet spell, past the three free ones. A
    // success then clears the count at once, without any waiting.
    for (int i = 0; i < 3; ++i) t.Failed("ann");
    EXPECT_GT(t.WaitMs("ann"), 0);
    t.Succeeded("ann");
    EXPECT_EQ(t.WaitMs("ann"), 0);
}

namespace {
// One device of a player: its records and the last data-set count it knows.
struct Device {
    std::map<std::string, std::string> records;
    int64_t count = 0;
    std::string identity;

    // Sends the device's records together with the count it knows, then takes over identity, count
    // and records from the answer. Clearing the records first makes the device hold exactly what
    // the server merged, the other device's changes included. On failure it returns before any of
    // that, so the device keeps its state.
    bool Sync(int port) {
        Json patches = Json::object();
        for (const auto& [k, v] : records) patches[k] = v;
        Json body = Json{{"IdentityId", identity}, {"IdentityPoolId", kPool},
                         {"Dataset", {{"DatasetSyncCount", count}, {"Name", "UserInfo"}, {"RecordPatches", patches}}}};
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(20, 0);
        auto r = c.Post("/prod/cognito/", Api(), body.dump(), "application/json");
        if (!r || r->status != 200) return false;
        Json a = Parse(r->body);
        identity = a["IdentityId"];
        count = a["DatasetSyncCount"];
        records.clear();
        for (const auto& rec : a["Records"]) records[rec["Key"]] = rec["Value"];
        return true;
    }
};
}  // namespace

TEST(TwoProcesses, ShareOnePostgresWithoutLosingOrDoublingAnything) {
    FreshStorage storage(Backend::Postgres);
    TempDir dir;
    std::vector<std::string> args{"--postgres", storage.options().postgresUrl, "--dev-social", "--identity-pool-id", kPool,
                                  "--db-connections", "4", "--threads", "8"};
    ServerProcess a(args, dir.path()), b(args, dir.path());
    ASSERT_GT(a.port(), 0);
    ASSERT_GT(b.port(), 0);
    // The test opens the same database itself, next to the two processes, to set up users and
    // later to read the data set without going through either server.
    auto store = storage.Open();
    S::DevSocial::CreateUser(*store, "ann", "Ann", "", "", "");
    S::DevSocial::CreateUser(*store, "bob", "Bob", "", "", "");
    store->SetFriendship("ann", "bob", true);
    std::string ann = S::DevSocial::IssueToken(*store, "ann", 600), bob = S::DevSocial::IssueToken(*store, "bob", 600);

    // Sent through one process, read through the other.
    httplib::Client ca("127.0.0.1", a.port()), cb("127.0.0.1", b.port());
    std::vector<std::string> items;
    // The stamps run from .010 to .029: starting at 10 keeps the milliseconds at three digits and
    // the keys distinct.
    for (int i = 0; i < 20; ++i) items.push_back(MessageItem("bob", "2026-03-10T12:00:00.0" + std::to_string(10 + i) + "Z", "ann", "SL"));
    ASSERT_EQ(ca.Post("/prod/dynamodb/", Api(ann), BatchPut(items), "application/json")->status, 200);
    EXPECT_EQ(Inbox(cb, "bob", bob).size(), 20u);
    // The same stamp through the other process is a clash there too.
    auto clash = cb.Post("/prod/dynamodb/", Api(ann), BatchPut({MessageItem("bob", "2026-03-10T12:00:00.010Z", "ann", "SI")}), "application/json");
    EXPECT_EQ(clash->status, 400);

    // One player on two devices, syncing alternately through both processes (and at once):
    // every level reached and every treasure found survives, and each change counts once.
    Device one, two;
    one.records["pf_current_level"] = "1";
    ASSERT_TRUE(one.Sync(a.port()));
    // The identity comes from the first device's opening sync, so that sync has to come first. The
    // second device starts with count 0 and no records.
    two.identity = one.identity;
    constexpr int kRounds = 12;
    std::thread first([&] {
        for (int i = 0; i < kRounds; ++i) {
            // The first device reports levels 10, 12, up to 32 and the second 11, 13, up to 33, so
            // each regularly reports a level below one the other has already reached.
            one.records["pf_current_level"] = std::to_string(10 + 2 * i);
            // Starts from the treasures the last sync left, which may include the other device's,
            // and adds its own under a name the other never uses.
            Json treasures = one.records.count("pf_maprewards") ? Parse(one.records["pf_maprewards"]) : Json::object();
            treasures["a" + std::to_string(i)] = 1;
            one.records["pf_maprewards"] = treasures.dump();
            // Switches process every round, and the second device uses the opposite order, so both
            // processes keep changing the same data set.
            EXPECT_TRUE(one.Sync(i % 2 ? a.port() : b.port()));
        }
    });
    std::thread second([&] {
        // A failed ASSERT leaves only this lambda, not the test; the missing treasures are then
        // noticed by the checks after the join.
        ASSERT_TRUE(two.Sync(b.port()));
        for (int i = 0; i < kRounds; ++i) {
            two.records["pf_current_level"] = std::to_string(11 + 2 * i);
            Json treasures = two.records.count("pf_maprewards") ? Parse(two.records["pf_maprewards"]) : Json::object();
            treasures["b" + std::to_string(i)] = 1;
            two.records["pf_maprewards"] = treasures.dump();
            EXPECT_TRUE(two.Sync(i % 2 ? b.port() : a.port()));
        }
    });
    first.join();
    second.join();
    // One more sync for each device, after both threads are done, picks up what the other changed
    // last. Without it their records could still differ.
    ASSERT_TRUE(one.Sync(b.port()));
    ASSERT_TRUE(two.Sync(a.port()));
    EXPECT_EQ(one.records, two.records);
    EXPECT_EQ(one.count, two.count);
    // The highest level either device reported: 11 + 2 * 11 = 33.
    EXPECT_EQ(one.records["pf_current_level"], std::to_string(11 + 2 * (kRounds - 1)));
    Json treasures = Parse(one.records["pf_maprewards"]);
    // a0 to a11 and b0 to b11, 24 in all; one lost in a merge would lower the count.
    EXPECT_EQ(treasures.size(), static_cast<size_t>(2 * kRounds));
    S::DatasetState state = store->ReadDataset(one.identity, "UserInfo");
    EXPECT_EQ(state.syncCount, one.count);
    // One change per sync that changed something: never more counts than syncs.
    EXPECT_LE(state.syncCount, 2 * kRounds + 2);
    EXPECT_EQ(a.Stop(), 0);
    EXPECT_EQ(b.Stop(), 0);
}
