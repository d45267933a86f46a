// Whole-process benchmark of plumtide-server on loopback, with SQLite and with PostgreSQL:
// requests per second and p50/p99 latency of the game's hot requests under a closed-loop load of
// 64 keep-alive connections, each beside the time of the bare database operation behind it (the
// limit the gateway could reach), measured in the same run.
//
// Then the server at scale: `query` beside 10 000 idle keep-alive connections (with the server's
// resident memory), beside 1000 clients that trickle a header line every 3 s, and two processes
// on one PostgreSQL against one.
//
// The load generator drives its connections from a few epoll threads. On a machine of 8 cores or
// more they run on cores of their own (the last two; `--client-cores N` changes how many, 0 turns
// the pinning off) and the server processes on the others, so that the client does not take the
// server's cores; each line also gives the server's CPU time per request, which stays comparable
// when other work shares the machine.
//
//   bench_server [--seconds S] [--connections N] [--only sqlite|postgres|scale] [--idle N]
//                [--client-cores N]
// PLUMTIDE_BENCH_SERVER_ARGS adds options to every server process (e.g. "--io-threads 2");
// PLUMTIDE_BENCH_SERVER_BINARY runs another build of plumtide-server (to compare two builds).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/json_full.h"
#include "load_generator.h"
#include "server/common/crypto.h"
#include "server/devsocial/dev_social.h"
#include "server/gateway/sync_merge.h"
#include "server/store/store.h"
#include "server/testing/temporary_postgres.h"

using namespace Kestrel::Server;
using Kestrel::Engine::Json;
using bench_server::HttpPost;
using bench_server::LoadOptions;
using bench_server::LoadResult;

namespace {
// Cores of the load generator and of the server processes (both empty: no pinning).
std::vector<int> gClientCpus, gServerCpus;

// Adds the chosen client cores to each load run. The core list also sets the thread count: two
// cores give two threads, an empty list gives four, capped by the number of connections.
LoadResult RunLoad(int port, int connections, double warmup, double seconds, const bench_server::RequestMaker& make) {
    LoadOptions o;
    o.cpus = gClientCpus;
    return bench_server::RunLoad(port, connections, warmup, seconds, make, o);
}

// Prints the first and last core, so {6, 7} becomes "6-7"; a gap between them would not show.
std::string CpuList(const std::vector<int>& cpus) {
    if (cpus.empty()) return "any";
    return std::to_string(cpus.front()) + (cpus.size() > 1 ? "-" + std::to_string(cpus.back()) : "");
}
}  // namespace

