// Loading a stage from the episode cache: three compressed episodes of fifteen 9 x 9 levels (the
// cells of content/levels/walls_and_layers.json: layers, blockers, tags; compact JSON, as
// `plumtide-levels pack` writes them), read, decompressed, parsed into level profiles and put into
// the level registry. Target: at most 5 ms a stage.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "bench/level_kit.h"
#include "engine/game_object.h"
#include "game/board/episode_text.h"
#include "game/board/level.h"

using namespace Kestrel;

namespace {
void StageFromCompressedCache(benchmark::State& state) {
    BenchKit::Quiet();
    std::string text;
    Engine::Json level;
    if (!Engine::Application::ReadResource("levels/walls_and_layers.json", text) || !Engine::ParseJson(text, level)) {
        state.SkipWithError("content/levels/walls_and_layers.json cannot be read");
        return;
    }
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("plumtide-bench-episodes-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Engine::Application::SetPersistentDataPath(dir.string());
    size_t bytes = 0;
    for (int ep = 1; ep <= 3; ++ep) {
        Engine::Json episode = {{"version", 1}, {"levels", Engine::Json::array()}};
        for (int i = 1; i <= FieldAssistant::countLevelsPerEpisode; ++i) {
            level["number"] = (ep - 1) * FieldAssistant::countLevelsPerEpisode + i;
            episode["levels"].push_back(level);
        }
        const std::string packed = CompressEpisodeText(episode.dump());
        bytes += packed.size();
        std::ofstream(FieldAssistant::GetEpisodePDPath(ep), std::ios::binary) << packed;
    }

    Engine::World world;
    FieldAssistant* field = world.CreateGameObject("FieldAssistant")->AddComponent<FieldAssistant>();
    for (auto _ : state) {
        field->currentStage = -1;
        const Engine::RoutineHandle load = field->LoadEpisode(0);  // nothing to wait for: done within the call
        if (!load.done() || Level::all.size() < 45) {
            state.SkipWithError("the stage did not load");
            break;
        }
    }
    state.counters["levels"] = static_cast<double>(Level::all.size());
    state.counters["cached_kib"] = static_cast<double>(bytes) / 1024;
    Level::all.clear();
    std::filesystem::remove_all(dir);
}
}  // namespace

BENCHMARK(StageFromCompressedCache)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
