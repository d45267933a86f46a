// CPU the game costs in a window, as user + system seconds per wall second of the whole process
// (sound, text and worker threads included), through the real frame loop (SdlPlatform::Run with
// its pacing): a level at rest, the window minimised (as the window system says it, through
// SDL's event queue), then the same level played move after move, the best-rated move whenever
// the board is still. Needs a display (bench/render/window_cpu.py starts one).
//   bench_window [--level FILE] [--warmup S] [--still S] [--minimised S] [--cascade S] [--size WxH]
// The renderer is SDL's choice, so SDL_RENDER_DRIVER=software or =opengl picks it.
#include <SDL.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/options.h"
#include "app/windowed_game.h"
#include "engine/application.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/key_value_store.h"
#include "engine/random.h"
#include "engine/world.h"
#include "game/board/level_profile.h"
#include "game/pieces/chip.h"
#include "game/session/session_assistant.h"
#include "game/shell/c_panel.h"
#include "game/shell/ui_assistant.h"
#include "game/shell/ui_elements.h"
#include "platform/sdl/sdl_platform.h"

using namespace Kestrel;

namespace {
double Monotonic() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double ProcessCpu() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

struct Tally {
    double cpu = 0, wall = 0;
    long frames = 0, presents = 0;
    void Add(double c, double w, long presented) {
        cpu += c;
        wall += w;
        ++frames;
        presents += presented;
    }
    double cores() const { return wall > 0 ? cpu / wall : 0; }
    double rate() const { return wall > 0 ? double(frames) / wall : 0; }
    double presentRate() const { return wall > 0 ? double(presents) / wall : 0; }
};

struct Phases {
    double warmup = 6, still = 10, minimised = 5, cascade = 15;
};

Uint32 Restore(Uint32, void* window) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_RESTORED;
    e.window.windowID = Uint32(reinterpret_cast<uintptr_t>(window));
    SDL_PushEvent(&e);
    return 0;
}

// Samples the process's CPU clock once a frame and puts the time since the last sample to the
// phase (and, while playing, to whether pieces moved); makes the moves of the cascade phase.
class Meter : public Engine::Component {
public:
    Phases phases;
    SessionAssistant* session = nullptr;
    UIAssistant* ui = nullptr;
    const Platform::SdlPlatform* platform = nullptr;
    Tally still, minimised, played, moving;
    int moves = 0;

    void Update() override {
        const double now = Monotonic(), cpu = ProcessCpu();
        if (start_ < 0) start_ = now;
        const double t = now - start_;
        const long presents = long(platform->presents());
        if (lastWall_ >= 0) {
            const double c = cpu - lastCpu_, w = now - lastWall_;
            const long p = presents - lastPresents_;
            if (inMinimised_) minimised.Add(c, w, p);
            else if (phase_ == 1) still.Add(c, w, p);
            else if (phase_ == 3) {
                played.Add(c, w, p);
                if (wasMoving_) moving.Add(c, w, p);
            }
        }
        lastWall_ = now;
        lastCpu_ = cpu;
        lastPresents_ = presents;
        const double w = phases.warmup, s = w + phases.still, m = s + phases.minimised;
        phase_ = t < w ? 0 : t < s ? 1 : t < m ? 2 : 3;
        wasMoving_ = !Chip::busyList.empty();
        if (inMinimised_ && platform->minimised()) sawMinimised_ = true;
        if (inMinimised_ && sawMinimised_ && !platform->minimised()) inMinimised_ = false;
        if (phase_ == 2 && !minimiseSent_ && phases.minimised > 0) {
            // The window system's word for it, through the same queue; a timer restores it.
            minimiseSent_ = inMinimised_ = true;
            const Uint32 id = SDL_GetWindowID(platform->window());
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.event = SDL_WINDOWEVENT_MINIMIZED;
            e.window.windowID = id;
            SDL_PushEvent(&e);
            SDL_AddTimer(Uint32(phases.minimised * 1000), Restore, reinterpret_cast<void*>(uintptr_t(id)));
        }
        // A moves level opens on its preview; the bench plays it.
        if (ui && ui->CurrentPage == "LevelSelectedPopup" && CPanel::Settled()) UIElements::Invoke("StartLevel", "");
        if (phase_ != 3 || !session) return;
        still_ = session->CanIWait() && !session->swaping ? still_ + 1 : 0;
        if (session->isPlaying && still_ > 20 && ui && ui->CurrentPage == "Field") {
            session->movesCount = std::max(session->movesCount, 5);  // the moves never run out
            if (session->ShowHint(true)) ++moves;
            still_ = 0;
        }
    }

private:
    double start_ = -1, lastWall_ = -1, lastCpu_ = 0;
    long lastPresents_ = 0;
    int phase_ = 0, still_ = 0;
    bool wasMoving_ = false, minimiseSent_ = false, inMinimised_ = false, sawMinimised_ = false;
};

long PeakMemoryMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}
}  // namespace

int main(int argc, char** argv) {
    Phases phases;
    App::Options options;
    options.level = "content/levels/play/04_colours.json";
    int width = 720, height = 1280;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto number = [&](double& out) {
            if (i + 1 < argc) out = std::max(0.0, std::atof(argv[++i]));
        };
        if (a == "--level" && i + 1 < argc) options.level = argv[++i];
        else if (a == "--warmup") number(phases.warmup);
        else if (a == "--still") number(phases.still);
        else if (a == "--minimised") number(phases.minimised);
        else if (a == "--cascade") number(phases.cascade);
        else if (a == "--size" && i + 1 < argc && std::sscanf(argv[++i], "%dx%d", &width, &height) == 2) {}
        else {
            std::fprintf(stderr, "usage: bench_window [--level FILE] [--warmup S] [--still S] [--minimised S] [--cascade S] [--size WxH]\n");
            return 2;
        }
    }
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    Engine::Random::InitState(7);
    Engine::KeyValueStore::SetMain(std::make_unique<Engine::KeyValueStore>());  // no player save

    std::string error;
    if (!options.level) options.level = std::string(PLUMTIDE_CONTENT_DIR_FOR_BENCH) + "/levels/play/04_colours.json";
    Platform::PlatformOptions po;
    po.width = std::max(64, width);
    po.height = std::max(64, height);
    po.fitToDisplay = false;
    Platform::SdlPlatform platform;
    if (!platform.Open(po, &error)) {
        std::fprintf(stderr, "bench_window: %s\n", error.c_str());
        return 1;
    }
    Engine::World world;
    App::WindowedGame game(options);
    if (!game.Start(world, &error)) {
        std::fprintf(stderr, "bench_window: %s\n", error.c_str());
        return 1;
    }
    Meter* meter = world.CreateGameObject("BenchMeter")->AddComponent<Meter>();
    meter->phases = phases;
    meter->session = game.scene().Get<Kestrel::SessionAssistant>();
    meter->ui = game.scene().Get<Kestrel::UIAssistant>();
    meter->platform = &platform;
    SDL_InitSubSystem(SDL_INIT_TIMER);
    platform.Run(world, phases.warmup + phases.still + phases.minimised + phases.cascade);

    std::printf("bench_window: %s renderer, %dx%d window, level %d (%s)\n", platform.rendererName().c_str(), po.width, po.height,
                LevelProfile::main ? LevelProfile::main->level : -1, options.level->c_str());
    std::printf("still level:  %.3f cores  (%.0f frames/s, %.1f presents/s over %.1f s; target <= 0.1)\n",
                meter->still.cores(), meter->still.rate(), meter->still.presentRate(), meter->still.wall);
    std::printf("minimised:    %.3f cores  (%.1f s, %ld presents)\n", meter->minimised.cores(), meter->minimised.wall,
                meter->minimised.presents);
    std::printf("cascade:      %.3f cores while pieces move, %.3f over the whole phase  (%.0f frames/s, %.1f presents/s, "
                "%d moves in %.1f s; target <= 0.3)\n",
                meter->moving.cores(), meter->played.cores(), meter->played.rate(), meter->played.presentRate(), meter->moves,
                meter->played.wall);
    std::printf("peak memory:  %ld MB\n", PeakMemoryMb());
    LevelProfile::main.reset();
    return 0;
}