namespace {
// Handed to the servers through their environment and sent as x-api-key by the requests to the
// game's endpoints, so both sides must use this same constant.
constexpr const char* kKey = "benchkeybenchkeybenchkeybenchkeybenchke";
// The same value goes into the server's options, the seeded identities and the sync bodies.
constexpr const char* kPool = "eu-west-1:00000000-1111-4222-8333-444444444444";
// The report label "20 per inbox" is fixed text, so it has to change together with this number.
constexpr int kInboxMessages = 20;
// The label "50 keys" is fixed text as well.
constexpr int kBatchKeys = 50;

const char* kSyncKeys[] = {"pf_last_save", "pf_end_limit_life_time", "pf_next_life_time", "pf_daily_reward",
                           "pf_hourly_reward", "pf_week_reward", "pf_week_reward_count", "pf_facebookID",
                           "pf_inventory", "pf_score", "pf_current_level", "pf_achievement", "pf_maprewards",
                           "pf_movespoint", "pf_lifeSendTime", "pf_lifeAskTime", "FirstPass", "pf_costume",
                           "pf_got_rewards", "pf_quest", "pf_done_quest", "pf_next_quest_time",
                           "pf_tournament_turn", "pf_terms_gdpr", "pf_RateItTime", "pf_install_date",
                           "pf_next_life_time_ads"};

// Realistic texts for the 27 keys; pf_last_save changes with every save, so every sync writes.
std::vector<Patch> Profile(int64_t saveCounter) {
    std::vector<Patch> p;
    for (const char* k : kSyncKeys) {
        std::string key = k, v;
        // Adding the counter to a large base gives a new value of the same length each time:
        // counter 1 gives -8583999999999999999. The size of the record therefore doesn't drift
        // during a run.
        if (key == "pf_last_save") v = std::to_string(-8584000000000000000LL + saveCounter);
        else if (key == "pf_inventory") v = R"({"bombs":2,"coins":1250,"finger":1,"hand":0,"life":5,"limitlife":0,"move":3,"rainbow":1,"shaker":2,"spoon":4,"time":0})";
        else if (key == "pf_score") {
            // Builds 62 entries, with level 60 at 10000 + 60 * 137 = 18220, so that this record
            // has the weight of a player well into the game.
            Json s = Json::object();
            s["-1"] = 0;
            s["0"] = 4200;
            for (int l = 1; l <= 60; ++l) s[std::to_string(l)] = 10000 + l * 137;
            v = Kestrel::Engine::ToCompactJson(s);
        } else if (key == "pf_current_level") v = "61";
        else if (key == "pf_achievement") v = R"({"facebook_login":[1,1],"quest_attendance":[12,2],"win":[60,3]})";
        else if (key == "pf_maprewards") v = R"({"5":1,"12":1,"20":1,"33":1,"45":0})";
        else if (key == "pf_facebookID") v = "Guest";
        else if (key == "pf_quest") v = R"({"collect_red":12,"play_levels":2,"use_booster":0})";
        else if (key == "pf_done_quest") v = "False";
        else if (key == "pf_install_date") v = "260301";
        else if (key == "pf_got_rewards") v = R"({"daily":[3,1],"hourly":[0]})";
        else if (key == "pf_lifeSendTime" || key == "pf_lifeAskTime" || key == "pf_costume") v = "{}";
        else v = "0";
        p.push_back({key, v});
    }
    return p;
}

// `count` is the sync count the device claims to have seen last, and `saveCounter` makes
// pf_last_save differ from one save to the next.
std::string SyncBody(const std::string& identity, int64_t count, int64_t saveCounter) {
    Json patches = Json::object();
    for (auto& p : Profile(saveCounter)) patches[p.key] = p.value;
    Json j = Json::object();
    j["IdentityId"] = identity;
    j["IdentityPoolId"] = kPool;
    j["Dataset"] = Json{{"DatasetSyncCount", count}, {"Name", "UserInfo"}, {"RecordPatches", patches}};
    return Kestrel::Engine::ToCompactJson(j);
}

// Entry c of the tokens and identities belongs to connection c, while `batchKeys` is shared by all
// connections.
struct Fixture {
    std::vector<std::string> tokens;      // one player (and inbox) per connection
    std::vector<std::string> identities;  // one data set per connection
    std::vector<ItemKey> batchKeys;
};

// Writes straight into the store, without going through a server. Callers run it before they start
// a server on the same storage, so the data is there from the first request.
Fixture Seed(Store& store, int connections) {
    Fixture f;
    for (int c = 0; c < connections; ++c) {
        std::string id = "player" + std::to_string(c);
        DevSocial::CreateUser(store, id, id, "", "", "");
        // A lifetime of one day keeps the tokens valid through a long run.
        f.tokens.push_back(DevSocial::IssueToken(store, id, 24 * 3600));
        std::vector<ItemWrite> msgs;
        for (int m = 0; m < kInboxMessages; ++m) {
            char date[64];
            // The message number becomes minutes and seconds, so message 19 is dated 12:00:19. The
            // date is part of the item's key, so it must differ within an inbox.
            std::snprintf(date, sizeof date, "2026-03-10T12:%02d:%02d.000Z", m / 60, m % 60);
            // Numbers divisible by 3 get type SI and a payload, the others SL and an empty object:
            // 7 and 13 of the 20 messages.
            Json item = Json{{"RecevierFbId", id}, {"DateCreated", date}, {"GameTitle", "plumtide"},
                             {"Message", m % 3 ? "{}" : R"({"goodId":"m_cat"})"}, {"MessageType", m % 3 ? "SL" : "SI"},
                             {"SenderFbId", "friend" + std::to_string(m)}};
            msgs.push_back({"MessageBox", {id, date}, Kestrel::Engine::ToCompactJson(item)});
        }
        store.WriteItems(msgs);
        // Pads the connection number to the twelve digits of a UUID's last group, so connection 7
        // ends in 000000000007.
        std::string identity = "eu-west-1:" + std::string("00000000-0000-4000-8000-") + [&] {
            char b[16];
            std::snprintf(b, sizeof b, "%012d", c);
            return std::string(b);
        }();
        store.InsertIdentity({identity, kPool, "", NowMs()});
        auto patches = Profile(0);
        // This first sync starts from count 0 and stores the whole profile. The sync case builds
        // on it: its first request claims count 1.
        store.SyncDataset(identity, "UserInfo", [&](const DatasetState& s) { return MergePatches(s, 0, patches, NowMs()); });
        f.identities.push_back(identity);
    }
    // These are the items of the batch read. They belong to no connection, so their number stays
    // the same however many connections are used.
    for (int i = 0; i < kBatchKeys; ++i) {
        std::string id = "friend" + std::to_string(i);
        Json item = Json{{"FbId", id}, {"GameTitle", "plumtide"}, {"IdentityId", "eu-west-1:x"}, {"CurrentLevel", "42"},
                         {"Scores", Kestrel::Engine::ToCompactJson(Json{{"1", 5000}, {"2", 7000}, {"41", 12000}})}};
        store.PutItem("UserGameInfo", {id, "plumtide"}, Kestrel::Engine::ToCompactJson(item));
        f.batchKeys.push_back({id, "plumtide"});
    }
    return f;
}

// Owns one server child process: the constructor returns once the server has reported its port,
// and the destructor ends the process and waits for it. The object must therefore outlive every
// load run against its port.
class ServerProcess {
public:
    ServerProcess(const std::vector<std::string>& storageArgs, const std::string& dir) {
        // Numbers the port files, so that two servers in the same directory don't read each
        // other's port. The counter is not synchronised; servers are started one after another
        // from one thread.
        static int counter = 0;
        std::string portFile = dir + "/port" + std::to_string(counter++);
        const char* binary = std::getenv("PLUMTIDE_BENCH_SERVER_BINARY");  // another build, to compare
        // Port 0 lets the system choose a free port, which the server then writes to the port
        // file. The long idle timeout keeps the idle connections of the scale run open while they
        // are measured, and the per-address option matters because all the load comes from one
        // address.
        std::vector<std::string> args{binary && *binary ? binary : PLUMTIDE_SERVER_BINARY, "--port", "0", "--port-file", portFile,
                                      "--dev-social", "--identity-pool-id", kPool, "--idle-timeout", "600",
                                      "--max-connections-per-address", "0"};
        args.insert(args.end(), storageArgs.begin(), storageArgs.end());
        // More settings for the servers, split at blanks (experiments with the server's options).
        if (const char* extra = std::getenv("PLUMTIDE_BENCH_SERVER_ARGS")) {
            std::istringstream words(extra);
            for (std::string w; words >> w;) args.push_back(w);
        }
        // The pointers refer into the strings of `args`, so `args` must not change from here on.
        // execv needs the closing null pointer, and building the array before the fork leaves the
        // child less to do.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            // Affinity set here survives execv and is inherited by the server's threads, while the
            // bench process itself stays unpinned.
            if (!gServerCpus.empty()) {
                cpu_set_t set;
                CPU_ZERO(&set);
                for (int c : gServerCpus) CPU_SET(c, &set);
                ::sched_setaffinity(0, sizeof set, &set);
            }
            ::setenv("PLUMTIDE_API_KEY", kKey, 1);
            ::setenv("PLUMTIDE_QUIET", "1", 1);
            ::execv(argv[0], argv.data());
            // Reached when execv fails. _exit skips the exit handlers and stream buffers copied
            // from the parent, which would otherwise run or be written twice.
            _exit(127);
        }
        // Polls for the port for up to about 15 s (3000 tries of 5 ms). A file that is absent or
        // still empty leaves the port at 0, which means try again.
        for (int i = 0; i < 3000 && port_ <= 0; ++i) {
            std::ifstream f(portFile);
            f >> port_;
            if (port_ <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (port_ <= 0) throw std::runtime_error("plumtide-server did not start");
    }
    ~ServerProcess() {
        ::kill(pid_, SIGTERM);
        // Waiting for the exit means the server has let go of its storage before the caller
        // deletes the directory or starts the next server.
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    int port() const { return port_; }
    // User and system CPU time of the process so far, seconds.
    double CpuSeconds() const {
        std::ifstream f("/proc/" + std::to_string(pid_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        // The second field is the program name in parentheses and may itself contain blanks or
        // parentheses, so the last ')' is the reliable mark. Skipping two characters lands on
        // field 3.
        size_t paren = text.rfind(')');
        if (paren == std::string::npos) return 0;
        std::istringstream rest(text.substr(paren + 2));
        std::string field;
        double utime = 0, stime = 0;
        // Fields 14 and 15 are user and system time in clock ticks. At 100 ticks per second, 250
        // and 50 ticks come to 3 seconds.
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14) utime = std::atof(field.c_str());
            if (i == 15) stime = std::atof(field.c_str());
        }
        return (utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }
    // Resident memory of the process, MB.
    double RssMb() const {
        std::ifstream f("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        // The kernel gives this figure in kB, so a line with 20480 becomes 20 MB. If the line or
        // the file is absent the result is 0.
        while (std::getline(f, line))
            if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
        return 0;
    }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

// CPU time a load run cost, per request answered (warm-up included): of the server processes,
// and of the load generator.
struct CpuCost {
    double serverUs = 0, clientUs = 0;
};

// Reads the servers' CPU clocks just before and after `run`, so nothing else that loads the
// servers should happen inside it. `run` has to fill in allRequests and clientCpuSeconds, which
// the costs are worked out from.
template <class Run>
LoadResult Metered(const std::vector<const ServerProcess*>& servers, CpuCost& cost, const Run& run) {
    double before = 0, after = 0;
    for (const auto* s : servers) before += s->CpuSeconds();
    LoadResult r = run();
    for (const auto* s : servers) after += s->CpuSeconds();
    // Warm-up answers are counted because the CPU time covers the warm-up too. The minimum of 1
    // avoids dividing by zero when nothing was answered.
    double n = static_cast<double>(std::max<uint64_t>(r.allRequests, 1));
    // For example, 2 s of CPU over 100000 answers is 20 us per request.
    cost.serverUs = (after - before) * 1e6 / n;
    cost.clientUs = r.clientCpuSeconds * 1e6 / n;
    return r;
}

std::string CostText(const CpuCost& c) {
    char b[96];
    std::snprintf(b, sizeof b, "cpu/req server %4.0f us, client %3.0f us", c.serverUs, c.clientUs);
    return b;
}

struct Bare {
    double usPerOp = 0;   // one thread
    double opsPerSec = 0; // all threads
};

// Times `op` in two stages: one thread for half of `seconds`, then `threads` threads for the whole
// of it. In the second stage `op` runs on several threads at once and must allow that. Callers
// pass half the length of a load run, so a 4 s case spends 1 s and then 2 s here.
Bare MeasureBare(int threads, double seconds, const std::function<void(int thread, uint64_t seq)>& op) {
    using Clock = std::chrono::steady_clock;
    Bare b;
    {
        // A factor of 500 turns seconds into milliseconds and halves them at once.
        auto until = Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 500));
        uint64_t n = 0;
        auto t0 = Clock::now();
        while (Clock::now() < until) op(0, n++);
        b.usPerOp = std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / static_cast<double>(n);
    }
    std::atomic<uint64_t> total{0};
    auto until = Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    std::vector<std::thread> ts;
    for (int t = 0; t < threads; ++t)
        ts.emplace_back([&, t] {
            // Each thread counts on its own and adds to the shared total once at the end, so the
            // threads don't contend for the atomic while being timed. Sequence numbers start at
            // 1000000 here to set them apart from those of the first stage.
            uint64_t n = 0;
            while (Clock::now() < until) op(t, 1000000 + n++);
            total += n;
        });
    for (auto& t : ts) t.join();
    // Divides by the planned length, not the measured one; an operation that runs past the
    // deadline is still counted.
    b.opsPerSec = static_cast<double>(total) / seconds;
    return b;
}

void Report(const std::string& backend, const std::string& name, const LoadResult& r, const Bare& bare,
            const CpuCost& cost) {
    std::printf("%-10s %-34s %10.0f req/s  p50 %6.2f ms  p99 %6.2f ms  errors %-4llu | bare: %8.1f us/op, %9.0f ops/s | %s\n",
                backend.c_str(), name.c_str(), r.rps, r.p50Ms, r.p99Ms, static_cast<unsigned long long>(r.errors),
                bare.usPerOp, bare.opsPerSec, CostText(cost).c_str());
    // Depends on the count of the measured window, so a failure seen in the warm-up alone is not
    // printed.
    if (r.errors) std::printf("           first error: %s\n", r.firstError.c_str());
    std::fflush(stdout);
}

// Seeds the storage, starts one server on it and runs three cases in turn, each as HTTP load first
// and then as the bare store call. The two never overlap, so the bare figure is taken while the
// server has no load. `storageArgs` and `storeOptions` must name the same storage, since the bare
// calls and the seeding go through the bench's own store.
void RunBackend(const std::string& name, const std::vector<std::string>& storageArgs, const StoreOptions& storeOptions,
                const std::string& dir, int connections, double seconds) {
    std::unique_ptr<Store> store = OpenStore(storeOptions);
    Fixture f = Seed(*store, connections);
    ServerProcess server(storageArgs, dir);
    const double warmup = 1.0;

    // The inbox read of the message box page.
    std::vector<std::string> queries;
    // All requests are made up front, so during the run the load threads just copy a finished
    // text.
    for (int c = 0; c < connections; ++c) {
        std::string id = "player" + std::to_string(c);
        std::string body = R"({"operation":"query","payload":{"TableName":"MessageBox","ExpressionAttributeValues":{":fbid":")" +
                           id + R"(",":title":"plumtide"},"KeyConditionExpression":"RecevierFbId = :fbid","FilterExpression":"GameTitle = :title","ProjectionExpression":"DateCreated, SenderFbId, MessageType, Message","ScanIndexForward":false}})";
        queries.push_back(HttpPost("/prod/dynamodb/", std::string("x-api-key: ") + kKey + "\r\nAuthorization: Bearer " +
                                                          f.tokens[static_cast<size_t>(c)] + "\r\n",
                                   body));
    }
    CpuCost qc, bc, sc;
    LoadResult q = Metered({&server}, qc, [&] {
        return RunLoad(server.port(), connections, warmup, seconds, [&](int c, uint64_t) { return queries[static_cast<size_t>(c)]; });
    });
    // Uses one thread per connection, each reading its own player's inbox as the HTTP case does.
    // The limit of 10000 lies far above the 20 messages seeded.
    Bare qb = MeasureBare(connections, seconds / 2, [&](int t, uint64_t) {
        int n = 0;
        store->QueryItems("MessageBox", "player" + std::to_string(t % connections), {}, false, std::nullopt, 10000,
                          [&](const std::string&, const std::string&) { return ++n, true; });
    });
    Report(name, "query MessageBox (20 per inbox)", q, qb, qc);

    // The friends' progress read.
    Json keys = Json::array();
    for (const auto& k : f.batchKeys) keys.push_back(Json{{"FbId", k.pk}, {"GameTitle", k.sk}});
    Json bg = Json{{"operation", "batchgetitem"},
                   {"payload", {{"RequestItems", {{"UserGameInfo", {{"Keys", keys}, {"ProjectionExpression", "FbId, CurrentLevel, Scores"}}}}}}}};
    // One text serves every connection. Unlike the inbox query, this request carries no player
    // token, so its cost has no token in it.
    std::string batchRequest = HttpPost("/prod/dynamodb/", std::string("x-api-key: ") + kKey + "\r\n",
                                        Kestrel::Engine::ToCompactJson(bg));
    LoadResult b = Metered({&server}, bc, [&] {
        return RunLoad(server.port(), connections, warmup, seconds, [&](int, uint64_t) { return batchRequest; });
    });
    Bare bb = MeasureBare(connections, seconds / 2, [&](int, uint64_t) { store->GetItems("UserGameInfo", f.batchKeys); });
    Report(name, "batchgetitem UserGameInfo (50 keys)", b, bb, bc);

    // The cloud sync of the 27 keys; each one saves a new pf_last_save, as the game does.
    LoadResult s = Metered({&server}, sc, [&] {
        // The body depends on the sequence number and is built anew for each request. That happens
        // before the latency clock starts, but it does show in the client's CPU time per request.
        return RunLoad(server.port(), connections, warmup, seconds, [&](int c, uint64_t seq) {
            // Each connection is one device that took over the answers before: after its seq-th
            // sync (one change each) the data set's count is 1 + seq.
            return HttpPost("/prod/cognito/", std::string("x-api-key: ") + kKey + "\r\n",
                            SyncBody(f.identities[static_cast<size_t>(c)], 1 + static_cast<int64_t>(seq),
                                     static_cast<int64_t>(seq) + 1));
        });
    });
    Bare sb = MeasureBare(connections, seconds / 2, [&](int t, uint64_t seq) {
        // Gives each thread its own range of save counters, a billion apart, above those the load
        // run reaches in practice. Thread 2 at sequence 1000000 gets 2051000000, so the record
        // changes with each write.
        auto patches = Profile(static_cast<int64_t>(seq) + 50'000'000 + t * 1'000'000'000LL);
        // Merges against the count found in the store, so it doesn't matter how far the load run
        // before it has advanced the data set.
        store->SyncDataset(f.identities[static_cast<size_t>(t % connections)], "UserInfo",
                           [&](const DatasetState& st) { return MergePatches(st, st.syncCount, patches, NowMs()); });
    });
    Report(name, "cognito sync (27 keys, 1 changed)", s, sb, sc);
}
// Opens a blocking connection to the loopback address. The caller has to close the descriptor; on
// failure the result is -1 and nothing stays open.
int OpenConnection(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    return fd;
}

