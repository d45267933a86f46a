/*
 * Lets tests play the real main scene against a local backend and break the connection at a chosen
 * moment. A Device is one player's installation, kept in its own folder: Launch points the
 * process-wide data path, store and connection state at that folder and builds the scene, and Quit
 * saves and resets them, so devices have to take turns. CuttingProxy sits between the game and the
 * server, passes HTTP messages on and cuts one sync when told to. Game time advances only through
 * Device::RunUntil, which the waiting helpers all use.
 */
#include "tests/cloud/cloud_kit.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "engine/application.h"
#include "engine/http_client.h"
#include "engine/json_full.h"
#include "engine/key_value_store.h"
#include "engine/random.h"
#include "game/board/field_assistant.h"
#include "game/board/level_profile.h"
#include "game/profile/backend_settings.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/sync_assistant.h"
#include "game/profile/user_profile.h"
#include "game/scene/level_driver.h"
#include "game/session/session_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/ui_assistant.h"

namespace cloud_test {
namespace fs = std::filesystem;

TempDir::TempDir() {
    // A writable array, because mkdtemp replaces the X characters in place with the name it
    // picked.
    char pattern[] = "/tmp/plumtide-cloud-XXXXXX";
    path = ::mkdtemp(pattern);
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path, ec);
}

// The key and the pool id come from the game's own settings, so the server is started with the
// values the client will send.
Platform::EmbeddedBackendOptions ServerOptions(const std::string& dir) {
    BackendSettings settings;
    settings.LoadFromContent();
    Platform::EmbeddedBackendOptions o;
    o.serverBinary = PLUMTIDE_SERVER_BINARY;
    o.dataDir = dir;
    o.apiKey = settings.apiKey;
    o.identityPoolId = settings.identityPoolId;
    return o;
}

// ---- proxy -------------------------------------------------------------------------------------
namespace {
// send may take only part of the data, so it is repeated from where it stopped. MSG_NOSIGNAL turns
// a closed peer into an error result, where a SIGPIPE would by default end the test process.
bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// One HTTP message (head and a body of Content-Length bytes) from `fd`, after what `buffer`
// already holds; "" when the connection ends first.
std::string ReadMessage(int fd, std::string& buffer) {
    size_t end;
    while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
        char chunk[4096];
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return {};
        buffer.append(chunk, size_t(n));
    }
    // Header names are case-insensitive, so the length is looked up in a lower-cased copy. Without
    // that header the body counts as empty.
    std::string head = buffer.substr(0, end + 4), lower = head;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    size_t length = 0;
    if (size_t at = lower.find("content-length:"); at != std::string::npos)
        length = std::strtoul(lower.c_str() + at + 15, nullptr, 10);
    // With the head's end mark at 100 and a length of 20, the message is complete at 124 bytes:
    // 100, the 4 bytes of the blank line, and the body.
    while (buffer.size() < end + 4 + length) {
        char chunk[4096];
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return {};
        buffer.append(chunk, size_t(n));
    }
    std::string message = buffer.substr(0, end + 4 + length);
    // Only this message is removed. Bytes of a following one that arrived with it stay in the
    // buffer for the next call.
    buffer.erase(0, end + 4 + length);
    return message;
}

// Returns an open socket that the caller must close, or -1 if nothing accepts on that loopback
// port.
int Connect(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}
}  // namespace

CuttingProxy::CuttingProxy(int upstreamPort) : upstream_(upstreamPort) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, so the system picks a free one. getsockname then reads back which, for
    // tests to connect to.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener_, 16);
    socklen_t len = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    acceptor_ = std::thread([this] {
        while (!stopping_) {
            int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            // A failed accept, such as the one caused by the destructor's shutdown, goes back to
            // the loop condition, where stopping_ ends the thread.
            if (client < 0) continue;
            std::lock_guard lock(mutex_);
            if (stopping_) {
                ::close(client);
                break;
            }
            clients_.push_back(client);
            threads_.emplace_back([this, client] { Serve(client); });
        }
    });
}

// The order matters. Shutting the listener down wakes the acceptor, and once that is joined no
// client or thread can be added. Shutting the clients down then wakes threads blocked in recv. The
// descriptors are closed only after the joins, so that no thread is left using a number the system
// may hand out again.
CuttingProxy::~CuttingProxy() {
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    ::close(listener_);
    std::lock_guard lock(mutex_);
    for (int c : clients_) ::shutdown(c, SHUT_RDWR);
    for (auto& t : threads_) t.join();
    for (int c : clients_) ::close(c);
}

