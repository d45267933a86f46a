// Reading one 9 x 9 level object with walls, jelly, glass and blockers into a level profile:
// from the parsed object (what the episode loader hands over), and from its text. The time per
// iteration is the time per level object.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/application.h"
#include "engine/json_full.h"
#include "game/board/field_assistant.h"
#include "game/board/level_profile.h"

using namespace Kestrel;

namespace {
std::string LevelText() {
    std::string text;
    if (!Engine::Application::ReadResource("levels/walls_and_layers.json", text)) return "";
    return text;
}

void ObjectToProfile(benchmark::State& state) {
    Engine::Json level;
    if (!Engine::ParseJson(LevelText(), level)) {
        state.SkipWithError("levels/walls_and_layers.json unreadable");
        return;
    }
    for (auto _ : state) {
        auto profile = FieldAssistant::JsonToLevelProfile(level);
        benchmark::DoNotOptimize(profile);
        if (!profile) state.SkipWithError("level refused");
    }
}

void TextToProfile(benchmark::State& state) {
    const std::string text = LevelText();
    for (auto _ : state) {
        Engine::Json level;
        Engine::ParseJson(text, level);
        auto profile = FieldAssistant::JsonToLevelProfile(level);
        benchmark::DoNotOptimize(profile);
    }
}
}  // namespace

BENCHMARK(ObjectToProfile)->Unit(benchmark::kMicrosecond);
BENCHMARK(TextToProfile)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