// Keep-alive connections that asked once and now sit idle.
std::vector<int> IdleConnections(int port, int n, const std::string& request) {
    // Works in two passes, sending on every connection before reading any answer, so opening
    // thousands of them doesn't wait for a round trip each. The first failed connection ends the
    // opening, so the result can be shorter than `n`; the caller closes what it gets.
    std::vector<int> fds;
    char buf[4096];
    for (int i = 0; i < n; ++i) {
        int fd = OpenConnection(port);
        if (fd < 0) break;
        (void)!::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        fds.push_back(fd);
    }
    for (int fd : fds) {
        std::string got;
        // Reading to the end of the headers shows that the server has answered. A body may stay
        // unread, which does no harm because the connection is not used for another request.
        while (got.find("\r\n\r\n") == std::string::npos) {
            ssize_t r = ::recv(fd, buf, sizeof buf, 0);
            if (r <= 0) break;
            got.append(buf, static_cast<size_t>(r));
        }
    }
    return fds;
}

std::vector<std::string> InboxQueries(const Fixture& f, int connections) {
    std::vector<std::string> queries;
    for (int c = 0; c < connections; ++c) {
        // Wraps around when there are more connections than seeded players: with 64 tokens,
        // connection 70 asks as player6. The fixture must hold at least one token.
        std::string id = "player" + std::to_string(c % static_cast<int>(f.tokens.size()));
        std::string body = R"({"operation":"query","payload":{"TableName":"MessageBox","ExpressionAttributeValues":{":fbid":")" +
                           id + R"(",":title":"plumtide"},"KeyConditionExpression":"RecevierFbId = :fbid","FilterExpression":"GameTitle = :title","ProjectionExpression":"DateCreated, SenderFbId, MessageType, Message","ScanIndexForward":false}})";
        queries.push_back(HttpPost("/prod/dynamodb/", std::string("x-api-key: ") + kKey + "\r\nAuthorization: Bearer " +
                                                          f.tokens[static_cast<size_t>(c) % f.tokens.size()] + "\r\n",
                                   body));
    }
    return queries;
}