// Arms one cut for the next sync request. atCut must hold a callable, because Serve takes its
// presence as the sign that this request is the one to cut.
void CuttingProxy::CutNextSync(Cut where, std::function<void()> atCut) {
    std::lock_guard lock(mutex_);
    cut_ = where;
    atCut_ = std::move(atCut);
    cutDone_ = false;
    cutArmed_ = true;
}

// Runs on its own thread for each client and handles its requests one after another, with a new
// upstream connection for each. On any exit it at most shuts the client socket down; closing is
// left to the destructor.
void CuttingProxy::Serve(int client) {
    std::string fromClient;
    while (!stopping_) {
        std::string request = ReadMessage(client, fromClient);
        if (request.empty()) return;
        const bool isSync = request.rfind("POST /prod/cognito/", 0) == 0;
        // Counted as soon as the request is read, so a sync that is cut counts too.
        if (isSync) ++syncs_;
        std::function<void()> atCut;
        Cut where = Cut::BeforeRequest;
        // exchange clears the flag in one step, so if several connections send a sync at once,
        // only one of them takes the cut.
        if (isSync && cutArmed_.exchange(false)) {
            std::lock_guard lock(mutex_);
            where = cut_;
            atCut = std::move(atCut_);
        }
        auto cutHere = [&] {
            if (atCut) atCut();
            cutDone_ = true;
        };
        // The server has seen nothing of this request, so its data is unchanged by it.
        if (atCut && where == Cut::BeforeRequest) {
            cutHere();
            ::shutdown(client, SHUT_RDWR);
            return;
        }
        std::string answer, fromServer;
        if (int server = Connect(upstream_); server >= 0) {
            if (WriteAll(server, request)) answer = ReadMessage(server, fromServer);
            ::close(server);
        }
        // By now the server has handled the request and its answer has been awaited, but the
        // client sees only a broken connection and cannot tell this from the case above.
        if (atCut && where == Cut::BeforeAnswer) {
            cutHere();
            ::shutdown(client, SHUT_RDWR);
            return;
        }
        if (answer.empty() || !WriteAll(client, answer)) {
            ::shutdown(client, SHUT_RDWR);
            return;
        }
        // For the remaining cut position the answer has already been sent, so atCut runs and the
        // connection stays open.
        if (atCut) cutHere();
    }
}

// ---- device ------------------------------------------------------------------------------------

Device::~Device() {
    if (running()) Quit();
}

void Device::Launch(bool online) {
    ASSERT_FALSE(running());
    // Seeded from the folder name, so a device draws the same random sequence on every launch from
    // the same folder.
    Engine::Random::InitState(std::hash<std::string>{}(folder_));
    Engine::Application::SetPersistentDataPath(folder_);
    Engine::Application::ForceOffline(!online);
    Engine::Application::ReportConnectionResult(true);
    // The store, like the path and connection state, is in place before the scene is built, so
    // what the scene reads while starting belongs to this device.
    Engine::KeyValueStore::SetMain(std::make_unique<Engine::KeyValueStore>(storePath()));
    world_ = std::make_unique<Engine::World>();
    scene_ = BuildMainScene(*world_);
    ASSERT_EQ(scene_.errors, "");
}

void Device::Quit() {
    // Saved first, while the main store is still this device's; further down it is replaced by an
    // empty one that has no path.
    Engine::KeyValueStore::main().Save();
    Engine::HttpClient::Shutdown();
    scene_ = MainScene{};
    world_.reset();
    LevelProfile::main.reset();
    Engine::KeyValueStore::SetMain(std::make_unique<Engine::KeyValueStore>());
    Engine::Application::ForceOffline(false);
}

void Device::SetOnline(bool online) { Engine::Application::ForceOffline(!online); }

// The limit is in real seconds, while each tick advances the game by 1/60 s. With a 200
// microsecond pause there are at most about 5000 ticks a second, some 83 game seconds, and the
// pause leaves time for network threads. The condition is tested once more at the end, so success
// on the last tick counts.
bool Device::RunUntil(const std::function<bool()>& done, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        world_->Tick(1.f / 60);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return done();
}

