// Whole levels played headless by the bot at the fixed 1/60 s step, on one core.
//
// WholeLevel: the 30-move 9 x 9 score level (content/levels/refill.json) from its start to its
// result page, win sequence included, a new seed each time. Reports levels per wall second
// (target: at least 20), moves and simulated seconds per level. WholeLevel/1 raises the first
// star out of reach, so the bot plays all 30 moves, declines the extra moves and loses.
//
// WinSequence: the same board with 20 moves left when the goal is reached; times the win
// sequence alone, from the end of the goal routine to the result page (the moves burnt into line
// bombs, every bomb set off, the profile written, the page shown). Reports its wall time and its
// length in simulated seconds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/level_kit.h"
#include "engine/random.h"
#include "game/session/session_assistant.h"
#include "game/shell/c_panel.h"

using namespace Kestrel;

namespace {
using Clock = std::chrono::steady_clock;

void WholeLevel(benchmark::State& state) {
    BenchKit::Quiet();
    const std::shared_ptr<LevelProfile> level = BenchKit::ReadLevel("levels/refill.json");
    if (!level) {
        state.SkipWithError("content/levels/refill.json cannot be read");
        return;
    }
    if (state.range(0) == 1) level->firstStarScore = 1000000;
    BenchKit::Totals t;
    uint64_t seed = 1;
    for (auto _ : state) {
        Engine::Random::InitState(seed++);
        if (!BenchKit::PlayToEnd(state, *level, t)) break;
    }
    const auto n = static_cast<double>(t.levels);
    state.counters["levels_per_wall_s"] = t.wall > 0 ? n / t.wall : 0;
    state.counters["moves_per_level"] = n > 0 ? static_cast<double>(t.moves) / n : 0;
    state.counters["sim_s_per_level"] = n > 0 ? t.simulated / n : 0;
    state.counters["wins"] = static_cast<double>(t.wins);
}

void WinSequence(benchmark::State& state) {
    BenchKit::Quiet();
    std::shared_ptr<LevelProfile> level = BenchKit::ReadLevel("levels/refill.json");
    if (!level) {
        state.SkipWithError("content/levels/refill.json cannot be read");
        return;
    }
    // The first match reaches the goal; 20 of the 21 moves are left for the win sequence.
    level->limit = 21;
    level->firstStarScore = 1;
    double simulated = 0;
    uint64_t seed = 1;
    for (auto _ : state) {
        Engine::Random::InitState(seed++);
        BenchKit::LevelRun run;
        LevelDriver& driver = run.driver;
        SessionAssistant& s = *run.scene.Get<Kestrel::SessionAssistant>();
        std::string error;
        if (!driver.Start(level->GetClone(), &error) || !s.ShowHint(true)) {
            state.SkipWithError(error.empty() ? "no move to play" : error.c_str());
            break;
        }
        while (!s.targetRoutineIsOver) driver.Step();
        if (s.movesCount != 20) {
            state.SkipWithError(("expected 20 moves left, found " + std::to_string(s.movesCount)).c_str());
            break;
        }
        const double from = driver.simulatedSeconds();
        const auto t0 = Clock::now();
        while (s.result == SessionAssistant::Result::None || CPanel::uiAnimation != 0) driver.Step();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        simulated += driver.simulatedSeconds() - from;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["sim_s_per_sequence"] = n > 0 ? simulated / n : 0;
}
}  // namespace

BENCHMARK(WholeLevel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(WinSequence)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK_MAIN();
