// Headless play of whole levels to their result on one core, at the fixed 1/60 s step: a duel
// (content/levels/duel.json, the opponent moving between the player's turns) and a level of
// weeds and glass growing every turn (content/levels/weed_and_glass.json). Each run builds the
// scene, starts the level and plays the best-rated move until the result page is up, win
// sequence included. Reports levels per wall second, simulated seconds per wall second and the
// moves a level took.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "engine/key_value_store.h"
#include "engine/application.h"
#include "engine/json_full.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/world.h"
#include "game/board/field_assistant.h"
#include "game/board/level_profile.h"
#include "game/scene/scene_builder.h"
#include "game/session/level_driver.h"
#include "game/session/session_assistant.h"

using namespace Kestrel;

namespace {
std::shared_ptr<LevelProfile> ReadLevel(const char* path) {
    std::string text;
    Engine::Json json;
    if (!Engine::Application::ReadResource(path, text) || !Engine::ParseJson(text, json)) return nullptr;
    return FieldAssistant::JsonToLevelProfile(json);
}

void PlayToEnd(benchmark::State& state, const char* path) {
    Engine::Log::SetMinimumLevel(Engine::LogLevel::Warning);
    Engine::Application::isHeadless = true;
    const std::shared_ptr<LevelProfile> level = ReadLevel(path);
    if (!level) {
        state.SkipWithError((std::string(path) + " cannot be read").c_str());
        return;
    }
    double simulated = 0, wall = 0;
    long moves = 0, levels = 0, won = 0;
    uint64_t seed = 1;
    for (auto _ : state) {
        Engine::Random::InitState(seed++);
        const auto t0 = std::chrono::steady_clock::now();
        {
            Engine::World world;
            Engine::KeyValueStore::SetMain(std::make_unique<Engine::KeyValueStore>());  // no player save
            MainScene scene = BuildMainScene(world);
            LevelDriver driver(world, scene);
            std::string error;
            if (!driver.Start(level->GetClone(), &error)) {
                state.SkipWithError(error.c_str());
                break;
            }
            const int played = driver.PlayToEnd(&error);
            if (played < 0) {
                state.SkipWithError(error.c_str());
                break;
            }
            moves += played;
            levels += 1;
            won += scene.session->result == SessionAssistant::Result::Win;
            simulated += driver.simulatedSeconds();
            LevelProfile::main.reset();
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["levels_per_wall_s"] = wall > 0 ? static_cast<double>(levels) / wall : 0;
    state.counters["sim_s_per_wall_s"] = wall > 0 ? simulated / wall : 0;
    state.counters["moves_per_level"] = levels ? static_cast<double>(moves) / static_cast<double>(levels) : 0;
    state.counters["won_share"] = levels ? static_cast<double>(won) / static_cast<double>(levels) : 0;
}

void Duel(benchmark::State& state) { PlayToEnd(state, "levels/duel.json"); }
void WeedAndGlass(benchmark::State& state) { PlayToEnd(state, "levels/weed_and_glass.json"); }
}  // namespace

BENCHMARK(Duel)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(WeedAndGlass)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_MAIN();
