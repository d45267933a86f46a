#pragma once
// What the level benchmarks share: quiet headless runs, reading a shipped level, and a freshly
// built scene with its level driver, the profile kept in memory (a benchmark never touches a
// player's save).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/application.h"
#include "engine/json_full.h"
#include "engine/key_value_store.h"
#include "engine/log.h"
#include "engine/world.h"
#include "game/board/field_assistant.h"
#include "game/board/level_profile.h"
#include "game/scene/scene_builder.h"
#include "game/scene/level_driver.h"
#include "game/session/session_assistant.h"

namespace Kestrel::BenchKit {

inline void Quiet() {
    Engine::Log::SetMinimumLevel(Engine::LogLevel::Warning);
    Engine::Application::isHeadless = true;
}

// A level of the content folder, or nullptr when it cannot be read.
inline std::shared_ptr<LevelProfile> ReadLevel(const char* path) {
    std::string text;
    Engine::Json json;
    if (!Engine::Application::ReadResource(path, text) || !Engine::ParseJson(text, json)) return nullptr;
    return FieldAssistant::JsonToLevelProfile(json);
}

inline MainScene FreshScene(Engine::World& world) {
    Engine::KeyValueStore::SetMain(std::make_unique<Engine::KeyValueStore>());
    return BuildMainScene(world);
}

// One level in play: the world, its main scene and the driver that steps it.
struct LevelRun {
    Engine::World world;
    MainScene scene = FreshScene(world);
    LevelDriver driver{world, scene};

    LevelRun() = default;
    LevelRun(const LevelRun&) = delete;
    LevelRun& operator=(const LevelRun&) = delete;
    ~LevelRun() { LevelProfile::main.reset(); }
};

// What whole levels played to their end add up to.
struct Totals {
    long levels = 0, moves = 0, wins = 0;
    double simulated = 0, wall = 0;  // seconds
};

// Plays the level from its start to its result page in a new run, best-rated moves only, and
// adds it to `totals`; false (the benchmark marked as failed) when it does not come to an end.
inline bool PlayToEnd(benchmark::State& state, const LevelProfile& level, Totals& totals) {
    const auto t0 = std::chrono::steady_clock::now();
    {
        LevelRun run;
        std::string error;
        const int played = run.driver.Start(level.GetClone(), &error) ? run.driver.PlayToEnd(&error) : -1;
        if (played < 0) {
            state.SkipWithError(error.c_str());
            return false;
        }
        totals.levels += 1;
        totals.moves += played;
        totals.wins += run.scene.Get<Kestrel::SessionAssistant>()->result == SessionAssistant::Result::Win;
        totals.simulated += run.driver.simulatedSeconds();
    }
    totals.wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return true;
}

}  // namespace Kestrel::BenchKit
