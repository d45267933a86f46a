// Headless play of whole levels to their result on one core, at the fixed 1/60 s step: a duel
// (content/levels/duel.json, the opponent moving between the player's turns) and a level of
// weeds and glass growing every turn (content/levels/weed_and_glass.json). Each run builds the
// scene, starts the level and plays the best-rated move until the result page is up, win
// sequence included. Reports levels per wall second, simulated seconds per wall second and the
// moves a level took.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/level_kit.h"
#include "engine/random.h"
#include "game/session/session_assistant.h"

using namespace Kestrel;

namespace {
void PlayLevel(benchmark::State& state, const char* path) {
    BenchKit::Quiet();
    const std::shared_ptr<LevelProfile> level = BenchKit::ReadLevel(path);
    if (!level) {
        state.SkipWithError((std::string(path) + " cannot be read").c_str());
        return;
    }
    BenchKit::Totals t;
    uint64_t seed = 1;
    for (auto _ : state) {
        Engine::Random::InitState(seed++);
        if (!BenchKit::PlayToEnd(state, *level, t)) break;
    }
    const auto levels = static_cast<double>(t.levels);
    state.counters["levels_per_wall_s"] = t.wall > 0 ? levels / t.wall : 0;
    state.counters["sim_s_per_wall_s"] = t.wall > 0 ? t.simulated / t.wall : 0;
    state.counters["moves_per_level"] = levels > 0 ? static_cast<double>(t.moves) / levels : 0;
    state.counters["won_share"] = levels > 0 ? static_cast<double>(t.wins) / levels : 0;
}

void Duel(benchmark::State& state) { PlayLevel(state, "levels/duel.json"); }
void WeedAndGlass(benchmark::State& state) { PlayLevel(state, "levels/weed_and_glass.json"); }
}  // namespace

BENCHMARK(Duel)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(WeedAndGlass)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_MAIN();
