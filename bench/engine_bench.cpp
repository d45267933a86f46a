// One engine tick with 1000 live objects, each with an updating component and a routine that
// waits a frame. Reported as nanoseconds per object per frame.
#include <benchmark/benchmark.h>

#include "engine/game_object.h"
#include "engine/world.h"

using namespace Kestrel::Engine;

namespace {
struct Spinner : Component {
    float angle = 0;
    int frames = 0;
    void Update() override { angle += 1.5f; }
    static Routine Loop(Spinner* s) {
        while (true) {
            co_await NextFrame{};
            ++s->frames;
        }
    }
};

void BM_TickThousandObjects(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    World world;
    for (int i = 0; i < n; ++i) {
        auto* s = world.CreateGameObject("o")->AddComponent<Spinner>();
        s->StartCoroutine(Spinner::Loop(s));
    }
    world.Tick(1.f / 60);
    for (auto _ : state) world.Tick(1.f / 60);
    // Seconds per object per frame (shown with its unit, e.g. "41ns").
    state.counters["per_object_frame"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
}  // namespace

BENCHMARK(BM_TickThousandObjects)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
