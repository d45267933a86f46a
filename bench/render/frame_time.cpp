// Frame time of the game during cascades at 720 x 1280 with SDL's software renderer: the main
// scene plays a shipped level, making the best-rated move whenever the board is still, and the
// CPU time of each frame (update and drawing) while pieces move is reported as median and 99th
// percentile, with the whole run's figures beside them.
//   bench_render [--frames N] [--window] [--width W] [--height H] [--level FILE] [--demo]
//                [--frame-hashes FILE] [--whole-frames]
// --window draws into a window (SDL_VIDEODRIVER=offscreen works without a display) instead of
// a memory surface; --level picks another level (a level object); --demo times the renderer's
// synthetic cascade scene instead of the game; --frame-hashes writes a hash of every drawn frame
// (warm-up included) to FILE, one a line, so that two builds can be shown to draw the same pixels
// (reading the frames back slows the run: its times mean nothing then); --whole-frames draws
// every frame whole, as if nothing were kept from the frame before.
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/key_value_store.h"
#include "engine/application.h"
#include "engine/input.h"
#include "engine/json_full.h"
#include "engine/random.h"
#include "engine/world.h"
#include "game/board/field_assistant.h"
#include "game/board/level_profile.h"
#include "game/pieces/chip.h"
#include "game/scene/scene_builder.h"
#include "game/session/session_assistant.h"
#include "game/shell/ui_assistant.h"
#include "platform/sdl/art_library.h"
#include "platform/sdl/demo_scene.h"
#include "platform/sdl/scene_renderer.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/text_renderer.h"

using namespace Kestrel;
using Kestrel::LevelProfile;

namespace {
double CpuMs() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// FNV-1a over the frame's pixels, written one line per frame.
struct FrameHashes {
    std::FILE* out = nullptr;
    std::vector<uint32_t> pixels;
    void Add(Platform::SdlPlatform& platform) {
        if (!out) return;
        int w = 0, h = 0;
        if (!platform.ReadPixels(pixels, w, h)) return;
        uint64_t hash = 1469598103934665603ull;
        for (uint32_t p : pixels) hash = (hash ^ p) * 1099511628211ull;
        std::fprintf(out, "%016llx\n", static_cast<unsigned long long>(hash));
    }
};
FrameHashes frameHashes;

double Percentile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    size_t i = std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5));
    return v[i];
}

void Report(const char* what, const std::vector<double>& ms) {
    if (ms.empty()) return;
    double mean = 0;
    for (double v : ms) mean += v;
    mean /= double(ms.size());
    std::printf("%s cpu ms: median %.2f  p99 %.2f  mean %.2f  max %.2f  (%zu frames; target median <= 4, p99 <= 10)\n", what,
                Percentile(ms, 0.5), Percentile(ms, 0.99), mean, Percentile(ms, 1.0), ms.size());
}

