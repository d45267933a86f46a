// The cloud sync of a headless game against the server it starts itself, on loopback: the time
// from SynchronizeAsync to isSyncDone for a profile with all 27 synchronised keys (each sync
// carries a changed score, so the server writes every time), p50 and p99 over the runs; and the
// time from launch to the title screen with its remote configuration, the embedded server
// starting (first start, seeded, and later starts on its data).
//
//   bench_sync [--syncs N] [--launches N]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game_backend.h"
#include "engine/application.h"
#include "engine/http_client.h"
#include "engine/key_value_store.h"
#include "engine/log.h"
#include "engine/world.h"
#include "game/profile/kestrel_prefs.h"
#include "game/profile/profile_assistant.h"
#include "game/profile/sync_assistant.h"
#include "game/profile/user_profile.h"
#include "game/scene/scene_builder.h"
#include "game/shell/ui_assistant.h"

using namespace Kestrel;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

std::string TempFolder() {
    char pattern[] = "/tmp/plumtide-bench-sync-XXXXXX";
    return ::mkdtemp(pattern);
}

// A game in a headless world: its store in `folder`, its backend the embedded server.
struct HeadlessGame {
    explicit HeadlessGame(const std::string& folder) {
        Engine::Application::SetPersistentDataPath(folder);
        Engine::KeyValueStore::SetMain(std::make_unique<Engine::KeyValueStore>(folder + "/player.store"));
    }
    ~HeadlessGame() {
        Engine::HttpClient::Shutdown();
        scene = MainScene{};
        world.reset();
        Engine::KeyValueStore::SetMain(std::make_unique<Engine::KeyValueStore>());
    }
    void Build() {
        world = std::make_unique<Engine::World>();
        scene = BuildMainScene(*world);
    }
    template <class F>
    bool TickUntil(F done, double seconds = 10) {
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && Clock::now() < deadline) world->Tick(1.f / 60);
        return done();
    }
    std::unique_ptr<Engine::World> world;
    MainScene scene;
};

// Launch to the title page with its configuration: the backend starts, the scene is built, the
// title routine shows the page and fetches the version item (a window would add its own opening
// and first frame).
double LaunchToTitle(const std::string& folder) {
    const auto start = Clock::now();
    App::GameBackend backend(PLUMTIDE_SERVER_BINARY);
    backend.Launch();
    HeadlessGame game(folder);
    if (!backend.Ready()) {
        std::fprintf(stderr, "bench_sync: the embedded server did not start\n");
        return -1;
    }
    game.Build();
    SyncAssistant* sync = game.scene.Get<SyncAssistant>();
    sync->StartTitle();
    UIAssistant* ui = game.scene.Get<UIAssistant>();
    // The title page is up and the version item applied (the terms page may follow it).
    if (!game.TickUntil([&] { return ui->CurrentPage == "TitleUI" && sync->termsVersion == 1; })) {
        std::fprintf(stderr, "bench_sync: no title (page %s, terms %d)\n", ui->CurrentPage.c_str(), sync->termsVersion);
        return -1;
    }
    return Ms(Clock::now() - start);
}

// Every synchronised key present in the store.
void FillProfile(UserProfile& p) {
    for (int level = 1; level <= 60; ++level) p.SetScore(level, 1000 + level);
    p.achievements["game_win"] = {3, 1};
    p.quests["match"] = 2;
    p.got_rewards["daily"] = {1, 2};
    p.next_ask_time["2002"] = 1;
    p.next_send_time["2002"] = 1;
    p.mapReward[5] = 0;
    p.costume["hat"] = Engine::DateTime::Now();
    p.inventory["coins"] = 500;
    KestrelPrefs::SetInt("FirstPass", 1);
}
}  // namespace

int main(int argc, char** argv) {
    int syncs = 1000, launches = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--syncs") syncs = std::max(1, std::atoi(argv[i + 1]));
        if (a == "--launches") launches = std::max(1, std::atoi(argv[i + 1]));
    }
    Engine::Log::SetMinimumLevel(Engine::LogLevel::Warning);
    Engine::Application::isHeadless = true;

    std::vector<double> first, later;
    for (int i = 0; i < launches; ++i) {
        const std::string folder = TempFolder();
        first.push_back(LaunchToTitle(folder));
        later.push_back(LaunchToTitle(folder));
        fs::remove_all(folder);
    }
    std::printf("launch to title (embedded server starting)  first start: p50 %6.1f ms  max %6.1f ms | later starts: p50 %6.1f ms  max %6.1f ms  (target <= 500 ms)\n",
                Percentile(first, 0.5), *std::max_element(first.begin(), first.end()), Percentile(later, 0.5),
                *std::max_element(later.begin(), later.end()));

    const std::string folder = TempFolder();
    {
        App::GameBackend backend(PLUMTIDE_SERVER_BINARY);
        backend.Launch();
        HeadlessGame game(folder);
        if (!backend.Ready()) {
            std::fprintf(stderr, "bench_sync: the embedded server did not start\n");
            return 1;
        }
        game.Build();
        SyncAssistant* sync = game.scene.Get<SyncAssistant>();
        UserProfile& profile = *game.scene.Get<ProfileAssistant>()->local_profile;
        FillProfile(profile);
        game.scene.Get<ProfileAssistant>()->SaveUserInventory();
        if (sync->ActiveRecords().size() != sync->SyncKeys.size()) {
            std::fprintf(stderr, "bench_sync: %zu of %zu keys in the store\n", sync->ActiveRecords().size(), sync->SyncKeys.size());
            return 1;
        }
        std::vector<double> times;
        int failed = 0;
        for (int i = 0; i < syncs; ++i) {
            UserProfile& live = *game.scene.Get<ProfileAssistant>()->local_profile;
            live.SetScore(1 + i % 60, 2000 + i);
            const auto start = Clock::now();
            sync->SynchronizeAsync(false);
            if (!game.TickUntil([&] { return sync->isSyncDone; })) ++failed;
            times.push_back(Ms(Clock::now() - start));
            failed += sync->needtoBlock ? 1 : 0;
        }
        std::printf("sync of %zu keys to the embedded server   %d syncs: p50 %6.2f ms  p99 %6.2f ms  max %6.2f ms  failed %d  (target p99 <= 20 ms)\n",
                    sync->SyncKeys.size(), syncs, Percentile(times, 0.5), Percentile(times, 0.99),
                    *std::max_element(times.begin(), times.end()), failed);
    }
    fs::remove_all(folder);
    return 0;
}