UserProfile& Device::profile() { return *profiles().local_profile; }
SyncAssistant& Device::sync() { return *scene_.Get<SyncAssistant>(); }
ProfileAssistant& Device::profiles() { return *scene_.Get<ProfileAssistant>(); }
std::string Device::currentPage() const { return scene_.Get<UIAssistant>()->CurrentPage; }

void Device::StartPlay() {
    // Reaching ErrorPage also ends this wait without a failure, so a test of a failed start can go
    // on and look at the page.
    sync().StartImmediate();
    EXPECT_TRUE(RunUntil([this] { return profiles().LifeClockRunning() || currentPage() == "ErrorPage"; }))
        << folder_ << ": play did not start";
    // The map opens with its start-up popups; a level starts once they are all up.
    std::string page;
    int quiet = 0;
    RunUntil([&] {
        // Counts ticks in a row with settled panels and an unchanged page. Any change starts again
        // from 0, and 61 quiet ticks, about one game second, end the wait.
        quiet = CPanel::Settled() && currentPage() == page ? quiet + 1 : 0;
        page = currentPage();
        return quiet > 60;
    });
}

// Checks only that the sync came to an end, not that it succeeded.
void Device::Sync() {
    Engine::RoutineHandle h = sync().SynchronizeAsync(false);
    EXPECT_TRUE(RunUntil([&h] { return h.done(); })) << folder_ << ": the sync did not end";
}

int Device::WinCurrentLevel() {
    std::string text, error;
    Engine::Json doc;
    EXPECT_TRUE(Engine::Application::ReadResource("levels/play/01_score.json", text) && Engine::ParseJson(text, doc));
    std::shared_ptr<LevelProfile> level = FieldAssistant::JsonToLevelProfile(doc, &error);
    if (!level) {
        ADD_FAILURE() << error;
        return 0;
    }
    // Any match reaches the goal: the level is won at its first move.
    level->level = profile().current_level;
    level->target = FieldTarget::Score;
    level->limit = 3;
    level->firstStarScore = 1;
    LevelDriver driver(*world_, scene_);
    EXPECT_TRUE(driver.Start(level, &error)) << error;
    EXPECT_GE(driver.PlayToEnd(&error), 0) << error;
    SessionAssistant& session = *scene_.Get<SessionAssistant>();
    EXPECT_EQ(session.result, SessionAssistant::Result::Win);
    // The save that follows a win runs on after the level ends, so it is awaited here before the
    // caller compares records or quits.
    EXPECT_TRUE(RunUntil([this] { return sync().isSyncDone; })) << folder_ << ": the win's cloud save did not end";
    return session.score;
}

namespace {
// The save time, and the next refill, which the life clock moves on every second while lives are
// full: the clock's, not the player's.
bool MovesWithTheClock(const std::string& key) { return key == "pf_last_save" || key == "pf_next_life_time"; }
}  // namespace

// Reads the live records of the running scene, without the keys that change with time alone, so
// that two snapshots taken at different moments can be compared.
std::map<std::string, std::string> Device::Records() const {
    std::map<std::string, std::string> out;
    for (const auto& [k, v] : scene_.Get<SyncAssistant>()->ActiveRecords())
        if (!MovesWithTheClock(k)) out[k] = v;
    return out;
}

std::map<std::string, std::string> Device::RecordsOnDisk() const {
    // A second store opened on the same file, so this shows what has really been saved and not
    // what the running game holds in memory. Keys absent from the file are left out.
    Engine::KeyValueStore disk(storePath());
    std::map<std::string, std::string> out;
    for (const std::string& k : scene_.Get<SyncAssistant>()->SyncKeys)
        if (!MovesWithTheClock(k) && disk.HasKey(k)) out[k] = disk.GetString(k);
    return out;
}

// Makes the second device the same guest as the first by copying the identity alone; its progress
// has to come through the cloud. Both must be stopped, since a running device keeps its own store
// and writes it on Quit. The target folder is created because that device may never have been
// launched.
void ShareIdentity(const Device& from, const Device& to) {
    ASSERT_FALSE(from.running() || to.running());
    Engine::KeyValueStore source(from.storePath());
    const std::string identity = source.GetString(SyncAssistant::keyGuestIdentity);
    ASSERT_FALSE(identity.empty()) << "the first device has no identity yet";
    fs::create_directories(to.folder());
    Engine::KeyValueStore target(to.storePath());
    target.SetString(SyncAssistant::keyGuestIdentity, identity);
    ASSERT_TRUE(target.Save());
}

}  // namespace cloud_test