// The game: a level of the main scene played move after move; the moves never run out.
int RunGame(Platform::SdlPlatform& platform, int frames, const std::string& levelPath) {
    std::string text, error;
    Engine::Json doc;
    std::shared_ptr<LevelProfile> level;
    if (Engine::Application::ReadResource(levelPath, text) && Engine::ParseJson(text, doc, &error))
        level = FieldAssistant::JsonToLevelProfile(doc, &error);
    if (!level) {
        std::fprintf(stderr, "bench_render: %s cannot be played: %s\n", levelPath.c_str(), error.c_str());
        return 1;
    }
    Engine::Random::InitState(7);
    Engine::World world;
    Engine::KeyValueStore::SetMain(std::make_unique<Engine::KeyValueStore>());  // no player save
    MainScene scene = BuildMainScene(world);
    if (!scene.errors.empty()) {
        std::fprintf(stderr, "bench_render: the game's content is damaged:\n%s", scene.errors.c_str());
        return 1;
    }
    platform.Attach(world);
    LevelProfile::main = level;
    scene.Get<Kestrel::FieldAssistant>()->StartLevel();
    SessionAssistant* session = scene.Get<Kestrel::SessionAssistant>();
    int still = 0;
    auto step = [&] {
        world.Tick(1.f / 60.f);
        platform.Present();
        frameHashes.Add(platform);
        still = session->CanIWait() && !session->swaping ? still + 1 : 0;
        if (session->isPlaying && still > 20 && scene.Get<Kestrel::UIAssistant>()->CurrentPage == "Field") {
            session->movesCount = std::max(session->movesCount, 5);
            session->ShowHint(true);
            still = 0;
        }
    };
    // Warm-up: the start pages, the first moves, and the art they paint once.
    for (int f = 0; f < 600; ++f) step();
    size_t rastersBefore = platform.art().rasterCount();
    std::vector<double> all, cascade;
    all.reserve(size_t(frames));
    int maxDraws = 0;
    for (int f = 0; f < frames; ++f) {
        const bool moving = !Chip::busyList.empty();
        double t0 = CpuMs();
        step();
        const double ms = CpuMs() - t0;
        all.push_back(ms);
        if (moving) cascade.push_back(ms);
        maxDraws = std::max(maxDraws, platform.scene().stats().draws);
    }
    std::printf("bench_render: %s renderer, %dx%d, level %d (%s), %d moves made, up to %d draws per frame\n",
                platform.rendererName().c_str(), Engine::Screen::width, Engine::Screen::height, level->level, levelPath.c_str(),
                session->swapEvent, maxDraws);
    Report("cascade frame", cascade);
    Report("every frame  ", all);
    std::printf("rasters painted during the measured frames: %zu\n", platform.art().rasterCount() - rastersBefore);
    LevelProfile::main.reset();
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    int frames = 1800, width = 720, height = 1280;
    bool window = false, demo = false, wholeFrames = false;
    std::string levelPath = "levels/play/04_colours.json";
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--frames" && i + 1 < argc) frames = std::max(10, std::atoi(argv[++i]));
        else if (a == "--width" && i + 1 < argc) width = std::max(64, std::atoi(argv[++i]));
        else if (a == "--height" && i + 1 < argc) height = std::max(64, std::atoi(argv[++i]));
        else if (a == "--level" && i + 1 < argc) levelPath = argv[++i];
        else if (a == "--window") window = true;
        else if (a == "--demo") demo = true;
        else if (a == "--whole-frames") wholeFrames = true;
        else if (a == "--frame-hashes" && i + 1 < argc) {
            frameHashes.out = std::fopen(argv[++i], "w");
            if (!frameHashes.out) {
                std::fprintf(stderr, "bench_render: cannot write %s\n", argv[i]);
                return 2;
            }
        }
        else {
            std::fprintf(stderr, "usage: bench_render [--frames N] [--window] [--width W] [--height H] [--level FILE] [--demo] [--frame-hashes FILE] [--whole-frames]\n");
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
    if (wholeFrames) {
        platform.scene().SetPartialRedraw(false);
        platform.text().SetReuseAcrossWidths(false);
    }
    if (!demo) return RunGame(platform, frames, levelPath);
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
        frameHashes.Add(platform);
    }
    size_t rastersBefore = platform.art().rasterCount();
    std::vector<double> ms;
    ms.reserve(size_t(frames));
    for (int f = 0; f < frames; ++f) {
        double t0 = CpuMs();
        world.Tick(1.f / 60.f);
        platform.Present();
        ms.push_back(CpuMs() - t0);
        frameHashes.Add(platform);
    }
    std::printf("bench_render: %s renderer, %dx%d, %zu cells, %zu pieces, %d draws per frame\n", platform.rendererName().c_str(),
                width, height, board.cells.size(), board.pieces.size(), platform.scene().stats().draws);
    Report("frame", ms);
    std::printf("rasters painted during the measured frames: %zu\n", platform.art().rasterCount() - rastersBefore);
    return 0;
}
