// Match and move search on a full 9 x 9 board of six colours, as built for a level (random
// starting colours, so few ready matches): FindSolutions, the matching pass's analysis of every
// cell, and FindHints, the search for every possible swap behind hints, shuffles and the bot.
// Reports microseconds per call; targets: FindSolutions <= 8 us, FindHints <= 60 us.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/level_kit.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/world.h"
#include "game/board/field_assistant.h"
#include "game/board/level_profile.h"
#include "game/scene/scene_builder.h"
#include "game/session/session_assistant.h"

using namespace Kestrel;

namespace {
constexpr float kStep = 1.f / 60.f;

struct Board {
    Engine::World world;
    MainScene scene;
    explicit Board(uint64_t seed) {
        Engine::Log::SetMinimumLevel(Engine::LogLevel::Warning);
        Engine::Random::InitState(seed);
        scene = BenchKit::FreshScene(world);
        auto p = std::make_shared<LevelProfile>();
        p->level = 6;
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x) {
                auto s = std::make_shared<SlotSettings>(int2(x, y));
                s->chip = "SimpleChip";
                p->slots->push_back(s);
            }
        LevelProfile::main = p;
        auto building = scene.Get<Kestrel::FieldAssistant>()->StartCoroutine(scene.Get<Kestrel::FieldAssistant>()->CreateField());
        while (!building.done()) world.Tick(kStep);
    }
    ~Board() { LevelProfile::main.reset(); }
};

void FindSolutions(benchmark::State& state) {
    Board b(3);
    size_t found = 0;
    for (auto _ : state) {
        auto solutions = b.scene.Get<Kestrel::SessionAssistant>()->FindSolutions();
        found = solutions.size();
        benchmark::DoNotOptimize(solutions);
    }
    state.counters["solutions"] = static_cast<double>(found);
}

void FindHints(benchmark::State& state) {
    Board b(3);
    size_t found = 0;
    for (auto _ : state) {
        auto moves = b.scene.Get<Kestrel::SessionAssistant>()->FindHints();
        found = moves.size();
        benchmark::DoNotOptimize(moves);
    }
    state.counters["moves"] = static_cast<double>(found);
}
}  // namespace

BENCHMARK(FindSolutions)->Unit(benchmark::kMicrosecond);
BENCHMARK(FindHints)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
