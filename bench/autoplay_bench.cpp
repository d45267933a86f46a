// Headless autoplay of a 9 x 9 level with generators (content/levels/refill.json), each move the
// best-rated possible one, at the fixed 1/60 s step on one core: level start, swaps, cascades,
// refills, hints and shuffles as in play. Reports simulated seconds per wall second (target: at
// least 1000) and moves per wall second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/level_kit.h"
#include "engine/random.h"

using namespace Kestrel;

namespace {
constexpr int kMoves = 100;

std::shared_ptr<LevelProfile> ReadLevel() {
    std::shared_ptr<LevelProfile> p = BenchKit::ReadLevel("levels/refill.json");
    // Neither the moves limit nor the score goal may end the run first.
    if (p) {
        p->limit = kMoves + 1;
        p->target = FieldTarget::None;
    }
    return p;
}

void Autoplay(benchmark::State& state) {
    BenchKit::Quiet();
    const std::shared_ptr<LevelProfile> level = ReadLevel();
    if (!level) {
        state.SkipWithError("content/levels/refill.json cannot be read");
        return;
    }
    double simulated = 0, wall = 0;
    long moves = 0;
    uint64_t seed = 1;
    for (auto _ : state) {
        Engine::Random::InitState(seed++);
        const auto t0 = std::chrono::steady_clock::now();
        {
            BenchKit::LevelRun run;
            LevelDriver& driver = run.driver;
            std::string error;
            if (!driver.Start(level->GetClone(), &error)) {
                state.SkipWithError(error.c_str());
                break;
            }
            moves += driver.Autoplay(kMoves, &error);
            simulated += driver.simulatedSeconds();
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["sim_s_per_wall_s"] = wall > 0 ? simulated / wall : 0;
    state.counters["moves_per_wall_s"] = wall > 0 ? static_cast<double>(moves) / wall : 0;
    state.counters["sim_s_per_run"] = state.iterations() ? simulated / static_cast<double>(state.iterations()) : 0;
}
}  // namespace

BENCHMARK(Autoplay)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_MAIN();
