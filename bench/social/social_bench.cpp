// A signed-in player with fifty friends, against the server the game starts itself (the
// development social service on, SQLite in a temporary data folder):
//
//   PreProcessUsers  the rebuild of the friends tables: the player's and the friends' social
//                    entries, the friends' progress and the inbox, then the companions
//                    (target <= 150 ms a call);
//   Pictures         the fifty friends' pictures downloaded and decoded by the picture cache,
//                    all asked for in one frame as the map asks for them (target <= 200 ms for
//                    the fifty): the photos the friends' accounts name (JPEG and PNG of 100 to
//                    300 px, served by a small HTTP server of this program), and the social
//                    service's own drawn pictures.
//
// Each runs with frames back to back (what the work and the transfers take) and with frames paced
// at 60 Hz as a window draws them (what the player waits; every answer waits for the next frame
// to be seen). Wall time per call, with p50 and p99 over the runs as counters.
//
// The fifty accounts, their friendships with the player and their photos' addresses go in through
// the server's admin command (a seed file, then one access token each); their progress and
// the messages they leave in the player's inbox go through the gateway's HTTP API, each friend
// signed in as himself.
//
//   bench_social [--runs N] [--picture-runs N] [benchmark options]
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/game_backend.h"
#include "bench/social/photos.h"
#include "engine/application.h"
#include "engine/date_time.h"
#include "engine/http_client.h"
#include "engine/json_full.h"
#include "engine/key_value_store.h"
#include "engine/log.h"
#include "engine/picture.h"
#include "engine/services/social_network.h"
#include "engine/world.h"
#include "game/board/field_assistant.h"
#include "game/profile/backend_settings.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/server_assistant.h"
#include "game/profile/social_state.h"
#include "game/profile/user_profile.h"
#include "game/scene/scene_builder.h"
#include "game/social/social_assistant.h"
#include "game/social/social_network_state.h"
#include "game/social/web_texture_cache_assistant.h"
#include "platform/social/graph_social_network.h"
#include "platform/social/token_file.h"