// Measures the inbox query under four conditions: beside idle connections and then beside slow
// clients on one SQLite server, and on PostgreSQL with one process and then two. The bare database
// figures come last, once the servers are gone.
void RunScale(const std::string& dir, int connections, int idleCount, double seconds) {
    // Both ends of every connection live on this machine: lift this process's descriptor limit.
    rlimit rl{};
    ::getrlimit(RLIMIT_NOFILE, &rl);
    // Raising the soft limit to the hard one needs no privilege. Child processes inherit it, so
    // this has to come before the first server starts.
    rl.rlim_cur = rl.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &rl);
    // Allows for the idle and load connections, the 1000 slow clients and some spare: 10000 + 64 +
    // 1100 + 64 = 11228 by default. Falling short prints a notice and the run goes on with the
    // connections it can open.
    if (static_cast<int>(rl.rlim_cur) < idleCount + connections + 1100 + 64)
        std::printf("scale: open-file limit %llu is below the %d connections asked for\n",
                    static_cast<unsigned long long>(rl.rlim_cur), idleCount);
    StoreOptions so;
    so.sqliteDir = dir + "/scale";
    {
        std::unique_ptr<Store> store = OpenStore(so);
        Fixture f = Seed(*store, connections);
        ServerProcess server({"--data", so.sqliteDir}, dir);
        auto queries = InboxQueries(f, connections);
        // Taken before the idle connections open. The later reading comes after the load run with
        // them still open, so the difference includes what the load itself added.
        double rssBefore = server.RssMb();
        std::vector<int> idle = IdleConnections(server.port(), idleCount, HttpPost("/health", "", ""));
        CpuCost qc, slc;
        LoadResult q = Metered({&server}, qc, [&] {
            return RunLoad(server.port(), connections, 1.0, seconds, [&](int c, uint64_t) { return queries[static_cast<size_t>(c)]; });
        });
        std::printf("%-10s %-34s %10.0f req/s  p50 %6.2f ms  p99 %6.2f ms  errors %-4llu | %zu idle connections, server RSS %.0f MB (%.0f MB before) | %s\n",
                    "sqlite", "query beside idle keep-alive", q.rps, q.p50Ms, q.p99Ms,
                    static_cast<unsigned long long>(q.errors), idle.size(), server.RssMb(), rssBefore, CostText(qc).c_str());
        // Closed after the report has read the server's memory and before the slow clients start,
        // so each case stands alone.
        for (int fd : idle) ::close(fd);

        // Slow clients: one header line every 3 s, never finishing their request.
        std::vector<int> slow;
        // The 31 passed to send is the length of the request line with its line break, counted by
        // hand, so it must follow any change to that text. No blank line is ever sent, which is
        // why the server keeps waiting for more headers.
        for (int i = 0; i < 1000; ++i) {
            int fd = OpenConnection(server.port());
            if (fd < 0) break;
            (void)!::send(fd, "POST /prod/dynamodb/ HTTP/1.1\r\n", 31, MSG_NOSIGNAL);
            slow.push_back(fd);
        }
        std::atomic<bool> trickling{true};
        // The thread reads `slow` without a lock, so the list must stay as it is until the thread
        // has joined.
        std::thread trickle([&] {
            for (int line = 0; trickling; ++line) {
                std::string h = "X-Slow-" + std::to_string(line) + ": 1\r\n";
                for (int fd : slow) (void)!::send(fd, h.data(), h.size(), MSG_NOSIGNAL);
                // The 3 s pause is cut into 30 naps of 100 ms, so the thread notices the end of
                // the run quickly.
                for (int t = 0; t < 30 && trickling; ++t) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        LoadResult sl = Metered({&server}, slc, [&] {
            return RunLoad(server.port(), connections, 1.0, seconds, [&](int c, uint64_t) { return queries[static_cast<size_t>(c)]; });
        });
        trickling = false;
        // The join has to come before the descriptors are closed, or the thread could send to a
        // closed or reused one.
        trickle.join();
        std::printf("%-10s %-34s %10.0f req/s  p50 %6.2f ms  p99 %6.2f ms  errors %-4llu | beside %zu slow clients | %s\n",
                    "sqlite", "query beside slow clients", sl.rps, sl.p50Ms, sl.p99Ms,
                    static_cast<unsigned long long>(sl.errors), slow.size(), CostText(slc).c_str());
        for (int fd : slow) ::close(fd);
    }

    // One PostgreSQL, one process and then two sharing it.
    auto pg = Testing::TemporaryPostgres::Start(true);
    StoreOptions po;
    po.postgresUrl = pg->url();
    // Matches the 16 connections each server process is given, though this pool belongs to the
    // bench's own store.
    po.connections = 16;
    std::unique_ptr<Store> store = OpenStore(po);
    Fixture f = Seed(*store, connections);
    auto queries = InboxQueries(f, connections);
    std::vector<std::string> args{"--postgres", pg->url(), "--db-connections", "16"};
    LoadResult one;
    CpuCost oneCost, twoCost;
    {
        // The inner scope ends this server before the pair starts, so it takes neither CPU nor
        // database connections from them.
        ServerProcess server(args, dir);
        one = Metered({&server}, oneCost, [&] {
            return RunLoad(server.port(), connections, 1.0, seconds, [&](int c, uint64_t) { return queries[static_cast<size_t>(c)]; });
        });
    }
    LoadResult halves[2];
    {
        // Both processes are pinned to the same server cores as the single one was, so the
        // comparison gives them no extra cores.
        ServerProcess a(args, dir), b(args, dir);
        LoadResult both = Metered({&a, &b}, twoCost, [&] {
            // One half runs on an extra thread and the other on this one, so both servers are
            // loaded at the same time. With 65 connections the halves are 32 and 33.
            std::thread ta([&] {
                halves[0] = RunLoad(a.port(), connections / 2, 1.0, seconds, [&](int c, uint64_t) { return queries[static_cast<size_t>(c)]; });
            });
            // The offset gives the second server the remaining players: with 64 connections, its
            // connection 0 sends query 32. The two processes don't ask for the same inboxes.
            halves[1] = RunLoad(b.port(), connections - connections / 2, 1.0, seconds,
                                [&](int c, uint64_t) { return queries[static_cast<size_t>(connections / 2 + c)]; });
            ta.join();
            // Carries just the two sums that Metered needs for the costs. Rates and latencies are
            // reported from `halves`, because percentiles of two runs can't be added.
            LoadResult sum;
            sum.allRequests = halves[0].allRequests + halves[1].allRequests;
            sum.clientCpuSeconds = halves[0].clientCpuSeconds + halves[1].clientCpuSeconds;
            return sum;
        });
        (void)both;
    }
    // What the database alone gives: the query of a request, and both of its calls (the token
    // check and the query), from as many connections as the two processes hold together.
    StoreOptions bo = po;
    // Twice the 16 connections of one process, to match what the pair could use together.
    bo.connections = 32;
    std::unique_ptr<Store> bareStore = OpenStore(bo);
    Bare bare = MeasureBare(connections, seconds / 2, [&](int t, uint64_t) {
        int n = 0;
        bareStore->QueryItems("MessageBox", "player" + std::to_string(t % connections), {}, false, std::nullopt, 10000,
                              [&](const std::string&, const std::string&) { return ++n, true; });
    });
    std::vector<std::string> tokenHashes;
    // FindToken is given the hash of a token, while the fixture holds the tokens as issued.
    // Hashing them here keeps that work out of the measured operation.
    for (const auto& t : f.tokens) tokenHashes.push_back(Kestrel::Server::Crypto::Sha256Hex(t));
    // One operation makes both calls, so its rate can be set directly beside requests per second.
    Bare bareRequest = MeasureBare(connections, seconds / 2, [&](int t, uint64_t) {
        int n = 0;
        bareStore->FindToken(tokenHashes[static_cast<size_t>(t % connections)]);
        bareStore->QueryItems("MessageBox", "player" + std::to_string(t % connections), {}, false, std::nullopt, 10000,
                              [&](const std::string&, const std::string&) { return ++n, true; });
    });
    // The halves ran side by side, so their rates add up to the throughput of the pair.
    double two = halves[0].rps + halves[1].rps;
    std::printf("%-10s %-34s %10.0f req/s  p99 %6.2f ms | %s\n", "postgres", "query, one process", one.rps, one.p99Ms,
                CostText(oneCost).c_str());
    std::printf("%-10s %-34s %10.0f req/s  p99 %.2f / %.2f ms: %.2fx one | %s\n", "postgres", "query, two processes",
                two, halves[0].p99Ms, halves[1].p99Ms, one.rps > 0 ? two / one.rps : 0.0, CostText(twoCost).c_str());
    std::printf("%-10s %-34s %10.0f ops/s (the query alone), %.0f ops/s (token check and query)\n", "postgres",
                "bare database, 32 connections", bare.opsPerSec, bareRequest.opsPerSec);
    std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
    double seconds = 4;
    int connections = 64;
    std::string only;
    int idle = 10000;
    int clientCores = -1;  // -1: two on a machine of 8 cores or more, none below
    // Options are read as pairs of name and value. A last name without a value is ignored, and so
    // is an unknown name together with its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--idle") idle = std::atoi(argv[i + 1]);
        if (a == "--client-cores") clientCores = std::atoi(argv[i + 1]);
        if (a == "--seconds") seconds = std::atof(argv[i + 1]);
        else if (a == "--connections") connections = std::atoi(argv[i + 1]);
        else if (a == "--only") only = argv[i + 1];
    }
    // Read after the options, so the environment overrides --seconds.
    if (const char* s = std::getenv("PLUMTIDE_BENCH_SECONDS")) seconds = std::atof(s);
    // Writing to a connection the other side has closed then gives an error instead of ending the
    // bench. The ignored signal stays ignored in the servers, as execv keeps that setting.
    signal(SIGPIPE, SIG_IGN);
    {
        // Starts from the cores this process may use, not all cores of the machine, so a
        // restriction set from outside is respected.
        cpu_set_t mine;
        CPU_ZERO(&mine);
        std::vector<int> cpus;
        if (::sched_getaffinity(0, sizeof mine, &mine) == 0)
            for (int c = 0; c < CPU_SETSIZE; ++c)
                if (CPU_ISSET(c, &mine)) cpus.push_back(c);
        int n = clientCores >= 0 ? clientCores : (cpus.size() >= 8 ? 2 : 0);
        // Pins only if at least two cores are left for the servers. With 8 cores and 2 for the
        // client, the client gets 6 and 7 and the servers 0 to 5; with 3 cores and 2 asked for,
        // both lists stay empty and nothing is pinned.
        if (n > 0 && static_cast<size_t>(n) + 2 <= cpus.size()) {
            gClientCpus.assign(cpus.end() - n, cpus.end());
            gServerCpus.assign(cpus.begin(), cpus.end() - n);
        }
    }
    // The load average is printed with the settings because other work on the machine changes the
    // results.
    double load[3] = {0, 0, 0};
    (void)!::getloadavg(load, 3);
    std::printf("plumtide-server on loopback, %d connections, %.1f s per case (%u cores, load %.1f; client on cores %s, "
                "servers on %s)\n",
                connections, seconds, std::thread::hardware_concurrency(), load[0], CpuList(gClientCpus).c_str(),
                CpuList(gServerCpus).c_str());
    try {
        if (only.empty() || only == "sqlite") {
            // mkdtemp writes the final name into this array, so it has to be a writable copy and
            // not a string literal.
            char tmpl[] = "/tmp/plumtide-bench-XXXXXX";
            std::string dir = ::mkdtemp(tmpl);
            StoreOptions so;
            so.sqliteDir = dir + "/data";
            RunBackend("sqlite", {"--data", so.sqliteDir}, so, dir, connections, seconds);
            // By now RunBackend has closed its store and ended its server, so nothing is using the
            // directory.
            std::system(("rm -rf '" + dir + "'").c_str());
        }
        if (only.empty() || only == "postgres") {
            // Has to live until RunBackend returns, since both the server and the bench's store
            // connect to it.
            auto pg = Testing::TemporaryPostgres::Start(true);
            char tmpl[] = "/tmp/plumtide-bench-XXXXXX";
            // The data is in PostgreSQL here; the directory holds the server's port file.
            std::string dir = ::mkdtemp(tmpl);
            StoreOptions so;
            so.postgresUrl = pg->url();
            // The bench's pool of 32 and the server's 48 are in use side by side, so the database
            // may see up to 80 connections.
            so.connections = 32;
            RunBackend("postgres", {"--postgres", pg->url(), "--db-connections", "48"}, so, dir, connections, seconds);
            std::system(("rm -rf '" + dir + "'").c_str());
        }
        if (only.empty() || only == "scale") {
            char tmpl[] = "/tmp/plumtide-bench-XXXXXX";
            std::string dir = ::mkdtemp(tmpl);
            RunScale(dir, connections, idle, seconds);
            std::system(("rm -rf '" + dir + "'").c_str());
        }
    } catch (const std::exception& e) {
        // Also catches a server that reported no port in time; the cases after the failed one are
        // not run.
        std::fprintf(stderr, "bench_server: %s\n", e.what());
        return 1;
    }
    return 0;
}
