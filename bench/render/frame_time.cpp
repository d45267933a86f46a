// Frame time of a cascade-like scene at 720 x 1280 with SDL's software renderer: the CPU time
// of each frame (update and drawing), reported as median and 99th percentile.
//   bench_render [--frames N] [--window] [--width W] [--height H]
// --window draws into a window (SDL_VIDEODRIVER=offscreen works without a display) instead of
// a memory surface.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/world.h"
#include "platform/sdl/art_library.h"
#include "platform/sdl/demo_scene.h"
#include "platform/sdl/scene_renderer.h"
#include "platform/sdl/sdl_platform.h"

using namespace Kestrel;

namespace {
double CpuMs() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double Percentile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    size_t i = std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5));
    return v[i];
}
}  // namespace

int main(int argc, char** argv) {
    int frames = 600, width = 720, height = 1280;
    bool window = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--frames" && i + 1 < argc) frames = std::max(10, std::atoi(argv[++i]));
        else if (a == "--width" && i + 1 < argc) width = std::max(64, std::atoi(argv[++i]));
        else if (a == "--height" && i + 1 < argc) height = std::max(64, std::atoi(argv[++i]));
        else if (a == "--window") window = true;
        else {
            std::fprintf(stderr, "usage: bench_render [--frames N] [--window] [--width W] [--height H]\n");
            return 2;
        }
    }
    Engine::Screen::width = width;
    Engine::Screen::height = height;
    Platform::SdlPlatform platform;
    Platform::PlatformOptions o;
    o.width = width;
    o.height = height;
    o.software = true;
    o.offscreen = !window;
    o.fitToDisplay = false;
    o.vsync = false;
    o.audio = false;
    o.hidden = true;
    std::string err;
    if (!platform.Open(o, &err)) {
        std::fprintf(stderr, "bench_render: %s\n", err.c_str());
        return 1;
    }
    Engine::World world;
    Platform::Demo::Board board = Platform::Demo::BuildBoard(world, {
        "R O Y G B P R O Y", "O Y- G| B+ P* R@ OL YB U", "Y G B P R O Y G B",
        "G B S S2 s P R O Y", "B P R O Y G B P R", "P R O Y G B P R O",
        "R O Y G B P R O Y", "O Y G B P R O Y G", "Y G B P R O Y G B",
    });
    Platform::Demo::AddCascade(world, board);
    platform.Attach(world);
    // Warm-up: every size step of every art name the cascade shows gets painted here once.
    for (int f = 0; f < 240; ++f) {
        world.Tick(1.f / 60.f);
        platform.Present();
    }
    size_t rastersBefore = platform.art().rasterCount();
    std::vector<double> ms;
    ms.reserve(size_t(frames));
    for (int f = 0; f < frames; ++f) {
        double t0 = CpuMs();
        world.Tick(1.f / 60.f);
        platform.Present();
        ms.push_back(CpuMs() - t0);
    }
    double mean = 0;
    for (double v : ms) mean += v;
    mean /= double(ms.size());
    std::printf("bench_render: %s renderer, %dx%d, %zu cells, %zu pieces, %d draws per frame\n", platform.rendererName().c_str(),
                width, height, board.cells.size(), board.pieces.size(), platform.scene().stats().draws);
    std::printf("frame cpu ms: median %.2f  p99 %.2f  mean %.2f  max %.2f  (%d frames; target median <= 4, p99 <= 10)\n",
                Percentile(ms, 0.5), Percentile(ms, 0.99), mean, Percentile(ms, 1.0), frames);
    std::printf("rasters painted during the measured frames: %zu\n", platform.art().rasterCount() - rastersBefore);
    return 0;
}