using namespace Kestrel;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {
constexpr int kFriends = 50;
constexpr int kInboxMessages = 30;
constexpr const char* kPlayer = "bench_player";

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

std::string FriendId(int i) {
    char id[16];
    std::snprintf(id, sizeof id, "friend%02d", i + 1);
    return id;
}

// A photo's side: 100 to 300 px; one in five is a PNG.
int PhotoSide(int i) { return 100 + (i * 41) % 201; }
bool PhotoIsPng(int i) { return i % 5 == 4; }

// The photos of the friends' accounts, at /photo/N; a pool wide enough that fifty transfers at
// once never wait for a thread.
class PhotoServer {
public:
    PhotoServer() {
        for (int i = 0; i < kFriends; ++i) photos_.push_back(BenchSocial::MakePhoto(i, PhotoSide(i), PhotoIsPng(i)));
        server_.new_task_queue = [] { return new httplib::ThreadPool(kFriends + 8); };
        server_.Get(R"(/photo/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            const size_t i = std::stoul(req.matches[1]);
            if (i >= photos_.size()) {
                res.status = 404;
                return;
            }
            res.set_content(photos_[i].bytes, photos_[i].contentType);
        });
        // A photo host keeps its connections; the library's default closes one after 5 requests.
        server_.set_keep_alive_max_count(1000);
        int listening = -1;
        server_.set_socket_options([&listening](int fd) {
            listening = fd;
            int one = 1;
            ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        // The library listens with a backlog of 5: fifty connections opened at once would lose
        // SYNs and wait a second for each retransmission, which no photo host makes anyone wait.
        // Listening again only widens the queue.
        if (listening >= 0) ::listen(listening, 256);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~PhotoServer() {
        server_.stop();
        thread_.join();
    }
    std::string Url(int i) const { return "http://127.0.0.1:" + std::to_string(port_) + "/photo/" + std::to_string(i); }
    const std::vector<BenchSocial::Photo>& photos() const { return photos_; }

private:
    std::vector<BenchSocial::Photo> photos_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// The server's admin command on the embedded server's data; its output, or none when it failed
// (its complaint is on stderr).
std::optional<std::string> Admin(const std::string& dataDir, const std::string& args) {
    const std::string command = std::string("'") + PLUMTIDE_SERVER_BINARY + "' admin --data '" + dataDir + "' " + args;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    if (::pclose(pipe) != 0) {
        std::fprintf(stderr, "bench_social: admin %s failed\n", args.c_str());
        return std::nullopt;
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// A message stamp `minutesAgo` minutes before now, "yyyy-MM-ddTHH:mm:ss.fffZ".
std::string StampMinutesAgo(int minutesAgo, int millis) {
    const std::time_t t = std::time(nullptr) - minutesAgo * 60;
    std::tm utc{};
    ::gmtime_r(&t, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                  utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
    return text;
}

// One friend's requests to the gateway, signed in with his own token.
class FriendClient {
public:
    FriendClient(int port, std::string path, std::string apiKey, std::string token)
        : client_("127.0.0.1", port), path_(std::move(path)) {
        headers_ = {{"x-api-key", std::move(apiKey)}, {"Authorization", "Bearer " + token}};
    }
    bool Post(const Engine::Json& body) {
        auto r = client_.Post(path_, headers_, Engine::ToCompactJson(body), "application/json");
        if (r && r->status == 200) return true;
        std::fprintf(stderr, "bench_social: the gateway refused a friend's write: %s\n",
                     r ? (std::to_string(r->status) + " " + r->body.substr(0, 200)).c_str() : "no answer");
        return false;
    }

private:
    httplib::Client client_;
    std::string path_;
    httplib::Headers headers_;
};

Engine::Json Envelope(const char* operation, Engine::Json payload) {
    Engine::Json j = Engine::Json::object();
    j["operation"] = operation;
    j["payload"] = std::move(payload);
    return j;
}

// Friend i's progress: his level and a best score on every level before it.
Engine::Json GameInfo(int i, const std::string& title) {
    const int level = 5 + (i * 7) % 110;
    Engine::Json scores = Engine::Json::object();
    scores["0"] = 0;
    scores["-1"] = 0;
    for (int l = 1; l < level; ++l) scores[std::to_string(l)] = 6000 + (l * 131 + i * 17) % 9000;
    Engine::Json item = Engine::Json::object();
    item["FbId"] = FriendId(i);
    item["GameTitle"] = title;
    item["CurrentLevel"] = std::to_string(level);
    item["Scores"] = Engine::ToCompactJson(scores);
    item["Name"] = "Friend " + std::to_string(i + 1);
    Engine::Json payload = Engine::Json::object();
    payload["TableName"] = "UserGameInfo";
    payload["Item"] = std::move(item);
    return Envelope("create", std::move(payload));
}

// Friend i's message to the player: an ask for a life, a life, or a present, by turns.
Engine::Json InboxMessage(int i, const std::string& title) {
    static const char* kTypes[] = {"AL", "SL", "SI"};
    const char* type = kTypes[i % 3];
    Engine::Json item = Engine::Json::object();
    item["RecevierFbId"] = kPlayer;
    item["DateCreated"] = StampMinutesAgo(i * 7 + 1, i);
    item["GameTitle"] = title;
    item["Message"] = std::string(type) == "SI" ? R"({"goodId":"m_crown"})" : "{}";
    item["MessageType"] = type;
    item["SenderFbId"] = FriendId(i);
    Engine::Json put = Engine::Json::object();
    put["Item"] = std::move(item);
    Engine::Json entry = Engine::Json::object();
    entry["PutRequest"] = std::move(put);
    Engine::Json requests = Engine::Json::object();
    requests["MessageBox"] = Engine::Json::array({std::move(entry)});
    Engine::Json payload = Engine::Json::object();
    payload["RequestItems"] = std::move(requests);
    return Envelope("batchwriteitem", std::move(payload));
}

// The accounts, friendships, progress and inbox; the player's token file. False, having said
// why, when any of it failed.
bool Populate(const std::string& folder, const std::string& rootUrl, const PhotoServer& photos) {
    const std::string dataDir = folder + "/backend";
    Engine::Json users = Engine::Json::array(), friends = Engine::Json::array();
    users.push_back({{"id", kPlayer}, {"name", "Bench Player"}, {"email", "player@example.org"}});
    for (int i = 0; i < kFriends; ++i) {
        users.push_back({{"id", FriendId(i)}, {"name", "Friend " + std::to_string(i + 1)}, {"picture", photos.Url(i)}});
        friends.push_back(Engine::Json::array({kPlayer, FriendId(i)}));
    }
    Engine::Json seed = Engine::Json::object();
    seed["users"] = std::move(users);
    seed["friends"] = std::move(friends);
    const std::string seedFile = folder + "/social_seed.json";
    std::ofstream(seedFile) << Engine::ToCompactJson(seed);
    if (!Admin(dataDir, "seed '" + seedFile + "'")) return false;

    BackendSettings settings;
    settings.LoadFromContent();
    const std::string path = settings.FunctionUrl("dynamodb").substr(rootUrl.size() - 1);
    const int port = std::stoi(rootUrl.substr(rootUrl.rfind(':') + 1));
    for (int i = 0; i < kFriends; ++i) {
        std::optional<std::string> token = Admin(dataDir, "token issue " + FriendId(i));
        if (!token) return false;
        FriendClient client(port, path, settings.apiKey, *token);
        if (!client.Post(GameInfo(i, settings.gameTitle))) return false;
        if (i < kInboxMessages && !client.Post(InboxMessage(i, settings.gameTitle))) return false;
    }

    std::optional<std::string> token = Admin(dataDir, "token issue " + std::string(kPlayer));
    if (!token) return false;
    Platform::StoredSignIn signIn;
    signIn.token.userId = kPlayer;
    signIn.token.tokenString = *token;
    signIn.token.expirationTime = Engine::DateTime::UtcNow().AddDays(30);
    signIn.token.permissions = {"public_profile", "email", "user_friends", "publish_actions"};
    signIn.name = "Bench Player";
    signIn.email = "player@example.org";
    return Platform::TokenFile(folder + "/social_signin.json").Save(signIn);
}

// The player's game: the main scene in a headless world, its backend the embedded server, its
// social network the development service, signed in from the token file.
class Game {
public:
    explicit Game(const std::string& folder) {
        Engine::KeyValueStore::SetMain(std::make_unique<Engine::KeyValueStore>(folder + "/player.store"));
        Engine::Application::ReportConnectionResult(true);
        BackendSettings backend;
        backend.LoadFromContent();
        Platform::GraphSocialOptions o;
        o.baseUrl = backend.SocialUrl();
        network_ = std::make_unique<Platform::GraphSocialNetwork>(o);
        Engine::SocialNetwork::Install(network_.get());
        world_ = std::make_unique<Engine::World>();
        scene_ = BuildMainScene(*world_);
        if (!scene_.errors.empty()) std::fprintf(stderr, "bench_social: the scene: %s\n", scene_.errors.c_str());
        Tick(2);
    }
    ~Game() {
        Engine::HttpClient::Shutdown();
        scene_ = MainScene{};
        world_.reset();
        Engine::SocialNetwork::Install(nullptr);
        SocialState::Uninstall(&SocialNetworkState::Get());
        Engine::KeyValueStore::SetMain(std::make_unique<Engine::KeyValueStore>());
    }

    void Tick(int frames) {
        for (int i = 0; i < frames; ++i) world_->Tick(1.f / 60);
    }
    // Frames until `done`, back to back or one every 1/60 s; false after `seconds`.
    template <class F>
    bool TickUntil(F done, bool paced, double seconds = 10) {
        constexpr auto kFrame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60));
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        auto next = Clock::now();
        frames = 0;
        while (!done() && Clock::now() < deadline) {
            world_->Tick(1.f / 60);
            ++frames;
            if (paced) {
                next += kFrame;
                std::this_thread::sleep_until(next);
            }
        }
        return done();
    }
    bool Run(Engine::Routine r, bool paced) {
        Engine::RoutineHandle h = SocialAssistant::main->StartCoroutine(std::move(r));
        return TickUntil([&h] { return h.done(); }, paced);
    }

    // Frames the last TickUntil took.
    int frames = 0;

private:
    std::unique_ptr<Platform::GraphSocialNetwork> network_;
    std::unique_ptr<Engine::World> world_;
    MainScene scene_;
};

Game* gGame = nullptr;
const PhotoServer* gPhotos = nullptr;
std::string gRootUrl;

void Report(benchmark::State& state, const std::vector<double>& ms, double target, bool paced, const std::vector<int>& frames) {
    // Paced, the frames say where the time goes: each answer is seen on a frame after its request.
    if (paced) {
        std::vector<double> f(frames.begin(), frames.end());
        state.counters["frames_p50"] = Percentile(f, 0.5);
    }
    state.counters["p50_ms"] = Percentile(ms, 0.5);
    state.counters["p99_ms"] = Percentile(ms, 0.99);
    state.counters["max_ms"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
    state.counters["target_ms"] = target;
}

void PreProcessUsers(benchmark::State& state) {
    const bool paced = state.range(0) != 0;
    SocialAssistant& social = *SocialAssistant::main;
    std::vector<double> ms;
    std::vector<int> frames;
    for (auto _ : state) {
        const auto start = Clock::now();
        const bool finished = gGame->Run(social.PreProcessUsers(), paced);
        const auto took = Clock::now() - start;
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        ms.push_back(Ms(took));
        frames.push_back(gGame->frames);
        if (!finished) {
            state.SkipWithError("PreProcessUsers did not finish");
            return;
        }
    }
    // Every friend with his social entry and his progress, and the whole inbox.
    int friends = 0;
    for (const auto& [id, user] : social.gameusers)
        if (user.fbUser.friendtype == FriendType::GAMEFRIEND && user.hasFbUser && user.CurrentLevel > 0) ++friends;
    if (friends != kFriends || social.messages.size() != static_cast<size_t>(kInboxMessages)) {
        state.SkipWithError(("the tables hold " + std::to_string(friends) + " friends and " +
                             std::to_string(social.messages.size()) + " messages").c_str());
        return;
    }
    state.counters["friends"] = friends;
    state.counters["messages"] = static_cast<double>(social.messages.size());
    Report(state, ms, 150, paced, frames);
}

// The fifty pictures: the friends' photos as their accounts name them, or the social service's
// drawn pictures of the same people.
std::vector<std::string> PictureUrls(bool photos) {
    std::vector<std::string> urls;
    for (int i = 0; i < kFriends; ++i) {
        if (photos) {
            const FBUserInfo* info = SocialAssistant::main->fbusers.Find(FriendId(i));
            urls.push_back(info ? info->img_url : std::string());
        } else {
            const int side = PhotoSide(i);
            urls.push_back(gRootUrl + "social/" + FriendId(i) + "/picture?width=" + std::to_string(side) +
                           "&height=" + std::to_string(side));
        }
    }
    return urls;
}

void Pictures(benchmark::State& state) {
    const bool photos = state.range(0) != 0, paced = state.range(1) != 0;
    WebTextureCacheAssistant& cache = *WebTextureCacheAssistant::main;
    const std::vector<std::string> urls = PictureUrls(photos);
    std::vector<double> ms;
    std::vector<int> frames;
    size_t pixels = 0;
    for (auto _ : state) {
        // Nothing kept from the run before: every picture is downloaded and decoded again.
        cache.imageCache.clear();
        for (const std::string& url : urls) Engine::Pictures::Remove(Engine::Pictures::NameOf(url));
        auto got = std::make_shared<int>(0), decoded = std::make_shared<int>(0);
        auto area = std::make_shared<size_t>(0);
        const auto start = Clock::now();
        for (const std::string& url : urls)
            cache.Fetch(url, [got, decoded, area](std::shared_ptr<const Engine::Picture> p) {
                ++*got;
                if (p) {
                    ++*decoded;
                    *area += static_cast<size_t>(p->width) * static_cast<size_t>(p->height);
                }
            });
        const bool finished = gGame->TickUntil([&] { return *got == kFriends; }, paced);
        const auto took = Clock::now() - start;
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        ms.push_back(Ms(took));
        frames.push_back(gGame->frames);
        if (!finished || *decoded != kFriends) {
            state.SkipWithError(("pictures: " + std::to_string(*decoded) + " of " + std::to_string(kFriends) + " decoded").c_str());
            return;
        }
        pixels = *area;
    }
    if (photos) {
        size_t jpeg = 0, png = 0, pngs = 0;
        for (const auto& p : gPhotos->photos()) {
            const bool isPng = p.contentType == "image/png";
            (isPng ? png : jpeg) += p.bytes.size();
            pngs += isPng ? 1 : 0;
        }
        const size_t jpegs = gPhotos->photos().size() - pngs;
        state.counters["jpeg_avg_kB"] = jpegs ? static_cast<double>(jpeg) / 1024 / static_cast<double>(jpegs) : 0;
        state.counters["png_avg_kB"] = pngs ? static_cast<double>(png) / 1024 / static_cast<double>(pngs) : 0;
    }
    state.counters["kpixels"] = static_cast<double>(pixels) / 1000;
    Report(state, ms, 200, paced, frames);
}

std::string TempFolder() {
    char pattern[] = "/tmp/plumtide-bench-social-XXXXXX";
    return ::mkdtemp(pattern);
}
}  // namespace

int main(int argc, char** argv) {
    int runs = 200, pictureRuns = 100;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--runs" || a == "--picture-runs") && i + 1 < argc) {
            (a == "--runs" ? runs : pictureRuns) = std::max(1, std::atoi(argv[++i]));
            continue;
        }
        rest.push_back(argv[i]);
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    Engine::Log::SetMinimumLevel(Engine::LogLevel::Warning);
    Engine::Application::isHeadless = true;

    const std::string folder = TempFolder();
    Engine::Application::SetPersistentDataPath(folder);
    int status = 1;
    {
        PhotoServer photos;
        gPhotos = &photos;
        App::GameBackend backend(PLUMTIDE_SERVER_BINARY);
        backend.Launch();
        if (!backend.Ready()) {
            std::fprintf(stderr, "bench_social: the embedded server did not start\n");
        } else if (gRootUrl = backend.rootUrl(); Populate(folder, gRootUrl, photos)) {
            Game game(folder);
            gGame = &game;
            // The player's map episode, as when the map opens: the companions score its levels.
            if (FieldAssistant* field = FieldAssistant::main) {
                Engine::RoutineHandle stage = field->LoadEpisode(ProfileAssistant::main->local_profile->CurrentStage());
                game.TickUntil([&stage] { return stage.done(); }, false);
            }
            if (!SocialState::IsLoggedIn()) {
                std::fprintf(stderr, "bench_social: the player is not signed in\n");
            } else {
                // The first call of a run, paced as a window's frames: on no open connection, and
                // as the game makes it, after the title fetched the version item from the same
                // server. It also fills the tables the picture runs read the photos' addresses from.
                for (bool afterTitle : {false, true}) {
                    Engine::HttpClient::Shutdown();
                    if (afterTitle) {
                        Engine::RoutineHandle version = ServerAssistant::main->WaitGetVersion({});
                        game.TickUntil([&version] { return version.done(); }, true);
                    }
                    const auto start = Clock::now();
                    game.Run(SocialAssistant::main->PreProcessUsers(), true);
                    std::printf("PreProcessUsers, first call of a run (frames at 60 Hz), %s: %.1f ms, %d frames\n",
                                afterTitle ? "after the title's version fetch" : "no connection open",
                                Ms(Clock::now() - start), game.frames);
                }
                for (int paced : {0, 1})
                    benchmark::RegisterBenchmark(paced ? "PreProcessUsers/frames_60hz" : "PreProcessUsers/frames_back_to_back",
                                                 PreProcessUsers)
                        ->Arg(paced)
                        ->Iterations(paced ? std::max(1, runs / 2) : runs)
                        ->UseManualTime()
                        ->Unit(benchmark::kMillisecond);
                for (int photo : {1, 0})
                    for (int paced : {0, 1})
                        benchmark::RegisterBenchmark((std::string("Pictures/") + (photo ? "photos" : "social_service_drawn") +
                                                      (paced ? "/frames_60hz" : "/frames_back_to_back"))
                                                         .c_str(),
                                                     Pictures)
                            ->Args({photo, paced})
                            ->Iterations(pictureRuns)
                            ->UseManualTime()
                            ->Unit(benchmark::kMillisecond);
                benchmark::RunSpecifiedBenchmarks();
                status = 0;
            }
            gGame = nullptr;
        }
    }
    benchmark::Shutdown();
    fs::remove_all(folder);
    return status;
}
