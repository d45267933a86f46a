// Refill of a 9 x 9 board with generators on the top row after every cell was emptied at once,
// stepped at 1/60 s until the board is full and no chip is busy. Reports wall time per simulated
// frame (only the frames are timed) and the number of frames the refill takes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "bench/level_kit.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/world.h"
#include "game/board/field_assistant.h"
#include "game/board/level_profile.h"
#include "game/board/slot.h"
#include "game/pieces/chip.h"
#include "game/scene/scene_builder.h"
#include "game/session/session_assistant.h"

using namespace Kestrel;

namespace {
constexpr float kStep = 1.f / 60.f;

// Builds 81 cells in memory, each asking for a SimpleChip; the nine with y == 8 are also
// generators.
std::shared_ptr<LevelProfile> RefillLevel() {
    auto p = std::make_shared<LevelProfile>();
    p->level = 3;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            auto s = std::make_shared<SlotSettings>(int2(x, y));
            s->chip = "SimpleChip";
            s->generator = y == 8;
            p->slots->push_back(s);
        }
    return p;
}

// True when no chip is busy and every slot holds a chip at local position zero. An empty slot or a
// chip still off its place means the refill goes on.
bool Settled() {
    if (!Chip::busyList.empty()) return false;
    for (auto& [position, ref] : Slot::all) {
        Chip* c = ref->chip();
        if (!c || c->transform->localPosition != Engine::Vector3::zero()) return false;
    }
    return true;
}

void Refill(benchmark::State& state) {
    Engine::Log::SetMinimumLevel(Engine::LogLevel::Warning);
    Engine::World world;
    // Seeded once per call, outside the loop: successive refills draw on from the same sequence.
    Engine::Random::InitState(7);
    MainScene scene = BenchKit::FreshScene(world);
    LevelProfile::main = RefillLevel();
    scene.Get<Kestrel::SessionAssistant>()->SetEnabled(false);
    // CreateField runs as a coroutine, so the world must be ticked until it is done.
    auto building = scene.Get<Kestrel::FieldAssistant>()->StartCoroutine(scene.Get<Kestrel::FieldAssistant>()->CreateField());
    while (!building.done()) world.Tick(kStep);
    scene.Get<Kestrel::SessionAssistant>()->SetEnabled(true);
    scene.Get<Kestrel::SessionAssistant>()->isPlaying = true;

    double seconds = 0;
    long frames = 0, refills = 0, lastFrames = 0;
    for (auto _ : state) {
        for (auto& [position, ref] : Slot::all)
            if (Chip* c = ref->chip()) world.DestroyImmediate(c->gameObject);
        long n = 0;
        // Runs at least two frames; the cap of 100000 ends a board that never settles.
        do {
            // The clock covers the tick alone, leaving out the emptying above and the Settled
            // scan.
            auto t0 = std::chrono::steady_clock::now();
            world.Tick(kStep);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            ++n;
        } while ((!Settled() || n < 2) && n < 100000);
        frames += n;
        lastFrames = n;
        ++refills;
    }
    // For example, 0.03 s over 600 frames gives 50 us per frame.
    state.counters["us_per_frame"] = frames ? seconds * 1e6 / static_cast<double>(frames) : 0;
    state.counters["frames_to_settle"] = refills ? static_cast<double>(frames) / static_cast<double>(refills) : 0;
    state.counters["last_frames"] = static_cast<double>(lastFrames);
    // The profile is held by a static pointer, which would otherwise keep it past this function.
    LevelProfile::main.reset();
}
}  // namespace

BENCHMARK(Refill)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
