// `tune` throughput: 1000 bot runs of a 30-move level (content/levels/refill.json with its goal
// out of reach, so every run plays all 30 moves, declines the extra moves and loses) on worker
// processes, one per core. Reports runs per wall second; target: 1000 runs in at most 10 s.
// TuneRuns/J uses J workers (0: one per core).
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/level_kit.h"
#include "tools/levels/level_tuner.h"

using namespace Kestrel;

namespace {
void TuneRuns(benchmark::State& state) {
    BenchKit::Quiet();
    const std::shared_ptr<LevelProfile> level = BenchKit::ReadLevel("levels/refill.json");
    if (!level) {
        state.SkipWithError("content/levels/refill.json cannot be read");
        return;
    }
    level->firstStarScore = 1000000;
    Levels::TuneOptions options;
    options.runs = 1000;
    options.jobs = static_cast<int>(state.range(0));
    Levels::TuneStats stats;
    for (auto _ : state) {
        stats = Levels::Tune(*level, options);
        state.SetIterationTime(stats.elapsedSeconds);
    }
    if (stats.failed > 0) state.SkipWithError(stats.firstError.c_str());
    state.counters["workers"] = stats.jobs;
    state.counters["runs_per_wall_s"] = stats.elapsedSeconds > 0 ? stats.runs / stats.elapsedSeconds : 0;
    state.counters["moves_per_run"] = stats.meanMoves;
    state.counters["wall_ms_per_run_per_worker"] = stats.meanWallMs;
}
}  // namespace

BENCHMARK(TuneRuns)->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
